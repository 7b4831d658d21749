/*
 * Drives the ads SDK through a run: Start copies the ad unit ids and starts the SDK, its
 * completion moves to the main thread and makes the first loads, and Update repeats the check on a
 * timer. Each request builds a new ad object, subscribes this component's handlers and then loads
 * it. For rewarded videos, the earned event only sets a flag, and the close event hands that flag
 * to the reward dispatcher. Requests made before Start find empty ids and do nothing.
 */
#include "game/ads/google_mobile_ads_mediation_script.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "game/ads/ad_reward_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "services/services.h"

namespace game {
namespace {

using engine::Debug::Log;
using Self = engine::Ref<GoogleMobileAdsMediationScript>;


// A handler that reaches the service only while it exists.
template <class... Args>
auto Forward(Self self, void (GoogleMobileAdsMediationScript::*handler)(const Args&...)) {
  // The closure holds a Ref and not a plain pointer, since an ad object or the SDK may raise an
  // event after this component is gone; get() then gives null and the event is dropped.
  return [self, handler](const Args&... args) {
    if (GoogleMobileAdsMediationScript* s = self.get()) (s->*handler)(args...);
  };
}
auto Forward(Self self, void (GoogleMobileAdsMediationScript::*handler)()) {
  return [self, handler] {
    if (GoogleMobileAdsMediationScript* s = self.get()) (s->*handler)();
  };
}

}  // namespace

void GoogleMobileAdsMediationScript::Reflect(engine::Reflector<GoogleMobileAdsMediationScript>& r) {
  r.Action("RequestBanner", &GoogleMobileAdsMediationScript::RequestBanner)
      .Action("RequestInterstitial", &GoogleMobileAdsMediationScript::RequestInterstitial)
      .Action("CreateAndLoadRewardedAd", &GoogleMobileAdsMediationScript::CreateAndLoadRewardedAd)
      .Action("ShowInterstitial", &GoogleMobileAdsMediationScript::ShowInterstitial)
      .Action("ShowRewardedVideo", &GoogleMobileAdsMediationScript::ShowRewardedVideo)
      .Action("ShowFreeModeAd", &GoogleMobileAdsMediationScript::ShowFreeModeAd)
      .Action("Consent", &GoogleMobileAdsMediationScript::Consent)
      .Action("RestrictAge", &GoogleMobileAdsMediationScript::RestrictAge)
      .Action("Show_More_Apps", &GoogleMobileAdsMediationScript::Show_More_Apps);
}

void GoogleMobileAdsMediationScript::Awake() {
  // The value 1 is used up here: consent is passed on and 2 is stored, so the next run skips this
  // step. Any other value leaves the networks untouched.
  if (Prefs::Get(keys::consentPopUp) == 1) {
    Consent(true);
    Prefs::Set(keys::consentPopUp, 2);
  }
}

void GoogleMobileAdsMediationScript::Consent(bool value) {
  services::Services& services = services::Of(engine());
  services.gdprNetwork().SetGdprConsentMetaData(value);
  services.ageNetwork().SetHasUserConsent(value);
  services.flagNetwork().UpdateConsentStatus(value);
}

void GoogleMobileAdsMediationScript::RestrictAge(bool value) {
  services::Of(engine()).ageNetwork().SetIsAgeRestrictedUser(value);
}

void GoogleMobileAdsMediationScript::Start() {
  // Copied once; an id stored in the preferences later is not seen by this component.
  android_Banner = Prefs::Get(Constant::AndriodBanner);
  ios_Banner = Prefs::Get(Constant::IosBanner);
  andriod_Interstitial = Prefs::Get(Constant::AndriodInterstitial);
  ios_Interstitial = Prefs::Get(Constant::IosInterstitial);
  andriod_Rewarded = Prefs::Get(Constant::AndroidRewarded);
  ios_Rewarded = Prefs::Get(Constant::IosRewarded);

  services::ads::MobileAds& sdk = Ads();
  sdk.SetiOSAppPauseOnBackground(true);
  // The SDK joins its worker before it goes, so the completion may hold it.
  sdk.Initialize([self = Self(this), &sdk](const services::ads::InitializationStatus& status) {
    HandleInitCompleteAction(self, sdk, status);
  });
  services::Of(engine()).ageNetwork().Initialize();
}

services::ads::MobileAds& GoogleMobileAdsMediationScript::Ads() { return services::Of(engine()).ads(); }

// Static, with the component passed as a Ref, so that the worker thread never touches the
// component itself. The Ref is only resolved inside the posted closure, on the main thread.
void GoogleMobileAdsMediationScript::HandleInitCompleteAction(Self self, services::ads::MobileAds& sdk,
                                                              const services::ads::InitializationStatus&) {
  // On the SDK's worker thread: nothing here but the hand-over.
  sdk.RunOnMainThread([self] {
    GoogleMobileAdsMediationScript* s = self.get();
    // The component may have gone between the post and this call.
    if (!s) return;
    s->isAdmobInitialize = true;
    // Loads at once, so the first ads do not wait for the first poll period to run out.
    s->LoadRewardedVideo_();
    s->isAdmobInitialize = true;
  });
}

void GoogleMobileAdsMediationScript::Update() {
  // The countdown stands still until the SDK is ready, so no poll asks for an ad before that.
  if (!isAdmobInitialize) return;
  delayValue -= engine::Time::deltaTime();
  // With 0.01 left and a frame of 0.016 the value becomes -0.006, the check runs and the wait is 5
  // again. A value of exactly 0 waits one more frame.
  if (delayValue < 0) {
    LoadRewardedVideo_();
    delayValue = kReloadPeriod;  // set, not added: the frame that crossed zero is not carried over
  }
}

// Replaces whatever is not loaded: an ad never requested, one that failed, or one still loading
// when the poll comes round. This is also the only retry, as the failed-to-load handlers do
// nothing. With an empty id the request returns at once, so that format stays off at every poll.
void GoogleMobileAdsMediationScript::LoadRewardedVideo_() {
  if (!rewardedAd || !rewardedAd->IsLoaded()) CreateAndLoadRewardedAd();
  if (!interstitial || !interstitial->IsLoaded()) RequestInterstitial();
}

void GoogleMobileAdsMediationScript::RequestBanner() {
  if (android_Banner.empty()) return;
  // The old view is destroyed before its pointer is overwritten, as this component would have no
  // way to reach it afterwards.
  if (bannerView) bannerView->Destroy();
  using services::ads::AdSize;
  services::ads::MobileAds& sdk = Ads();
  const AdSize size = AdSize::PortraitAnchoredAdaptive(sdk.DeviceSafeWidth());
  bannerView = services::ads::BannerView::Create(sdk, android_Banner, size, services::ads::AdPosition::Bottom);
  const Self self(this);
  // Handlers are subscribed before LoadAd, so no event of this load can come before them; the
  // other two formats keep the same order.
  bannerView->OnAdLoaded.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleAdLoaded));
  bannerView->OnAdFailedToLoad.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleAdFailedToLoad));
  bannerView->OnAdOpening.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleAdOpened));
  bannerView->OnAdClosed.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleAdClosed));
  bannerView->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsMediationScript::RequestInterstitial() {
  if (andriod_Interstitial.empty()) return;
  if (interstitial) interstitial->Destroy();
  interstitial = services::ads::InterstitialAd::Create(Ads(), andriod_Interstitial);
  const Self self(this);
  interstitial->OnAdLoaded.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleInterstitialLoaded));
  interstitial->OnAdFailedToLoad.Subscribe(
      Forward(self, &GoogleMobileAdsMediationScript::HandleInterstitialFailedToLoad));
  interstitial->OnAdOpening.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleInterstitialOpened));
  interstitial->OnAdClosed.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleInterstitialClosed));
  interstitial->LoadAd(CreateAdRequest());
}

