// Camera-plane geometry of the drag: where a screen position lies at a given
// depth in front of a perspective camera, and how deep a world point lies.
#pragma once

#include "engine/core/math.h"

namespace engine {
class Camera;
}

namespace game {

class CameraPlane {
 public:
  // The depth of `point` along the camera's viewing axis.
  static float CameraToPointDepth(const engine::Camera& cam, engine::Vec3 point);
  // The world point under `screenCoord` (pixels) at camera-space depth `zDepth`.
  static engine::Vec3 ScreenToWorldPlanePoint(const engine::Camera& camera, float zDepth, engine::Vec3 screenCoord);
  // The same from viewport coordinates (0 at the left or bottom, 1 at the right or top).
  static engine::Vec3 ViewportToWorldPlanePoint(const engine::Camera& theCamera, float zDepth,
                                                engine::Vec2 viewportCord);
  // The horizontal and vertical angles (radians) of the ray through a viewport point.
  static engine::Vec2 ViewportPointToAngle(const engine::Camera& cam, engine::Vec2 ViewportCord);
  // atan(proportion × tan(angle)), in degrees.
  static float AngleProportion(float angle, float proportion);
};

}  // namespace game
