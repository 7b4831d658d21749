/*
 * Turns a screen position into a world point in steps: pixels to viewport coordinates, those to
 * two view angles, and the angles' tangents times the depth to a camera-space point, which the
 * camera's transform places in the world.
 */
#include "game/match/camera_plane.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/scene/game_object.h"

namespace game {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

float CameraPlane::CameraToPointDepth(const engine::Camera& cam, engine::Vec3 point) {
  return cam.transform().InverseTransformPoint(point).z;
}

engine::Vec3 CameraPlane::ScreenToWorldPlanePoint(const engine::Camera& camera, float zDepth,
                                                  engine::Vec3 screenCoord) {
  const engine::Camera* main = engine::Camera::main();
  // The main camera, if there is one, only converts the pixels; field of view, aspect and pose
  // come from the given camera.
  const engine::Vec3 viewport = (main ? *main : camera).ScreenToViewportPoint(screenCoord);
  return ViewportToWorldPlanePoint(camera, zDepth, {viewport.x, viewport.y});
}

engine::Vec3 CameraPlane::ViewportToWorldPlanePoint(const engine::Camera& theCamera, float zDepth,
                                                    engine::Vec2 viewportCord) {
  const engine::Vec2 angles = ViewportPointToAngle(theCamera, viewportCord);
  // At 45 degrees and depth 5 the offset is 5.
  const engine::Vec3 local{std::tan(angles.x) * zDepth, std::tan(angles.y) * zDepth, zDepth};
  return theCamera.transform().TransformPoint(local);
}

engine::Vec2 CameraPlane::ViewportPointToAngle(const engine::Camera& cam, engine::Vec2 ViewportCord) {
  const float f = cam.fieldOfView;
  // The field of view is vertical; 90 degrees at aspect 2 gives about 127 degrees across.
  const float horizontal = 2 * AngleProportion(f / 2, cam.aspect());
  const float ax = AngleProportion(horizontal / 2, 2 * ViewportCord.x - 1);
  const float ay = AngleProportion(f / 2, 2 * ViewportCord.y - 1);
  return {ax * kDegToRad, ay * kDegToRad};
}

float CameraPlane::AngleProportion(float angle, float proportion) {
  return std::atan(proportion * std::tan(angle * kDegToRad)) / kDegToRad;
}

}  // namespace game
