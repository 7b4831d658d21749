#include "engine/scene/reflection.h"

namespace engine {

void RegisterUiTypes() {}

}  // namespace engine
