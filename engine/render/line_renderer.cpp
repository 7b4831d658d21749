/*
 * Holds the points of a line and answers for them by index or as a box. Reads and writes by index
 * share one range check, which logs and lets the caller go on. World answers use the points as
 * they are under useWorldSpace and put them through the transform otherwise.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"

namespace engine {

void LineRenderer::Reflect(Reflector<LineRenderer>& r) {
  r.Base<Renderer>()
      .Field("positions", &LineRenderer::positions_)
      .Field("width", &LineRenderer::width)
      .Field("color", &LineRenderer::color)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("loop", &LineRenderer::loop);
}

// Clamps before the cast, since -1 as a size_t would ask for a huge list.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(count, 0))); }

bool LineRenderer::InRange(int index, const char* what) const {
  if (index >= 0 && index < positionCount()) return true;
  Debug::LogError(gameObject().Path() + ": LineRenderer." + what + "(" + std::to_string(index) +
                  ") is outside its " + std::to_string(positionCount()) + " positions");
  return false;
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (InRange(index, "SetPosition")) positions_[index] = position;
}

Vec3 LineRenderer::GetPosition(int index) const { return InRange(index, "GetPosition") ? positions_[index] : Vec3{}; }

Vec3 LineRenderer::WorldPosition(int index) const {
  // A bad index yields the origin here, so a local-space line then answers with its object's own
  // position.
  Vec3 p = GetPosition(index);
  return useWorldSpace ? p : transform().TransformPoint(p);
}

Bounds LineRenderer::bounds() const {
  if (positions_.empty()) return Renderer::bounds();
  const Mat4 m = transform().localToWorldMatrix();
  auto world = [&](Vec3 p) { return useWorldSpace ? p : m.MultiplyPoint(p); };
  // Starts at the first point, not at a default box, which would pull the origin in.
  Bounds b{world(positions_.front()), {}};
  for (Vec3 p : positions_) b.Encapsulate(world(p));
  // Extents are half sizes: width 0.1 adds 0.05 on each side. A negative width still widens the
  // box.
  const float half = std::abs(width) * 0.5f;
  b.extents += Vec3{half, half, half};
  return b;
}

}  // namespace engine

KNK_REFLECTED(engine::LineRenderer)
