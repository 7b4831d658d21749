#include "engine/runtime/engine_types.h"

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void RegisterEngineTypes() {
  Types().Register<Light>();
  Types().Register<MeshRenderer>();
}

}  // namespace engine
