// Small geometry helpers of the render model.
#pragma once

#include <cmath>

#include "engine/core/math.h"

namespace engine {

// The world box around a local box carried by `m` (corners and all).
inline Bounds TransformBounds(const Mat4& m, const Bounds& local) {
  Bounds out;
  out.center = m.MultiplyPoint(local.center);
  for (int row = 0; row < 3; ++row) {
    float e = 0;
    for (int col = 0; col < 3; ++col) e += std::abs(m.m[col][row]) * local.extents[col];
    out.extents[row] = e;
  }
  return out;
}

}  // namespace engine
