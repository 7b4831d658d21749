// The camera of hidden-object and bomb levels: it looks at a pivot from a
// point on a sphere around it. One finger orbits (with inertia after the
// finger lifts), two fingers pinch to zoom and pan the pivot together, the
// mouse wheel zooms. Pitch, zoom and pan are bounded; the pan limits shrink
// to nothing as the view zooms fully out, so a fully zoomed-out view is
// always centred.
//
// The update pass zooms and pans, the late pass orbits and places the
// camera, so every other component's update (the tap test among them) sees
// the camera where it was drawn last frame. Framing (pivot, pan limits,
// starting angles) and the hint zoom-out are in camera_framing.cpp.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Camera;
}  // namespace engine

namespace game {

enum class ZoomMode { CameraFieldOfView = 0, ZAxisDistance = 1 };
// Which zoom rules apply; the camera's real projection is never switched.
enum class CameraProjection { Perspective = 0, Orthographic = 1 };

class CameraMotionControls : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CameraMotionControls";
  static void Reflect(engine::Reflector<CameraMotionControls>& r);

  // Zoom per pixel of pinch for a screen of w × h pixels: 0.03 on 1080 × 1920.
  static float ZoomSensitivityFor(int width, int height);

  void Awake() override;
  // Adds the tap selection to this object and hands it to the level.
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // Frames the level: pan limits, sensitivity, starting angles, one
  // placement, then the pivot. Once per level.
  void InitCameraControls();
  // Zooms fully out and brings the pivot to the world origin over about a
  // second, with player control off; control comes back with the hint.
  void ShowHint_ZoomOut();

  // The pan limits right now: the full limits at the smallest orthographic
  // size, none at the largest.
  engine::Vec2 CurrentPanLimits() const;
  // Half-extents of the area the pivot may pan in, from the x extent of
  // the active renderers under `target`; detaches "Clouds" first.
  engine::Vec2 PanLimitsFromScene();

  bool autoRotate = true;
  float rotationSpeed = 0.1f;
  engine::Vec3 startRotation;
  float rotationSmoothing = 2;
  engine::ObjectRef target;  // its transform is the pivot; replaced by "Cam target" at framing
  float rotationSensitivity = 1;
  engine::Vec2 rotationLimit{5, 80};
  float zAxisDistance = 0.45f;
  ZoomMode zoomMode = ZoomMode::CameraFieldOfView;
  CameraProjection cameraProjection = CameraProjection::Orthographic;
  engine::Vec2 cameraZoomRangeOrtho{2, 5};
  engine::Vec2 cameraZoomRangeFOV{10, 60};
  engine::Vec2 cameraZoomRangeZAxis{10, 60};
  float zoomSoothness = 10;
  float zoomSensitivity = 2;
  engine::Ref<engine::Camera> camera;
  float cameraFieldOfView = 60;
  float cameraOrthographicSize = 5;
  float xVelocity = 0;
  float yVelocity = 0;
  float xRotationAxis = 0;
  float yRotationAxis = 0;
  float zoomVelocity = 0;
  float zoomVelocityZAxis = 0;
  bool canDrag = true;
  engine::Vec2 clampPanMovementDefault;
  bool canControl = false;
  float senstivity = 0;
  float roatation_ = 0;
  float maxRoatation_ = 0;
  bool preLevelStart = true;
  engine::Vec3 lerptagetpos;
  engine::Vec2 ClampPanMovement;

 private:
  // Pinch zoom with its two-finger pan; returns this frame's pinch amount.
  float Pinch();
  void Pan(engine::Vec2 d0, engine::Vec2 d1);
  void WheelAndApply(float pinchAmount);
  void FacePivotToCamera();
  void PlaceCamera();
  void InitCamTarget();
  engine::Routine ZoomOutRoutine();
};

}  // namespace game
