/*
 * Keeps the handles of the enabled animators and advances those that still resolve to a live,
 * enabled Animator.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/scene/world.h"

namespace engine {

void AnimationSystem::Animate(float dt) {
  // A snapshot: events may enable, disable or destroy animators.
  const std::vector<HandleId> now = animators_;
  // An animator added during this pass waits for the next frame.
  for (HandleId id : now)
    if (auto* a = dynamic_cast<Animator*>(world_.GetComponent(id)); a && a->isActiveAndEnabled()) a->Advance(dt);
}

void AnimationSystem::Add(Animator& animator) {
  // A second entry would advance the animator twice a frame.
  if (std::find(animators_.begin(), animators_.end(), animator.handle()) == animators_.end())
    animators_.push_back(animator.handle());
}

void AnimationSystem::Remove(Animator& animator) { std::erase(animators_, animator.handle()); }

}  // namespace engine
