// LightBreathEffect: makes a light pulse, a little every frame.
//
// Each frame adds delta × sin(currentTime × breathSpeed) to the light's
// intensity. The change is per frame, not scaled by the frame time, so the
// pulse is tuned to the frame rate the designer saw.
#pragma once

#include "engine/render/light.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class LightBreathEffect : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LightBreathEffect";
  static void Reflect(engine::Reflector<LightBreathEffect>& r);

  void Update() override;

  engine::Ref<engine::Light> light;  // none: the time still runs, nothing changes
  float breathSpeed = 0;             // radians per second
  float delta = 0;                   // intensity added per frame at the crest
  float currentTime = 0;             // seconds since creation
};

}  // namespace game