void GoogleMobileAdsMediationScript::CreateAndLoadRewardedAd() {
  // Returns before the current ad is replaced, so rewardedAd stays as it was.
  if (andriod_Rewarded.empty()) return;
  // The previous object is dropped, not destroyed: a video of it still on
  // screen goes on, and its events still reach these handlers.
  rewardedAd = services::ads::RewardedAd::Create(Ads(), andriod_Rewarded);
  const Self self(this);
  rewardedAd->OnAdLoaded.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleRewardedAdLoaded));
  rewardedAd->OnAdFailedToLoad.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleRewardedAdFailedToLoad));
  rewardedAd->OnAdOpening.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleRewardedAdOpening));
  rewardedAd->OnAdFailedToShow.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleRewardedAdFailedToShow));
  rewardedAd->OnUserEarnedReward.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::CallBackRewardedVideo));
  rewardedAd->OnAdClosed.Subscribe(Forward(self, &GoogleMobileAdsMediationScript::HandleRewardedAdClosed));
  rewardedAd->LoadAd(CreateAdRequest());
}

bool GoogleMobileAdsMediationScript::HasSRewardedVideo() const { return rewardedAd && rewardedAd->IsLoaded(); }
bool GoogleMobileAdsMediationScript::InterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }
// Nothing clears bannerView, so this stays true from the first request that had an id.
bool GoogleMobileAdsMediationScript::IsBannerLoaded() const { return bannerView != nullptr; }

