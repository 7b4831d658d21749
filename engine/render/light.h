// Lights of the render model: kind, colour and intensity. Drawing them is
// the renderer's business; game code only reads and writes these values.
#pragma once

#include "engine/scene/component.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  static void Reflect(Reflector<Light>& r) {
    r.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle);
  }

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
};

}  // namespace engine
