/*
 * Pulses a light by adding a sine term to its current intensity, so a change made elsewhere is
 * kept as the new base. With breathSpeed 2 a full rise and fall takes about 3.14 seconds.
 */
#include "game/effects/light_breath_effect.h"

#include <cmath>  // Required for: std::sin()

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"

namespace game {

void LightBreathEffect::Reflect(engine::Reflector<LightBreathEffect>& r) {
  r.Field("light", &LightBreathEffect::light)
      .Field("breathSpeed", &LightBreathEffect::breathSpeed)
      .Field("delta", &LightBreathEffect::delta)
      .Field("currentTime", &LightBreathEffect::currentTime);
}

void LightBreathEffect::Update() {
  currentTime += engine::Time::deltaTime();
  if (engine::Light* l = light.get()) l->intensity += delta * std::sin(currentTime * breathSpeed);
}

}  // namespace game

KNK_REFLECTED(game::LightBreathEffect)
