// The ui system of the engine: takes part in every frame through the
// FrameSystem hooks (engine/runtime/engine.h).
#pragma once

#include "engine/runtime/engine.h"

namespace engine {

class UiSystem : public FrameSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}
  ~UiSystem() override = default;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

 private:
  Engine& engine_;
};

}  // namespace engine
