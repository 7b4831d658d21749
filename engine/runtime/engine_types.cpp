#include "engine/runtime/engine_types.h"

namespace engine {

// Each module lists its own types in its *_types.cpp.
void RegisterRenderTypes();
void RegisterPhysicsTypes();
void RegisterAnimationTypes();
void RegisterAudioTypes();
void RegisterUiTypes();

void RegisterEngineTypes() {
  RegisterRenderTypes();
  RegisterPhysicsTypes();
  RegisterAnimationTypes();
  RegisterAudioTypes();
  RegisterUiTypes();
}

}  // namespace engine
