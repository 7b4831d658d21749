/*
 * Moves the promotion settings into the preferences, then wakes the ads object. Start picks the
 * route: with the initialized flag at 0, LoadData waits for the settings object to finish;
 * otherwise the copy is tried at once. Both routes end in GetRemoteSettings, and its success is
 * the condition for ActivateAds.
 */
#include "game/crosspromo/jov_ads.h"

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/promo/jov_settings.h"

namespace game {

void JOV_Ads::Reflect(engine::Reflector<JOV_Ads>& r) {
  r.Field("JOV_Settings_instance", &JOV_Ads::JOV_Settings_instance)
      .Field("adsManager", &JOV_Ads::adsManager)
      .Action("ShowNewGameAd", &JOV_Ads::ShowNewGameAd);
}

void JOV_Ads::Start() {
  engine::DontDestroyOnLoad(gameObject());
  // Only a root object can be kept across scenes, so a parented ads object is logged and left with
  // its scene.
  if (engine::GameObject* ads = adsManager.get()) {
    if (ads->transform().parent()) engine::Debug::Log("The ads object must be a root object to be kept across scenes");
    else engine::DontDestroyOnLoad(*ads);
  }
  if (Prefs::Get(keys::initialized) == 0) {
    StartCoroutine(LoadData());
    return;
  }
  if (GetRemoteSettings()) ActivateAds();
}

engine::Routine JOV_Ads::LoadData() {
  // There is no time limit: until the settings report isInitialized, this checks once a frame and
  // the ads object is not activated.
  for (;;) {
    const bool done = JOV_Settings_instance && JOV_Settings_instance->isInitialized;
    co_await engine::EndOfFrame();
    if (done) break;
  }
  // Set before the copy is tried and whatever its result, so the flag means that the first wait
  // ended, not that ids were stored.
  Prefs::Set(keys::initialized, 1);
  co_await engine::EndOfFrame();
  if (GetRemoteSettings()) ActivateAds();
}

bool JOV_Ads::GetRemoteValues() {
  jov::JOV_Settings* settings = JOV_Settings_instance.get();
  std::optional<jov::RemoteSettings_JOV> r = settings ? settings->GetRemoteSettings() : std::nullopt;
  // Leaving here keeps both remote_set_ and the stored ids as they were.
  if (!r) return false;
  remote_set_ = *r;
  // The ids belong together: one commit, so the ads never start on half a set.
  Prefs::Batch()
      .Set(Constant::AndriodAppId, remote_set_.admobGPAppID)
      .Set(Constant::IosAppId, remote_set_.admobIOSAppID)
      .Set(Constant::AndriodBanner, remote_set_.admobGPBanner)
      .Set(Constant::IosBanner, remote_set_.admobIOSBanner)
      .Set(Constant::AndriodInterstitial, remote_set_.admobGPInterstitial)
      .Set(Constant::IosInterstitial, remote_set_.admobIOSInterstitial)
      .Set(Constant::AndroidRewarded, remote_set_.admobGPRewarded)
      .Set(Constant::IosRewarded, remote_set_.admobIOSRewarded)
      .Set(Constant::Andriod_UAds, remote_set_.unityAdsGP)
      .Set(Constant::Ios_UAds, remote_set_.unityAdsIOS)
      .Commit();
  return true;
}

bool JOV_Ads::GetRemoteSettings() {
  if (!GetRemoteValues()) return false;
  // The pointer needs no check: GetRemoteValues returns true only when the settings object exists.
  const std::string rate = JOV_Settings_instance->GetRateGameLink();
  Prefs::Set(Constant::rateURL, rate);
  engine::Debug::Log("Rate Link " + rate);
  return true;
}

void JOV_Ads::ActivateAds() {
  if (engine::GameObject* ads = adsManager.get()) ads->SetActive(true);
  else engine::Debug::Log("Ads object is Null");
}

std::string JOV_Ads::NewGameLink() {
  // An empty string means there is no settings object.
  return JOV_Settings_instance ? JOV_Settings_instance->GetNewGameAdLink() : std::string();
}

void JOV_Ads::ShowNewGameAd() {
  if (JOV_Settings_instance && JOV_Settings_instance->isInitialized) JOV_Settings_instance->ShowNewGameAd();
}

}  // namespace game

KNK_REFLECTED(game::JOV_Ads)
