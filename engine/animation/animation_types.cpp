#include "engine/animation/animator.h"
#include "engine/scene/reflection.h"

namespace engine {

void RegisterAnimationTypes() { Types().Register<Animator>(); }

}  // namespace engine
