// Rotate: spins its object by a fixed angle every frame.
//
// Each frame turns the object by the Euler angles speed × rotateDirection
// (degrees) about its own axes. The angle is per frame, not scaled by the
// frame time.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace game {

class Rotate : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Rotate";
  static void Reflect(engine::Reflector<Rotate>& r);

  void Update() override;

  engine::Vec3 rotateDirection;  // Euler angles (degrees) per frame at speed 1
  float speed = 0;               // times rotateDirection, each frame
};

}  // namespace game
