/*
 * Passes ad requests from game code and scene actions on to the ads service held in admobscript.
 * The requests test that reference first: without a service, ShowRewardedVideo does nothing and
 * the other three log a line. The first facade to wake becomes the shared instance, and waking
 * also schedules the banner request.
 */
#include "game/ads/ads_manager.h"

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "game/ads/google_mobile_ads_mediation_script.h"
#include "game/crosspromo/jov_ads.h"

namespace game {

void AdsManager::Reflect(engine::Reflector<AdsManager>& r) {
  r.Field("admobscript", &AdsManager::admobscript)
      .Field("jOV_Ads", &AdsManager::jOV_Ads)
      .Action("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
      .Action("ShowAdmobRewardedVideo", &AdsManager::ShowAdmobRewardedVideo)
      .Action("RequestBanner", &AdsManager::RequestBanner)
      .Action("ShowInterstitial", &AdsManager::ShowInterstitial);
}

void AdsManager::Awake() {
  if (!instance) instance = this;
  // The delayed call is given by name, the same name Reflect registers, so a rename has to change
  // both.
  Invoke("RequestBanner", kBannerDelay);
}

bool AdsManager::HasRewardedVideo() const {
  if (engine::Application::isEditor()) return true;
  return HasAdmobRewardedVideo();
}

bool AdsManager::HasAdmobRewardedVideo() const { return admobscript && admobscript->HasSRewardedVideo(); }

void AdsManager::ShowRewardedVideo() {
  // A true answer also means admobscript is set, so it is used here without another check.
  if (HasAdmobRewardedVideo()) admobscript->ShowRewardedVideo();
}

void AdsManager::ShowAdmobRewardedVideo() {
  if (admobscript) admobscript->ShowRewardedVideo();
  else engine::Debug::Log("admobscript is Null");
}

void AdsManager::RequestBanner() {
  if (admobscript) admobscript->RequestBanner();
  else engine::Debug::Log("admobscript is Null");
}

void AdsManager::ShowInterstitial() {
  if (admobscript) admobscript->ShowInterstitial();
  else engine::Debug::Log("admobscript is Null");
}

}  // namespace game

KNK_REFLECTED(game::AdsManager)
