/*
 * Polls the ads manager through a repeating callback that is registered by name in OnEnable and
 * cancelled by the same name in OnDisable, and passes the answer on to a canvas group or a single
 * button.
 */
#include "game/ads/video_ads_button.h"

#include "engine/scene/reflector.h"
#include "game/ads/ads_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace game {

void VideoAdsButton::Reflect(engine::Reflector<VideoAdsButton>& r) {
  r.Field("adsButton", &VideoAdsButton::adsButton)
      .Field("adsGroup", &VideoAdsButton::adsGroup)
      .Field("isGroup", &VideoAdsButton::isGroup)
      .Action("HasVideoAds", &VideoAdsButton::HasVideoAds);
}

// The first refresh comes one period (0.1 s) after enabling, so until then the button keeps the
// look it had.
void VideoAdsButton::OnEnable() { InvokeRepeating("HasVideoAds", kRefreshPeriod, kRefreshPeriod); }

// Timed callbacks outlive a disabled component: the refresh stops here.
void VideoAdsButton::OnDisable() { CancelInvoke("HasVideoAds"); }

void VideoAdsButton::HasVideoAds() {
  const AdsManager* ads = AdsManager::instance.get();
  // A missing ads manager counts as no video, so the button is dimmed.
  const bool available = ads && ads->HasRewardedVideo();
  if (isGroup) {
    if (engine::CanvasGroup* group = adsGroup.get()) {
      group->alpha = available ? 1.0f : 0.5f;
      group->interactable = available;
    }
  } else if (engine::Button* button = adsButton.get()) {
    button->interactable = available;
  }
}

}  // namespace game

KNK_REFLECTED(game::VideoAdsButton)
