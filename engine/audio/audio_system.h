// The audio system of the engine: takes part in every frame through the
// FrameSystem hooks (engine/runtime/engine.h).
#pragma once

#include "engine/runtime/engine.h"

namespace engine {

class AudioSystem : public FrameSystem {
 public:
  explicit AudioSystem(Engine& engine) : engine_(engine) {}
  ~AudioSystem() override = default;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

 private:
  Engine& engine_;
};

}  // namespace engine
