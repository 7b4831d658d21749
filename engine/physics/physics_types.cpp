#include "engine/scene/reflection.h"

namespace engine {

void RegisterPhysicsTypes() {}

}  // namespace engine
