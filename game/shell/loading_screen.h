// The loading screen, on the "LoadingScreen" template. The main menu and
// the in-game screens clone the template when they change scene and send
// the clone "LoadLevel" with the target build index; a second later the
// scene loads in the background while the clone covers the old one.
#pragma once

#include "engine/scene/component.h"

namespace game {

class LoadingScreen : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LoadingScreen";
  static void Reflect(engine::Reflector<LoadingScreen>& r);

  static constexpr float kDelay = 1;

  // Loads the scene with build index `sceneindex` in the background, after
  // the delay. Each call starts a load of its own.
  void LoadLevel(int sceneindex);

 private:
  engine::Routine LoadAsyncrounus(int index, float delay);
};

}  // namespace game
