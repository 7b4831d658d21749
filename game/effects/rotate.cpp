/*
 * Turns an object every frame; a direction of (0, 1, 0) at speed 2 gives 120 degrees a second at
 * 60 frames a second.
 */
#include "game/effects/rotate.h"

#include "engine/scene/reflector.h"
#include "engine/scene/transform.h"

namespace game {

void Rotate::Reflect(engine::Reflector<Rotate>& r) {
  r.Field("rotateDirection", &Rotate::rotateDirection).Field("speed", &Rotate::speed);
}

void Rotate::Update() { transform().Rotate(rotateDirection * speed, engine::Space::Self); }

}  // namespace game

KNK_REFLECTED(game::Rotate)
