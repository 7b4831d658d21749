// Game time as components read it.
//
// `deltaTime` is the frame time, or the physics step while fixed steps run.
// Everything is in seconds; `timeScale` 0 freezes game time but not the
// unscaled clock.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;            // game time of this frame (this frame's deltaTime included)
  double unscaledTime = 0;
  double fixedTime = 0;       // game time of the last physics step
  float deltaTime = 0;        // this frame's game time
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;  // at most this much game time is simulated per frame
  float timeScale = 1;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

}  // namespace engine
