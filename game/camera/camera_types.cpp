/*
 * Enters the camera components, from orbit and zoom to the tap test and the level intro, in the
 * engine's type registry through one function.
 */
#include "engine/scene/reflection.h"
#include "game/camera/camera_motion_controls.h"
#include "game/camera/continuous_touch_handler.h"
#include "game/camera/rotation_env.h"
#include "game/camera/touch_handler.h"

namespace game {

void RegisterCameraTypes() {
  engine::Types().Register<CameraMotionControls>();
  engine::Types().Register<TouchHandler>();
  engine::Types().Register<ContinuousTouchHandler>();
  engine::Types().Register<RotationEnv>();
}

}  // namespace game
