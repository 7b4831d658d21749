// Framing of the level camera before play, and the zoom-out of a hint.
#include <vector>

#include "engine/camera/camera.h"
#include "engine/render/renderer.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/camera/camera_motion_controls.h"
#include "game/core/game_handler.h"

namespace game {

namespace {
using engine::Vec2;
using engine::Vec3;
namespace Mathf = engine::Mathf;

// The pan area is a square whose half-width is 4/9 of the scene's x extent.
constexpr float kPanDivisor = 2.25f;
}  // namespace

// Both limits come from the x extent alone: a level 9 units wide gives 9 / 2.25 = 4 units each way
// on x and z. The clouds must be detached before the renderers under `target` are gathered.
// Without a target or renderers the limits are zero, which pins the pivot to its centre.
Vec2 CameraMotionControls::PanLimitsFromScene() {
  // Clouds drift over the whole level: they never widen the pan area.
  if (engine::GameObject* clouds = engine::GameObject::Find("Clouds")) clouds->transform().SetParent(nullptr, true);
  engine::GameObject* root = target.get();
  if (!root) return {};
  const std::vector<engine::Renderer*> renderers = root->GetComponentsInChildren<engine::Renderer>();
  if (renderers.empty()) return {};
  engine::Bounds box = renderers.front()->bounds();
  for (size_t i = 1; i < renderers.size(); ++i) box.Encapsulate(renderers[i]->bounds());
  const float half = box.size().x / kPanDivisor;
  return {half, half};
}

void CameraMotionControls::InitCameraControls() {
  // Measured while `target` is still the designers' object; InitCamTarget later points it at a new
  // pivot.
  ClampPanMovement = PanLimitsFromScene();
  clampPanMovementDefault = ClampPanMovement;
  if (GameHandler* gh = GameHandler::instance.get()) senstivity = gh->mobileSenstivity;
  if (engine::Camera* cam = camera.get()) {
    cameraFieldOfView = cam->fieldOfView;
    cameraOrthographicSize = cam->orthographicSize;
  }
  startRotation = transform().eulerAngles();
  // PlaceCamera multiplies this axis by rotationSpeed, hence the division: a yaw of 30 degrees at
  // speed 0.1 is stored as 300. Speed 0 would divide by zero, and the yaw is then 0 whatever is
  // stored.
  xRotationAxis = rotationSpeed != 0 ? startRotation.y / rotationSpeed : 0;
  yRotationAxis = startRotation.x;
  PlaceCamera();  // still around the designers' own target object
  InitCamTarget();
}

void CameraMotionControls::InitCamTarget() {
  engine::GameObject& pivot = engine::CurrentWorld().CreateObject("Cam target");
  if (engine::GameObject* designed = target.get()) pivot.transform().SetParent(&designed->transform(), true);
  target = &pivot;
  lerptagetpos = pivot.transform().position();
}

void CameraMotionControls::ShowHint_ZoomOut() { StartCoroutine(ZoomOutRoutine()); }

engine::Routine CameraMotionControls::ZoomOutRoutine() {
  canControl = false;
  float t = 0;
  const float s0 = camera ? camera->orthographicSize : cameraOrthographicSize;
  const Vec3 p0 = target ? target->transform().position() : Vec3{};
  const float largest = cameraZoomRangeOrtho.y;
  // Moving the zoom target along keeps the view from easing back to the old size when control
  // returns.
  cameraOrthographicSize = largest;
  while (t < 1) {
    t += engine::Time::deltaTime();
    if (engine::Camera* cam = camera.get()) cam->orthographicSize = Mathf::Lerp(s0, largest, t);
    // The last step can carry t past 1, say to 1.01; the clamp stops the pivot at the origin.
    if (engine::GameObject* pivot = target.get())
      pivot->transform().SetPosition(Vec3::Lerp(p0, Vec3{}, Mathf::Clamp01(t)));
    co_await engine::EndOfFrame();
  }
}

}  // namespace game
