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
  float rotationSpeed = 0.1f;   // degrees of yaw per unit of xRotationAxis; the intro turns it this many units a second
  engine::Vec3 startRotation;   // Euler angles, degrees
  float rotationSmoothing = 2;  // per second: how fast a drag's turn runs out
  engine::ObjectRef target;  // its transform is the pivot; replaced by "Cam target" at framing
  float rotationSensitivity = 1;      // units of xRotationAxis per unit of "Mouse X"
  engine::Vec2 rotationLimit{5, 80};  // pitch, lowest and highest, degrees
  float zAxisDistance = 0.45f;        // world units from the pivot
  ZoomMode zoomMode = ZoomMode::CameraFieldOfView;
  CameraProjection cameraProjection = CameraProjection::Orthographic;
  engine::Vec2 cameraZoomRangeOrtho{2, 5};    // orthographic size (half the view's height), world units
  engine::Vec2 cameraZoomRangeFOV{10, 60};    // vertical field of view, degrees
  engine::Vec2 cameraZoomRangeZAxis{10, 60};  // world units from the pivot
  float zoomSoothness = 10;                   // per second
  float zoomSensitivity = 2;  // zoom units (size or degrees) per unit of pinch; set from the screen size
  engine::Ref<engine::Camera> camera;
  float cameraFieldOfView = 60;      // degrees
  float cameraOrthographicSize = 5;  // world units
  float xVelocity = 0;               // units of xRotationAxis per frame
  float yVelocity = 0;               // degrees of pitch per frame
  float xRotationAxis = 0;           // yaw in units of rotationSpeed degrees
  float yRotationAxis = 0;           // pitch, degrees
  float zoomVelocity = 0;            // degrees per second (SmoothDamp's state)
  float zoomVelocityZAxis = 0;       // world units per second (SmoothDamp's state)
  bool canDrag = true;
  engine::Vec2 clampPanMovementDefault;  // half-extents of the pan area at the closest zoom, world units
  bool canControl = false;
  float senstivity = 0;     // world units of pan per pixel of finger movement
  float roatation_ = 0;     // how far the intro has turned, units of xRotationAxis
  float maxRoatation_ = 0;  // where the intro's turn stops, units of xRotationAxis
  bool preLevelStart = true;
  engine::Vec3 lerptagetpos;      // world position the camera eases towards
  engine::Vec2 ClampPanMovement;  // half-extents of the pan area now, world units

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
