// Lights of the render model: kind, colour and intensity. Drawing them is
// the renderer's business; game code only reads and writes these values.
// A light shines along its object's forward (+z); point lights shine all
// ways. "cullingMask" holds the layers it lights (a bit per layer).
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

class Light : public Component {
 public:
  static constexpr const char* kTypeName = "Light";
  static void Reflect(Reflector<Light>& r);

  Vec3 direction() const { return transform().forward(); }
  Vec3 position() const { return transform().position(); }

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;
  float range = 10;      // point and spot lights: how far they reach
  float spotAngle = 30;  // spot lights: the full cone angle, degrees
  int cullingMask = -1;  // every layer
};

}  // namespace engine
