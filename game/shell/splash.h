// The splash of the first scene: counts 3 seconds down from its first frame
// and then loads the main menu (build index 1). The consent prompt enables
// it once the player has accepted.
#pragma once

#include "engine/scene/component.h"

namespace game {

class Splash : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Splash";
  static void Reflect(engine::Reflector<Splash>&);

  static constexpr float kSeconds = 3;
  static constexpr int kMainMenuBuildIndex = 1;

  void Start() override;

 private:
  engine::Routine Delay_(float time);
};

}  // namespace game
