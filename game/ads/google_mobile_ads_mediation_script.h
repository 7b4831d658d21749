// The one component that talks to the ads SDK. It reads the ad unit ids
// from the preferences, initialises the SDK, keeps one interstitial and one
// rewarded ad loaded by polling every 5 seconds, shows them on request, and
// when a rewarded video closes tells the reward dispatcher whether the
// player earned the reward. It also passes the player's consent to the three
// mediation networks.
//
// It lives on the ads object, which is kept across scene changes and
// activated only once the ad unit ids are in the preferences. Game code
// reaches it through the ads facade (AdsManager::admobscript).
//
// An empty ad unit id switches its format off: the request does nothing.
// "Loaded" always means the SDK's own flag of the current ad object; there
// is no copy of it here.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "services/ads/ad_objects.h"

namespace services::ads {
class MobileAds;
struct InitializationStatus;
}  // namespace services::ads

namespace game {

class GoogleMobileAdsMediationScript : public engine::Component {
 public:
  static constexpr const char* kTypeName = "GoogleMobileAdsMediationScript";
  static void Reflect(engine::Reflector<GoogleMobileAdsMediationScript>& r);

  static constexpr float kReloadPeriod = 5;

  // With "ConsentPopUp" at 1, passes the consent on and writes 2.
  void Awake() override;
  // Reads the ids, starts the SDK and the second network.
  void Start() override;
  // The reload poll, once the SDK is initialised.
  void Update() override;

  void RequestBanner();
  void RequestInterstitial();
  void CreateAndLoadRewardedAd();
  bool HasSRewardedVideo() const;
  bool InterstitialLoaded() const;
  bool IsBannerLoaded() const;  // a banner view exists, loaded or not
  void ShowInterstitial();
  void ShowRewardedVideo();
  // A rewarded video when one is loaded, else an interstitial.
  void ShowFreeModeAd();
  void Consent(bool value);
  void RestrictAge(bool value);
  void Show_More_Apps() {}

  // Ad events, raised by the SDK on the main thread.
  void HandleAdLoaded();
  void HandleAdFailedToLoad(const services::ads::AdError& error);
  void HandleAdOpened();
  void HandleAdClosed();
  void HandleInterstitialLoaded();
  void HandleInterstitialFailedToLoad(const services::ads::AdError& error);
  void HandleInterstitialOpened();
  void HandleInterstitialClosed();
  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const services::ads::AdError& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const services::ads::AdError& error);
  void CallBackRewardedVideo(const services::ads::Reward& reward);
  void HandleRewardedAdClosed();

  std::shared_ptr<services::ads::BannerView> bannerView;
  std::shared_ptr<services::ads::InterstitialAd> interstitial;
  std::shared_ptr<services::ads::RewardedAd> rewardedAd;
  std::string android_Banner;
  std::string ios_Banner;  // kept; every request uses the Android ids
  std::string andriod_Interstitial;
  std::string ios_Interstitial;
  std::string andriod_Rewarded;
  std::string ios_Rewarded;
  bool isAdmobInitialize = false;
  float delayValue = kReloadPeriod;  // seconds until the next reload check
  bool earnedReward = false;

 private:
  void LoadRewardedVideo_();
  void ShowRewardedAd();
  static services::ads::AdRequest CreateAdRequest() { return {}; }
  // The ads SDK of this component's engine.
  services::ads::MobileAds& Ads();
  // The SDK's completion, on its worker thread: only posts to the main thread.
  static void HandleInitCompleteAction(engine::Ref<GoogleMobileAdsMediationScript> self, services::ads::MobileAds& sdk,
                                       const services::ads::InitializationStatus& status);
};

}  // namespace game
