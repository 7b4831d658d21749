/*
 * Turns touch and wheel input into an orbiting camera through a few shared values. Update changes
 * the zoom and moves the pivot, then turns the pivot towards the camera so that the next pan
 * follows the view; LateUpdate adds drags to the two velocities, and PlaceCamera spends them on
 * yaw and pitch and sets the camera's transform. InitCameraControls has to run before play, since
 * it supplies the starting angles, the pan limits and the pivot. canControl stops both passes,
 * while preLevelStart holds back zoom, pan and drag but leaves the intro free to swing the camera.
 */
#include "game/camera/camera_motion_controls.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/camera/touch_handler.h"
#include "game/core/game_handler.h"

namespace game {

namespace {
using engine::Vec2;
using engine::Vec3;
namespace Mathf = engine::Mathf;
}  // namespace

void CameraMotionControls::Reflect(engine::Reflector<CameraMotionControls>& r) {
  r.Field("autoRotate", &CameraMotionControls::autoRotate)
      .Field("rotationSpeed", &CameraMotionControls::rotationSpeed)
      .Field("rotationSmoothing", &CameraMotionControls::rotationSmoothing)
      .Field("target", &CameraMotionControls::target)
      .Field("rotationSensitivity", &CameraMotionControls::rotationSensitivity)
      .Field("rotationLimit", &CameraMotionControls::rotationLimit)
      .Field("zAxisDistance", &CameraMotionControls::zAxisDistance)
      .Field("zoomMode", &CameraMotionControls::zoomMode)
      .Field("cameraProjection", &CameraMotionControls::cameraProjection)
      .Field("cameraZoomRangeOrtho", &CameraMotionControls::cameraZoomRangeOrtho)
      .Field("cameraZoomRangeFOV", &CameraMotionControls::cameraZoomRangeFOV)
      .Field("cameraZoomRangeZAxis", &CameraMotionControls::cameraZoomRangeZAxis)
      .Field("zoomSoothness", &CameraMotionControls::zoomSoothness)
      .Field("roatation_", &CameraMotionControls::roatation_)
      .Field("maxRoatation_", &CameraMotionControls::maxRoatation_)
      .Action("InitCameraControls", &CameraMotionControls::InitCameraControls)
      .Action("ShowHint_ZoomOut", &CameraMotionControls::ShowHint_ZoomOut);
}

float CameraMotionControls::ZoomSensitivityFor(int width, int height) {
  // The two sides are added as whole pixels; the quotient keeps its fraction,
  // so smaller screens get a proportionally smaller (never zero) step.
  return static_cast<float>(width + height) / 3000.0f * 0.03f;
}

void CameraMotionControls::Awake() {
  // Replaces the header's 2: a 720 × 1280 screen gives 2000 / 3000 * 0.03 = 0.02.
  zoomSensitivity = ZoomSensitivityFor(engine::Screen::width(), engine::Screen::height());
  camera = GetComponent<engine::Camera>();
}

// The handler is published in GameHandler because the red penalty background looks it up there to
// allow finds again after its fade.
void CameraMotionControls::Start() {
  TouchHandler* touch = gameObject().GetComponent<TouchHandler>();
  if (!touch) touch = gameObject().AddComponent<TouchHandler>();
  if (GameHandler* gh = GameHandler::instance.get()) gh->touchHandler = touch;
}

void CameraMotionControls::Update() {
  if (!canControl) return;
  if (!preLevelStart) {
    const float pinch = Pinch();
    WheelAndApply(pinch);
  }
  FacePivotToCamera();
}

float CameraMotionControls::Pinch() {
  const int touches = engine::Input::touchCount();
  if (touches != 2) {
    // Dragging comes back once no finger is left, so the finger that stays down after a pinch does
    // not swing the camera.
    if (touches == 0) canDrag = true;
    return 0;
  }
  canDrag = false;
  const engine::Touch& t0 = engine::Input::GetTouch(0);
  const engine::Touch& t1 = engine::Input::GetTouch(1);
  const float previous = Vec2::Distance(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
  const float current = Vec2::Distance(t0.position, t1.position);
  const float delta = previous - current;  // positive while the fingers close
  // Fingers that close from 300 to 280 pixels give delta 20, and at sensitivity 0.03 the size
  // grows by 0.6, which zooms out. The clamp comes after Pan; CurrentPanLimits copes with a size
  // outside the range through its own Clamp01.
  cameraOrthographicSize += delta * zoomSensitivity;
  Pan(t0.deltaPosition, t1.deltaPosition);
  if (cameraProjection == CameraProjection::Orthographic) {
    cameraOrthographicSize = Mathf::Clamp(cameraOrthographicSize, cameraZoomRangeOrtho.x, cameraZoomRangeOrtho.y);
  } else if (zoomMode == ZoomMode::CameraFieldOfView) {
    if (engine::Camera* cam = camera.get()) cam->fieldOfView = cameraFieldOfView;
    cameraFieldOfView =
        Mathf::Clamp(cameraFieldOfView + delta * zoomSensitivity, cameraZoomRangeFOV.x, cameraZoomRangeFOV.y);
  }
  return delta * zoomSensitivity;
}

Vec2 CameraMotionControls::CurrentPanLimits() const {
  // With the range 2 to 5, size 3.5 gives t = 0.5 and half the full limits, size 5 gives none. An
  // empty range skips the division and picks full or no limits by comparison.
  const float range = cameraZoomRangeOrtho.y - cameraZoomRangeOrtho.x;
  const float t = range != 0 ? Mathf::Clamp01((cameraOrthographicSize - cameraZoomRangeOrtho.x) / range)
                             : (cameraOrthographicSize >= cameraZoomRangeOrtho.y ? 1.0f : 0.0f);
  return clampPanMovementDefault * (1 - t);
}

void CameraMotionControls::Pan(Vec2 d0, Vec2 d1) {
  engine::GameObject* pivot = target.get();
  if (!pivot) return;
  engine::Transform& t = pivot->transform();
  // The mean of both fingers moves the pivot, so the opposite movements of a pure pinch cancel: 10
  // and -10 pixels pan by 0. The pivot faces the camera, so its axes run against the camera's and
  // the scene follows the fingers.
  t.SetPosition(t.position() + t.right() * (senstivity * (d0.x + d1.x) / 2));
  t.SetPosition(t.position() + t.forward() * (senstivity * (d0.y + d1.y) / 2));
  const Vec2 limit = CurrentPanLimits();
  const Vec3 local = t.localPosition();
  // Clamping the local position centres the area on the pivot's parent and holds the pivot at that
  // parent's height.
  t.SetLocalPosition({Mathf::Clamp(local.x, -limit.x, limit.x), 0, Mathf::Clamp(local.z, -limit.y, limit.y)});
}

void CameraMotionControls::WheelAndApply(float pinchAmount) {
  const float dt = engine::Time::deltaTime();
  const float wheel = engine::Input::GetAxis("Mouse ScrollWheel");
  const bool ortho = cameraProjection == CameraProjection::Orthographic;
  const bool byFov = zoomMode == ZoomMode::CameraFieldOfView;
  const float smoothing = dt * zoomSoothness;
  constexpr float kUnlimited = INFINITY;
  if (wheel != 0 && ortho) {
    // A positive wheel value enlarges the orthographic view.
    cameraOrthographicSize = Mathf::Clamp(cameraOrthographicSize + wheel * zoomSensitivity * 50,
                                          cameraZoomRangeOrtho.x, cameraZoomRangeOrtho.y);
  } else if (wheel > 0 && byFov) {
    cameraFieldOfView =
        Mathf::SmoothDamp(cameraFieldOfView, cameraZoomRangeFOV.x, zoomVelocity, smoothing, kUnlimited, dt);
    if (cameraFieldOfView <= cameraZoomRangeFOV.x) cameraFieldOfView = cameraZoomRangeFOV.x;
  } else if (wheel > 0) {
    zAxisDistance =
        Mathf::SmoothDamp(zAxisDistance, cameraZoomRangeZAxis.x, zoomVelocityZAxis, smoothing, kUnlimited, dt);
    if (zAxisDistance <= cameraZoomRangeZAxis.x) zAxisDistance = cameraZoomRangeZAxis.x;
  } else if (wheel < 0 && byFov) {
    cameraFieldOfView =
        Mathf::SmoothDamp(cameraFieldOfView, cameraZoomRangeFOV.y, zoomVelocity, smoothing, kUnlimited, dt);
    if (cameraFieldOfView >= cameraZoomRangeFOV.y) cameraFieldOfView = cameraZoomRangeFOV.y;
  } else if (wheel < 0) {
    zAxisDistance =
        Mathf::SmoothDamp(zAxisDistance, cameraZoomRangeZAxis.y, zoomVelocityZAxis, smoothing, kUnlimited, dt);
    if (zAxisDistance >= cameraZoomRangeZAxis.y) zAxisDistance = cameraZoomRangeZAxis.y;
  }

  engine::Camera* cam = camera.get();
  if (!cam) return;
  if (ortho) {
    cam->orthographicSize = Mathf::Lerp(cam->orthographicSize, cameraOrthographicSize, 3 * dt);
    // The target eases only while the fingers keep pinching; otherwise it
    // falls back to what is shown.
    if (std::abs(pinchAmount) < 0.01f) cameraOrthographicSize = cam->orthographicSize;
  } else if (byFov && wheel != 0) {
    cam->fieldOfView = cameraFieldOfView;
  }
}

void CameraMotionControls::FacePivotToCamera() {
  engine::GameObject* pivot = target.get();
  if (!pivot) return;
  const Vec3 camPos = transform().position();
  engine::Transform& t = pivot->transform();
  // Aiming at the camera's x and z but at the pivot's own height keeps the pivot upright, so Pan's
  // forward step stays horizontal.
  t.LookAt({camPos.x, t.position().y, camPos.z});
}

void CameraMotionControls::LateUpdate() {
  if (!canControl) return;
  const float dt = engine::Time::deltaTime();
  // The turn runs until roatation_ reaches maxRoatation_; with both at 0 it is skipped. It
  // overwrites xVelocity, so leftover inertia does not add to it.
  if (autoRotate && roatation_ < maxRoatation_) {
    roatation_ += dt * rotationSpeed;
    xVelocity = dt * rotationSpeed;
  }
  if (!target) return;
  if (engine::Input::touchCount() >= 1 && !preLevelStart && canDrag &&
      engine::Input::GetTouch(0).phase == engine::TouchPhase::Moved) {
    xVelocity += engine::Input::GetAxis("Mouse X") * rotationSensitivity;
    yVelocity -= engine::Input::GetAxis("Mouse Y") * rotationSensitivity;
  }
  PlaceCamera();
}

void CameraMotionControls::PlaceCamera() {
  engine::GameObject* pivot = target.get();
  if (!pivot) return;
  const float dt = engine::Time::deltaTime();
  xRotationAxis += xVelocity;
  yRotationAxis += yVelocity;
  float pitch = yRotationAxis;
  // Wrapping precedes the clamp, so 365 counts as 5 and is not cut to the upper limit.
  if (pitch < -360) pitch += 360;
  if (pitch > 360) pitch -= 360;
  pitch = Mathf::Clamp(pitch, rotationLimit.x, rotationLimit.y);
  // Storing the clamped pitch keeps a drag beyond the limit from piling up hidden degrees that a
  // reverse drag would first have to undo.
  yRotationAxis = pitch;
  const engine::Quat rotation = engine::Quat::Euler(pitch, xRotationAxis * rotationSpeed, 0);
  lerptagetpos = Vec3::Lerp(lerptagetpos, pivot->transform().position(), Mathf::Clamp01(5 * dt));
  transform().SetRotation(rotation);
  transform().SetPosition(lerptagetpos + rotation * Vec3{0, 0, -zAxisDistance});
  // With a 0.02 second frame and smoothing 2, the velocity loses 4 percent here, after this
  // frame's turn has been taken from it.
  xVelocity = Mathf::Lerp(xVelocity, 0, dt * rotationSmoothing);
  yVelocity = Mathf::Lerp(yVelocity, 0, dt * rotationSmoothing);
}

}  // namespace game

KNK_REFLECTED(game::CameraMotionControls)
