// The intro of a hidden-object level: the camera starts zoomed out, swings
// about the scene while it zooms in to its designed size, then hands the
// camera to the player, or to the tutorial guide for a first-time player.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Camera;
}

namespace game {

class CameraMotionControls;

class RotationEnv : public engine::Component {
 public:
  static constexpr const char* kTypeName = "RotationEnv";
  static void Reflect(engine::Reflector<RotationEnv>& r);

  // Takes the designed size and starts the view zoomed out.
  void Awake() override;
  void Start() override;

  float roatation_ = 0;     // units of the camera's xRotationAxis
  float maxRoatation_ = 0;  // units of the camera's xRotationAxis
  float speed = 0;          // units of the camera's xRotationAxis per second
  float duration = 3;       // seconds
  float maxFov = 10;        // orthographic size the intro starts from, world units
  float currentFov = 0;     // the designed orthographic size, world units
  engine::Ref<CameraMotionControls> camControls;
  engine::Ref<engine::Camera> cam;

 private:
  engine::Routine Intro();
};

}  // namespace game
