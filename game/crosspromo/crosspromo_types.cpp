// The cross-promotion components of the game, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/crosspromo/jov_ads.h"
#include "game/crosspromo/set_native_ad.h"

namespace game {

void RegisterCrossPromoTypes() {
  engine::Types().Register<JOV_Ads>();
  engine::Types().Register<SetNativeAd>();
}

}  // namespace game
