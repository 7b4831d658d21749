/*
 * Fills a promotion panel from the cross-promotion queue and handles its install button. OnEnable
 * finds the JOV_Ads component through AdsManager and starts CheckAdAvailability, which polls until
 * a creative arrives, shows it, reports it and ends. OpenLink reports the click and starts that
 * routine again for the next creative. The attribution service receives this component as the
 * receiver of the link, which comes back through onOpenStoreLinkGenerated.
 */
#include "game/crosspromo/set_native_ad.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/game_id.h"
#include "game/analytics/init_firebase.h"
#include "game/crosspromo/jov_ads.h"
#include "game/promo/jov_settings.h"
#include "services/services.h"

namespace game {
namespace {

// Turns a label such as "My Game" into "My_Game" for use in an analytics event.
std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

}  // namespace

void SetNativeAd::Reflect(engine::Reflector<SetNativeAd>& r) {
  r.Field("screenName", &SetNativeAd::screenName)
      .Field("adHolder", &SetNativeAd::adHolder)
      .Field("productIcon", &SetNativeAd::productIcon)
      .Field("productName", &SetNativeAd::productName)
      .Field("productLink", &SetNativeAd::productLink)
      .Action("OpenLink", &SetNativeAd::OpenLink);
}

void SetNativeAd::OnEnable() {
  // Replaces any screenName from the scene file; the reports send it as af_sub1.
  screenName = engine::Scenes::activeBuildIndex() == 1 ? "Main Menu" : "Game Play";
  if (AdsManager* ads = AdsManager::instance.get()) jov_Ads = ads->jOV_Ads;
  if (engine::GameObject* holder = adHolder.get()) holder->SetActive(false);
  if (jov_Ads) availability_ = StartCoroutine(CheckAdAvailability());
}

engine::Routine SetNativeAd::CheckAdAvailability() {
  for (;;) {
    // Ends the polling on a hidden panel; the next OnEnable starts it again.
    if (!gameObject().activeInHierarchy()) co_return;
    // Looked up anew on each pass, so settings that appear later are still picked up.
    jov::JOV_Settings* settings = jov_Ads ? jov_Ads->JOV_Settings_instance.get() : nullptr;
    if (settings) {
      if (std::optional<jov::Ad_Details_Loaded> ad = settings->GetIconGameAd()) {
        if (engine::Image* icon = productIcon.get())
          icon->overrideSprite = engine::Sprite::Create(ad->texture, {0.5f, 0.5f}, 100);
        if (engine::Text* name = productName.get()) name->text = ad->label;
        // Must be set before the impression is recorded, because the reported game id is derived
        // from it, here and later in OpenLink.
        productLink = ad->appURL;
        if (engine::GameObject* holder = adHolder.get()) holder->SetActive(true);
        InitFireBase::FireBaseEvent(analytics_events::kNative, Underscored(ad->label), analytics_events::kNativeShow);
        services::Of(engine()).attribution().RecordCrossPromoteImpression(
            GameId::ID(productLink), analytics_events::kNative, {{"af_sub1", screenName}, {"custom_param", "val2"}});
        co_return;
      }
    }
    co_await engine::EndOfFrame();
  }
}

void SetNativeAd::OpenLink() {
  // Copied before the routine restarts, since the next creative overwrites productName and the
  // click must be reported under the name the player saw.
  const std::string shown = productName ? productName->text : std::string();
  services::Of(engine()).attribution().AttributeAndOpenStore(
      GameId::ID(productLink), analytics_events::kNative, {{"af_sub1", screenName}, {"custom_para", "Native"}}, *this);
  // Stops a poll that is still waiting, so that it does not compete with the new one for
  // creatives. The current ad stays visible until the next replaces it.
  if (!availability_.null()) StopCoroutine(availability_);
  availability_ = StartCoroutine(CheckAdAvailability());
  InitFireBase::FireBaseEvent(analytics_events::kNative, Underscored(shown), analytics_events::kNativeClick);
}

void SetNativeAd::onOpenStoreLinkGenerated(const std::string& link) {
  engine::Debug::Log("Store link " + link);
  services::Of(engine()).links().OpenURL(link);
}

}  // namespace game

KNK_REFLECTED(game::SetNativeAd)