void GoogleMobileAdsMediationScript::ShowInterstitial() {
  // Null until a first request with an id has been made; this case returns without a log line.
  if (!interstitial) return;
  Log("Checking whether the interstitial is ready");
  if (!interstitial->IsLoaded()) {
    Log("Interstitial is not ready yet");
    return;
  }
  Log("Interstitial is ready, showing it");
  interstitial->Show();
}

void GoogleMobileAdsMediationScript::ShowRewardedVideo() { ShowRewardedAd(); }

// Tests the current ad object at the moment of the call, so callers need not ask first. When no
// video is ready the dispatcher hears nothing, as no ad event follows.
void GoogleMobileAdsMediationScript::ShowRewardedAd() {
  if (HasSRewardedVideo()) rewardedAd->Show();
  else Log("Rewarded ad is not ready yet");
}

void GoogleMobileAdsMediationScript::ShowFreeModeAd() {
  // The interstitial is the fallback and makes its own readiness check, so with neither ad loaded
  // nothing is shown.
  if (HasSRewardedVideo()) ShowRewardedAd();
  else ShowInterstitial();
}

void GoogleMobileAdsMediationScript::HandleAdLoaded() { Log("HandleAdLoaded event received"); }
void GoogleMobileAdsMediationScript::HandleAdFailedToLoad(const services::ads::AdError&) {}
void GoogleMobileAdsMediationScript::HandleAdOpened() { Log("HandleAdOpened event received"); }
void GoogleMobileAdsMediationScript::HandleAdClosed() { Log("HandleAdClosed event received"); }
void GoogleMobileAdsMediationScript::HandleInterstitialLoaded() { Log("HandleInterstitialLoaded event received"); }
void GoogleMobileAdsMediationScript::HandleInterstitialFailedToLoad(const services::ads::AdError&) {}
void GoogleMobileAdsMediationScript::HandleInterstitialOpened() { Log("HandleInterstitialOpened event received"); }
void GoogleMobileAdsMediationScript::HandleInterstitialClosed() { Log("HandleInterstitialClosed event received"); }
void GoogleMobileAdsMediationScript::HandleRewardedAdLoaded() { Log("HandleRewardedAdLoaded event received"); }
void GoogleMobileAdsMediationScript::HandleRewardedAdFailedToLoad(const services::ads::AdError&) {}
void GoogleMobileAdsMediationScript::HandleRewardedAdOpening() { Log("HandleRewardedAdOpening event received"); }

void GoogleMobileAdsMediationScript::HandleRewardedAdFailedToShow(const services::ads::AdError& error) {
  Log("HandleRewardedAdFailedToShow event received with message: " + error.message);
  // The feature that asked hid its pop-up before the video; a video that never
  // showed is answered as one closed early, so the player is not left
  // without a screen.
  if (AdRewardManager* rm = AdRewardManager::RM.get()) rm->RewardMananger(false);
  else Log("AdRewardManager is Null");
}

// Grants nothing yet: the reward waits for the close event, so the game acts on it once the video
// is gone. The amount and type are only logged; what the player gets depends on the dispatcher's
// rewardType.
void GoogleMobileAdsMediationScript::CallBackRewardedVideo(const services::ads::Reward& reward) {
  Log(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.amount, reward.type));
  earnedReward = true;
}

// The close event comes for watched and abandoned videos alike, and earnedReward tells them apart.
// Earned then closed passes true; closed with no earned event passes false, which runs the
// refusal.
void GoogleMobileAdsMediationScript::HandleRewardedAdClosed() {
  Log("HandleRewardedAdClosed event received");
  if (AdRewardManager* rm = AdRewardManager::RM.get()) rm->RewardMananger(earnedReward);
  else Log("AdRewardManager is Null");
  // Cleared even when there is no dispatcher, so a reward from this video cannot count for the
  // next one.
  earnedReward = false;
}

}  // namespace game

KNK_REFLECTED(game::GoogleMobileAdsMediationScript)
