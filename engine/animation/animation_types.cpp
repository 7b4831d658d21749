#include "engine/scene/reflection.h"

namespace engine {

void RegisterAnimationTypes() {}

}  // namespace engine
