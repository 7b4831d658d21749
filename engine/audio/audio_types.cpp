#include "engine/scene/reflection.h"

namespace engine {

void RegisterAudioTypes() {}

}  // namespace engine
