// The ads components, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/ads/ad_reward_manager.h"
#include "game/ads/ads_manager.h"
#include "game/ads/google_mobile_ads_mediation_script.h"
#include "game/ads/video_ads_button.h"

namespace game {

void RegisterAdsTypes() {
  engine::Types().Register<GoogleMobileAdsMediationScript>();
  engine::Types().Register<AdsManager>();
  engine::Types().Register<AdRewardManager>();
  engine::Types().Register<VideoAdsButton>();
}

}  // namespace game
