// Wakes the ads object of a scene and keeps it for the rest of the run,
// the way the cross-promotion client will once it is in the game: it puts
// the ad unit ids into the preferences (only where none are stored yet),
// then activates the object. The first activator of a run does this; later
// scenes' activators leave their own copy of the ads object asleep, and it
// goes with their scene.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class AdsObjectActivator : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AdsObjectActivator";
  static void Reflect(engine::Reflector<AdsObjectActivator>& r);

  // The ads object kept for the run; reads empty before the first activation.
  static inline engine::ObjectRef kept;

  void Awake() override;

  engine::ObjectRef adsObject;  // a root object, inactive in the scene
  std::string androidBanner;
  std::string androidInterstitial;
  std::string androidRewarded;
};

}  // namespace game
