#include "engine/scene/reflection.h"

namespace game {

void RegisterEffectsTypes() {}

}  // namespace game
