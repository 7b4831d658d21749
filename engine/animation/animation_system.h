// The animation system of the engine: advances every active and enabled
// Animator once a frame, after Update and before LateUpdate, in game time
// (the frame's deltaTime; paused with timeScale 0).
#pragma once

#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/handle.h"

namespace engine {

class Animator;
class World;

class AnimationSystem : public FrameSystem {
 public:
  explicit AnimationSystem(World& world) : world_(world) {}
  ~AnimationSystem() override = default;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;

  void Animate(float dt) override;

  // Animators join while active and enabled (their OnEnable and OnDisable).
  void Add(Animator& animator);
  void Remove(Animator& animator);
  size_t animatorCount() const { return animators_.size(); }

 private:
  World& world_;
  std::vector<HandleId> animators_;  // in the order they were enabled
};

}  // namespace engine
