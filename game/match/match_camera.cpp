/*
 * Turns the primary pointer into one drag at a time. Update reads the pointer once a frame: a
 * press casts the pick ray and starts a drag on the DragRigidbody it hits, the frames after it
 * feed that object the pointer position, and a release ends the drag. objectSelected carries the
 * grabbed object between those steps and is emptied at each press and release. The spring and the
 * attachment point belong to DragRigidbody, so this code only passes on positions and bounds.
 */
#include "game/match/match_camera.h"

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/core/game_handler.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_objects.h"

namespace game {

namespace {

// The primary pointer this frame: the first finger, else the left button.
struct Pointer {
  bool pressed = false;
  bool released = false;
  engine::Vec3 position;
};

// While there is a touch the mouse is not read. A canceled touch counts as a release, so a gesture
// the system interrupts still lets the object go.
Pointer PrimaryPointer() {
  Pointer p;
  if (engine::Input::touchCount() > 0) {
    const engine::Touch& t = engine::Input::GetTouch(0);
    p.pressed = t.phase == engine::TouchPhase::Began;
    p.released = t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
    p.position = {t.position.x, t.position.y, 0};
    return p;
  }
  p.pressed = engine::Input::GetMouseButtonDown(0);
  p.released = engine::Input::GetMouseButtonUp(0);
  p.position = engine::Input::mousePosition();
  return p;
}

const char* LevelTypeName(LevelType type) {
  switch (type) {
    case LevelType::GenericLevel: return "GenericLevel";
    case LevelType::BombLevel: return "BombLevel";
    case LevelType::MatchObjects: return "MatchObjects";
    case LevelType::SortObjects: return "SortObjects";
  }
  return "";
}

}  // namespace

void MatchCamera::Reflect(engine::Reflector<MatchCamera>& r) {
  r.Field("matchObjects", &MatchCamera::matchObjects)
      .Field("layerMask", &MatchCamera::layerMask)
      .Field("pickUpSound", &MatchCamera::pickUpSound)
      .Field("dropSound", &MatchCamera::dropSound)
      .Field("attachedSound", &MatchCamera::attachedSound)
      .Field("isCamActive", &MatchCamera::isCamActive)
      .Field("gameMode", &MatchCamera::gameMode)
      .Field("holdBounds", &MatchCamera::holdBounds)
      .Action("InitCamera", &MatchCamera::InitCamera)
      .Action("CanControl", &MatchCamera::CanControl);
}

void MatchCamera::Start() { InitCamera(); }

void MatchCamera::InitCamera() {
  // Without a GameHandler the gameMode already set on the component stays. ReleaseObject compares
  // this text with "MatchObjects" to decide whether the zone is told.
  if (GameHandler* gh = GameHandler::instance.get()) gameMode = LevelTypeName(gh->levelType);
}

void MatchCamera::Update() {
  if (!isCamActive) return;
  const Pointer pointer = PrimaryPointer();
  if (pointer.pressed) {
    // Emptied before the ray is cast, so a press that hits nothing leaves nothing for the
    // following frames to drag.
    objectSelected = nullptr;
    DetectObject(pointer.position);
    canDrag = true;
  } else if (pointer.released) {
    ReleaseObject();
    canDrag = false;
  } else if (canDrag && objectSelected) {
    DragObject(pointer.position);
  }
}

void MatchCamera::DetectObject(engine::Vec3 screenPosition) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(screenPosition), kPickDistance, layerMask, hit)) return;
  if (!hit.collider) return;
  // Looked up on the object that owns the hit collider, not on its parents or its body.
  DragRigidbody* drag = hit.collider->gameObject().GetComponent<DragRigidbody>();
  if (!drag) return;
  objectSelected = drag;
  drag->holdBounds = holdBounds;
  drag->HandleInputBegin(hit);
  if (engine::AudioSource* sound = pickUpSound.get()) sound->Play();
}

void MatchCamera::DragObject(engine::Vec3 screenPosition) {
  if (DragRigidbody* drag = objectSelected.get()) drag->HandleInput(screenPosition);
}

void MatchCamera::ReleaseObject() {
  DragRigidbody* drag = objectSelected.get();
  if (!drag) return;
  // The joint lets go before the zone hears of it, so that no spring pulls against the glide if
  // the zone settles the object back into its slot.
  drag->HandleInputEnd();
  if (gameMode == "MatchObjects") {
    if (MatchObjects* zone = matchObjects.get()) zone->CheckIfObjectHasLeft(drag->transform());
  }
  objectSelected = nullptr;
}

}  // namespace game

KNK_REFLECTED(game::MatchCamera)
