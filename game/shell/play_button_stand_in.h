// The main menu's play button until the real menu arrives: clones the
// loading screen and sends it "LoadLevel" with the build index of level
// `level` (`level` + `sceneOffset`).
#pragma once

#include "engine/scene/component.h"

namespace game {

class PlayButtonStandIn : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayButtonStandIn";
  static void Reflect(engine::Reflector<PlayButtonStandIn>& r) {
    r.Field("level", &PlayButtonStandIn::level)
        .Field("sceneOffset", &PlayButtonStandIn::sceneOffset)
        .Action("Play", &PlayButtonStandIn::Play);
  }

  static constexpr const char* kLoadingScreen = "LoadingScreen";

  void Play();

  int level = 1;        // the level it starts, counted from 1
  int sceneOffset = 1;  // the main menu's build index: level n is scene n + offset
};

}  // namespace game
