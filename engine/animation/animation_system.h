// The animation system of the engine: takes part in every frame through the
// FrameSystem hooks (engine/runtime/engine.h).
#pragma once

#include "engine/runtime/engine.h"

namespace engine {

class AnimationSystem : public FrameSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(engine) {}
  ~AnimationSystem() override = default;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

 private:
  Engine& engine_;
};

}  // namespace engine
