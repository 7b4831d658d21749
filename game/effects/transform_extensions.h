// Helpers on transforms that the engine's Transform does not have.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Transform;
}

namespace game {

class TransformExtensions {
 public:
  TransformExtensions() = delete;

  // The world box around every renderer of `transform`'s object and its
  // descendants (inactive ones too), grown from an empty box at the world
  // origin: the result always contains the origin.
  static engine::Bounds EncapsulateBounds(const engine::Transform& transform);
};

}  // namespace game
