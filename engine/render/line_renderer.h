// A renderer of a line through a list of points, drawn as a flat strip of
// `width` that faces the camera. Enable or disable the component to show or
// hide it.
//
// Scene fields: "positions", "width", "color", "useWorldSpace", "loop",
// "materials", "sortingOrder".
#pragma once

#include <vector>

#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  static constexpr const char* kTypeName = "LineRenderer";
  static void Reflect(Reflector<LineRenderer>& r);

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows (new points at the origin) or cuts the list.
  void SetPositionCount(int count);
  // An index outside the list is logged and ignored.
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;  // the origin (logged) outside the list
  void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  const std::vector<Vec3>& positions() const { return positions_; }
  // Point `index` in world space (through the transform unless useWorldSpace).
  Vec3 WorldPosition(int index) const;

  // The box around the points, widened by half the width.
  Bounds bounds() const override;

  float width = 0.1f;
  Color color = Color::white();
  bool useWorldSpace = true;  // positions are world points, not local ones
  bool loop = false;          // joins the last point back to the first

 private:
  bool InRange(int index, const char* what) const;

  std::vector<Vec3> positions_;
};

}  // namespace engine
