#include "engine/render/mesh_renderer.h"

#include "engine/scene/game_object.h"

namespace engine {

Bounds MeshRenderer::bounds() const {
  const Mat4 m = transform().localToWorldMatrix();
  Vec3 lo = localBounds.min(), hi = localBounds.max();
  Bounds out{m.MultiplyPoint(lo), {}};
  for (int i = 0; i < 8; ++i) {
    Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.Encapsulate(m.MultiplyPoint(corner));
  }
  return out;
}

}  // namespace engine
