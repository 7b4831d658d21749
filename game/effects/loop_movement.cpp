/*
 * Places an object on a sine path around its start position. Start records the centre, and each
 * FixedUpdate computes the whole position from it, so errors do not add up and movement applied by
 * other code is overwritten.
 */
#include "game/effects/loop_movement.h"

#include <cmath>  // Required for: std::sin()

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "engine/scene/transform.h"

namespace game {

void loopMovement::Reflect(engine::Reflector<loopMovement>& r) {
  r.Field("movementAxis", &loopMovement::movementAxis)
      .Field("delta", &loopMovement::delta)
      .Field("speed", &loopMovement::speed)
      .Field("startPos", &loopMovement::startPos)
      .Field("isInverse", &loopMovement::isInverse)
      .Field("isWave", &loopMovement::isWave)
      .Field("waveValue", &loopMovement::waveValue)
      .Field("currentTime", &loopMovement::currentTime);
}

// Replaces any startPos loaded from the scene file.
void loopMovement::Start() { startPos = transform().position(); }

void loopMovement::FixedUpdate() {
  const float step = engine::Time::fixedDeltaTime();
  currentTime += step;
  engine::Vec3 p = startPos;
  // With delta 1.5 and speed 2 the offset peaks at 1.5 units after about 0.79 seconds, and a full
  // cycle takes about 3.14.
  const float swing = delta * std::sin(currentTime * speed);
  switch (movementAxis) {
    case MovementAxis::X_Axis:
      p.x += isInverse ? -swing : swing;
      break;
    case MovementAxis::Y_Axis:
      if (isWave) {
        // This clock advances only in this branch, while currentTime runs in every mode.
        waveValue += step;
        p.y += delta * std::sin(waveValue * speed);
      } else {
        p.y += isInverse ? -swing : swing;
      }
      break;
    case MovementAxis::Z_Axis:
      p.z += isInverse ? -swing : swing;
      break;
    default:  // an axis number a scene file got wrong: hold the start position
      break;
  }
  transform().SetPosition(p);
}

}  // namespace game

KNK_REFLECTED(game::loopMovement)
