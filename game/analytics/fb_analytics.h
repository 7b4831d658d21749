// FBAnalytics: starts the social SDK and reports app activation.
//
// At creation the component keeps its object across scene changes, asks for
// 60 frames per second on iOS, and initialises the social SDK. When the SDK
// answers initialised, and again each time the app comes back from the
// background while it is initialised, the app activation is sent.
#pragma once

#include "engine/scene/component.h"

namespace game {

class FBAnalytics : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FBAnalytics";
  static void Reflect(engine::Reflector<FBAnalytics>&);

  static constexpr int kIosFrameRate = 60;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
};

// The frame rate the game asks the platform for; -1 (the default) leaves the
// platform's own. The engine has no such setting, so the game records it here
// for the window build to apply.
int ApplicationTargetFrameRate();
void SetApplicationTargetFrameRate(int framesPerSecond);

}  // namespace game
