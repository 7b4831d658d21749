// The ads facade on the ads object: forwards requests to the ads service,
// answers whether a rewarded video can be shown, and asks for the one banner
// 10 seconds after it wakes. The ads object is kept across scene changes,
// so the first facade to wake serves the whole run.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class GoogleMobileAdsMediationScript;
class JOV_Ads;

class AdsManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AdsManager";
  static void Reflect(engine::Reflector<AdsManager>& r);

  static constexpr float kBannerDelay = 10;

  // Empty until the first facade wakes; a missing facade means no video.
  static inline engine::Ref<AdsManager> instance;

  // Takes the instance when it is empty or gone, then asks for the banner
  // 10 seconds later.
  void Awake() override;

  // True inside the development editor; otherwise whether the service has a
  // rewarded video loaded.
  bool HasRewardedVideo() const;
  bool HasAdmobRewardedVideo() const;
  // Shows a rewarded video when one is loaded; otherwise does nothing.
  void ShowRewardedVideo();
  // Shows a rewarded video without checking first.
  void ShowAdmobRewardedVideo();
  void RequestBanner();
  void ShowInterstitial();

  engine::Ref<GoogleMobileAdsMediationScript> admobscript;
  // The cross-promotion hand-over, for the promotion panels.
  engine::Ref<JOV_Ads> jOV_Ads;
};

}  // namespace game
