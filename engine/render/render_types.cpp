#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

void RegisterRenderTypes() {
  Types().Register<Light>();
  Types().Register<MeshRenderer>();
}

}  // namespace engine
