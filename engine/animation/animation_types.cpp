/*
 * Registers the animation components with the reflection registry, Animator and CountUpText alike.
 */
#include "engine/animation/animator.h"
#include "engine/animation/count_up_text.h"
#include "engine/scene/reflection.h"

namespace engine {

void RegisterAnimationTypes() {
  Types().Register<Animator>();
  Types().Register<CountUpText>();
}

}  // namespace engine
