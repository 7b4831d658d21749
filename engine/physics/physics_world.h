// The physics system of the engine: takes part in every frame through the
// FrameSystem hooks (engine/runtime/engine.h).
#pragma once

#include "engine/runtime/engine.h"

namespace engine {

class PhysicsWorld : public FrameSystem {
 public:
  explicit PhysicsWorld(Engine& engine) : engine_(engine) {}
  ~PhysicsWorld() override = default;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

 private:
  Engine& engine_;
};

}  // namespace engine
