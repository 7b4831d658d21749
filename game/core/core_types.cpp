#include "engine/scene/reflection.h"

namespace game {

void RegisterCoreTypes() {}

}  // namespace game
