#include "game/effects/rotate.h"

#include "engine/scene/transform.h"

namespace game {

void Rotate::Update() { transform().Rotate(rotateDirection * speed, engine::Space::Self); }

}  // namespace game
