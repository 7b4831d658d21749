// loopMovement: bobs its object along one world axis on a sine, every
// physics step, around the position it had at start.
//
// The offset is delta × sin(currentTime × speed), negated when `isInverse`.
// On the y axis `isWave` uses its own clock instead, `waveValue`, which a
// designer may preset to shift the phase (then `isInverse` has no effect).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace game {

class loopMovement : public engine::Component {
 public:
  enum class MovementAxis { X_Axis = 0, Y_Axis = 1, Z_Axis = 2 };

  static constexpr const char* kTypeName = "loopMovement";
  static void Reflect(engine::Reflector<loopMovement>& r);

  void Start() override;
  void FixedUpdate() override;

  MovementAxis movementAxis = MovementAxis::X_Axis;
  float delta = 1.5f;      // world units
  float speed = 2;         // radians per second
  engine::Vec3 startPos;   // world position at start
  bool isInverse = false;
  bool isWave = false;
  float waveValue = 0;     // the wave's running time (y axis with isWave)
  float currentTime = 0;   // seconds of physics steps since start
};

}  // namespace game
