// A renderer of the render model: a mesh with local bounds, drawn with its
// materials. Until meshes are loaded, the mesh is a named primitive whose
// local bounds designers give.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static void Reflect(Reflector<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh).Field("localBounds", &MeshRenderer::localBounds).Field("color", &MeshRenderer::color);
  }

  // The world-space box around the mesh's local bounds.
  Bounds bounds() const;

  std::string mesh = "Cube";
  Bounds localBounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  Color color = Color::white();
};

}  // namespace engine
