// Move: glides its object along x toward a target that the A and D keys
// step by `spacing` (D toward -x, A toward +x), at `speed` units a second.
// Without a keyboard the object stays where it started.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace game {

class Move : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Move";
  static void Reflect(engine::Reflector<Move>& r);

  void Start() override;
  void Update() override;

  float speed = 1.5f;   // world units per second
  float spacing = 1;    // world units per key press
  engine::Vec3 pos;     // the target (world position), set at start
};

}  // namespace game
