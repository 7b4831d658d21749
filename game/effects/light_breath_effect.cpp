#include "game/effects/light_breath_effect.h"

#include <cmath>  // Required for: std::sin()

#include "engine/runtime/facades.h"

namespace game {

void LightBreathEffect::Update() {
  currentTime += engine::Time::deltaTime();
  if (engine::Light* l = light.get()) l->intensity += delta * std::sin(currentTime * breathSpeed);
}

}  // namespace game
