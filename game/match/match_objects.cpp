/*
 * Collects draggable objects that enter the trigger, pairs them by name and plays the merge.
 * OnTriggerEnter keeps the first object in objectsCollected and hands the second to
 * IsObjectMatched, which either throws it back or goes on to ObjectMatched, where the pair is
 * counted, the level handler is asked whether the level is won and MatchedRoutine starts.
 * canMatchObjects is the lock: it closes in ObjectMatched and opens again in InitForNextObjects,
 * once the list is empty. Beside this, CheckForMatchedObjects watches each physics step for a
 * waiting object that has been carried away.
 */
#include "game/match/match_objects.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/canvas_manager.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_objects_handler.h"

namespace game {

namespace {

using engine::Vec3;

// The animators' identifier of a trigger name (FNV-1a).
int TriggerCode(std::string_view name) {
  uint32_t h = 2166136261u;
  // The cast to uint8_t keeps a byte above 127 from being sign-extended into the upper bits where
  // char is signed. The unsigned product wraps, as the hash requires.
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int>(h);
}

DragRigidbody* DragOf(engine::Collider& collider) {
  // The body comes first, so a collider on a child of a compound object leads to the object that
  // is dragged. The collider's own object is tried when there is no body or the body has no
  // DragRigidbody.
  if (engine::Rigidbody* body = collider.attachedRigidbody())
    if (auto* drag = body->gameObject().GetComponent<DragRigidbody>()) return drag;
  return collider.gameObject().GetComponent<DragRigidbody>();
}

Vec3 PositionOf(const engine::ObjectRef& object, Vec3 fallback) {
  return object ? object->transform().position() : fallback;
}

// Normalised quaternion interpolation, the short way round.
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float t) {
  t = engine::Mathf::Clamp01(t);
  // A quaternion and its negative are the same rotation. With a negative dot product the blend
  // would take the longer arc, so one end is flipped.
  if (engine::Quat::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return engine::Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

engine::Quat LookAlong(Vec3 direction) {
  // A direction shorter than 0.00001 units gives no usable heading, so the identity rotation
  // stands in for it. This is the case when a look point is not set and falls back to the slot
  // itself.
  return direction.sqrMagnitude() > 1e-10f ? engine::Quat::LookRotation(direction, Vec3::up()) : engine::Quat{};
}

void Play(const engine::Ref<engine::AudioSource>& sound) {
  if (engine::AudioSource* s = sound.get()) s->Play();
}

}  // namespace

void MatchObjects::Reflect(engine::Reflector<MatchObjects>& r) {
  r.Field("matchedEffect", &MatchObjects::matchedEffect)
      .Field("matchedEffect1", &MatchObjects::matchedEffect1)
      .Field("misMatchEffect", &MatchObjects::misMatchEffect)
      .Field("object1Pos", &MatchObjects::object1Pos)
      .Field("object2Pos", &MatchObjects::object2Pos)
      .Field("mergePos", &MatchObjects::mergePos)
      .Field("lookAtPos1", &MatchObjects::lookAtPos1)
      .Field("lookAtPos2", &MatchObjects::lookAtPos2)
      .Field("matchObjectsHandler", &MatchObjects::matchObjectsHandler)
      .Field("doorAnimator", &MatchObjects::doorAnimator)
      .Field("objectsToMatch", &MatchObjects::objectsToMatch)
      .Field("ref_Distance_", &MatchObjects::ref_Distance_)
      .Action("ObjectMatched", &MatchObjects::ObjectMatched)
      .Action("UpdateUI", &MatchObjects::UpdateUI)
      .Action("InitForNextObjects", &MatchObjects::InitForNextObjects)
      .Action("EnableColliderTest", &MatchObjects::EnableColliderTest);
}

void MatchObjects::Awake() { openCloseAnimCode = TriggerCode("DoorAnim"); }

void MatchObjects::Start() { StartCoroutine(CheckForMatchedObjects()); }

void MatchObjects::OnTriggerEnter(engine::Collider& other) {
  DragRigidbody* drag = DragOf(other);
  if (!drag) return;
  engine::Debug::Log(fmt::format("{} canMatch: {} state: {}", gameObject().name(), canMatchObjects,
                                 static_cast<int>(drag->objectState)));
  // Tested before anything is collected, so an object that arrives during the merge or after the
  // win never joins the list.
  if (!canMatchObjects || isLevelCompleted) {
    ThrowBack(*drag, kClosedThrow);
    return;
  }
  if (drag->objectState == DragRigidbody::objectStates::Is_Placed) return;  // the waiting object moving inside
  if (!objectsCollected.empty()) {
    IsObjectMatched(*drag);
    return;
  }
  engine::Debug::Log("First Object  : " + drag->gameObject().name());
  // Marked before the glide starts: if another collider of the same object enters later, the check
  // above stops it, and the object is not compared with itself.
  drag->objectState = DragRigidbody::objectStates::Is_Placed;
  SettleInFirstSlot(*drag);
  objectsCollected.emplace_back(drag);
}

// Contacts arrive here while the zone's collider is solid, which it may be until StartGamePlay
// turns it into a trigger. The kick replaces the object's velocity with a force of (0, 2, 1) * 125
// = (0, 250, 125).
void MatchObjects::OnCollisionEnter(const engine::Collision& collision) {
  engine::GameObject* other = collision.rigidbody ? &collision.rigidbody->gameObject() : collision.gameObject;
  if (!other) return;
  if (DragRigidbody* drag = other->GetComponent<DragRigidbody>()) drag->AddForce(kMismatchThrow, true, kKickForce);
}

void MatchObjects::IsObjectMatched(DragRigidbody& dragRB) {
  engine::Debug::Log("Second Object  : " + dragRB.gameObject().name());
  DragRigidbody* first = objectsCollected.empty() ? nullptr : objectsCollected.front().get();
  // The whole name must be equal. MatchObjectsHandler gives each twin the name of its kind for
  // this comparison.
  if (first && first->gameObject().name() == dragRB.gameObject().name()) {
    dragRB.objectState = DragRigidbody::objectStates::Is_Placed;
    objectsCollected.emplace_back(&dragRB);
    // Both objects stop colliding before they glide, so they neither push the other props nor
    // enter the trigger again.
    for (const auto& collected : objectsCollected)
      if (collected)
        for (engine::Collider* c : collected->gameObject().GetComponents<engine::Collider>()) c->SetEnabled(false);
    ObjectMatched();
    return;
  }
  ThrowBack(dragRB, kMismatchThrow);
}

void MatchObjects::ThrowBack(DragRigidbody& drag, Vec3 direction) {
  // The drag ends first, or the spring would pull the object back toward the finger against the
  // throw. MatchCamera may still hold the object as selected, but HandleInput does nothing once
  // the attachment point is gone. A mismatch is pushed with (0, 300, 150), an arrival at a closed
  // zone with (0, 150, 150).
  drag.HandleInputEnd();
  drag.AddForce(direction, true, kMismatchForce);
  Play(misMatchEffect);
}

void MatchObjects::ObjectMatched() {
  if (!canMatchObjects) return;
  // Closed before the routine starts, so no third object is accepted while the pair is animating.
  canMatchObjects = false;
  objectsMatched += 1;
  UpdateUI();
  // Read while the pair is still in the list; the handler uses the name to strike the kind off its
  // own list.
  const std::string name =
      !objectsCollected.empty() && objectsCollected.front() ? objectsCollected.front()->gameObject().name() : "";
  if (MatchObjectsHandler* handler = matchObjectsHandler.get())
    isLevelCompleted = handler->IsLevelComplete(name, objectsMatched == objectsToMatch);
  else
    engine::Debug::Log("MatchObjectsHandler is Null");
  StartCoroutine(MatchedRoutine());
}

void MatchObjects::UpdateUI() {
  CanvasManager* cm = CanvasManager::instance.get();
  if (!cm || !cm->objectMatchTarget_Text) return;
  cm->objectMatchTarget_Text->text =
      fmt::format("{:02}/{:02}", static_cast<int>(objectsMatched), static_cast<int>(objectsToMatch));
}

void MatchObjects::SettleInFirstSlot(DragRigidbody& drag) {
  const Vec3 slot = PositionOf(object1Pos, transform().position());
  // The last argument is a direction, not a point: the look point minus the slot. An unset slot
  // falls back to the zone's own position.
  StartCoroutine(ObjectEntered(&drag.gameObject(), slot, PositionOf(lookAtPos1, slot) - slot));
}

void MatchObjects::CheckIfObjectHasLeft(engine::Transform& obj) {
  // The loop runs over a copy, so a change to objectsCollected while an object is being settled
  // cannot invalidate it. An object that is not in the list is left to the physics.
  for (const auto& collected : std::vector(objectsCollected)) {
    DragRigidbody* drag = collected.get();
    if (!drag || &drag->transform() != &obj || !drag->rigidbody) continue;  // a matched pair is not moved
    SettleInFirstSlot(*drag);
  }
}

engine::Routine MatchObjects::CheckForMatchedObjects() {
  for (;;) {
    co_await engine::NextFixedStep();
    if (objectsCollected.size() != 1 || !canMatchObjects) continue;
    DragRigidbody* drag = objectsCollected.front().get();
    if (!drag || drag->objectState != DragRigidbody::objectStates::Is_Placed) continue;
    // Still gliding into its slot, or resting there, frozen: only a finger
    // that picks it up again (which frees it) can carry it away. Let go while
    // frozen, it would lie in the slot without counting, and its twin would
    // settle on top of it.
    const engine::Rigidbody* body = drag->rigidbody.get();
    if (body && body->constraints() == engine::RigidbodyConstraints::FreezeAll) continue;
    // Only the distance along z counts, and a distance equal to the limit still keeps the object.
    // With a limit of 1 and the zone at z = 2, an object at 2.8 stays and one at 3.4 is released.
    if (std::abs(drag->transform().position().z - transform().position().z) <= ref_Distance_.x) continue;
    // Without this reset the object would be ignored as already placed when it next enters the
    // zone.
    drag->objectState = DragRigidbody::objectStates::Not_Placed;
    engine::Debug::Log("Remove Object  : " + drag->gameObject().name());
    objectsCollected.clear();
  }
}

engine::Routine MatchObjects::ObjectEntered(engine::ObjectRef obj, Vec3 endPos, Vec3 lookatPos) {
  if (!obj) co_return;
  if (auto* body = obj->GetComponent<engine::Rigidbody>()) {
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
    // FreezeAll also serves as a mark: CheckForMatchedObjects leaves the object alone while it is
    // set, and a new grab clears it.
    body->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  const Vec3 from = obj->transform().position();
  const engine::Quat fromRotation = obj->transform().rotation();
  const engine::Quat toRotation = LookAlong(lookatPos);
  // t rises by 3 a second, so the glide takes about a third of a second. At 50 frames a second
  // each step is 0.06 and the 17th brings t to 1.02, which Nlerp clamps to 1.
  for (float t = 0; t < 1;) {
    t += 3 * engine::Time::deltaTime();
    // The object may have been destroyed during the wait for the last frame's end, so the
    // reference is tested before each use.
    if (!obj) co_return;
    obj->transform().SetPositionAndRotation(Vec3::Lerp(from, endPos, t), Nlerp(fromRotation, toRotation, t));
    co_await engine::EndOfFrame();
  }
}

engine::Routine MatchObjects::MatchedRoutine() {
  std::vector<engine::ObjectRef> pair;
  for (const auto& collected : objectsCollected)
    if (collected) pair.emplace_back(&collected->gameObject());
  // The pair leaves the physics.
  for (const engine::ObjectRef& o : pair)
    if (auto* body = o->GetComponent<engine::Rigidbody>()) {
      // Destroy takes effect later, so the body is disabled to stop acting at once. When it is
      // gone, the object's rigidbody reference is empty, and grabs, forces and settling pass it
      // by.
      body->SetEnabled(false);
      engine::Destroy(*body);
    }
  auto alive = [&pair] { return std::all_of(pair.begin(), pair.end(), [](const engine::ObjectRef& o) { return o; }); };

  // Phase A: the second object into its slot, turned toward its look point.
  if (pair.size() == 2) {
    // This plain reference is held across the waits, so alive() must be called after each one
    // before it is used.
    engine::GameObject& second = *pair[1];
    const Vec3 from = second.transform().position();
    const engine::Quat fromRotation = second.transform().rotation();
    for (float t = 0; t < 1;) {
      t += 3 * engine::Time::deltaTime();
      if (!alive()) co_return;
      // Read anew each frame, so a marker that moves is followed. Without a marker the object
      // stays where it was and only turns.
      const Vec3 slot = PositionOf(object2Pos, from);
      const engine::Quat toRotation = LookAlong(PositionOf(lookAtPos2, slot) - slot);
      second.transform().SetPositionAndRotation(Vec3::Lerp(from, slot, t), Nlerp(fromRotation, toRotation, t));
      co_await engine::EndOfFrame();
    }
  }
  // Phase B: both to the meeting point; the merge sounds near its end.
  {
    std::vector<Vec3> from;
    for (const engine::ObjectRef& o : pair) from.push_back(o->transform().position());
    bool sounded = false;
    for (float t = 0; t < 1;) {
      t += 4 * engine::Time::deltaTime();
      if (!alive()) co_return;
      const Vec3 meet = PositionOf(mergePos, transform().position());
      for (size_t i = 0; i < pair.size(); ++i) pair[i]->transform().SetPosition(Vec3::Lerp(from[i], meet, t));
      // t rises by 4 a second. At 50 frames a second it goes from 0.72 to 0.80 on the tenth frame,
      // which starts the sounds; the flag keeps later frames from starting them again.
      if (t > 0.75f && !sounded) {
        sounded = true;
        Play(matchedEffect);
        Play(matchedEffect1);
      }
      co_await engine::EndOfFrame();
    }
  }
  // Phase C: the doors close over the pair as it shrinks into the zone.
  {
    // Start values are taken again because the last phase has moved the pair.
    std::vector<Vec3> from, scale;
    for (const engine::ObjectRef& o : pair) {
      from.push_back(o->transform().position());
      scale.push_back(o->transform().localScale());
    }
    for (const auto& door : doorAnimator)
      if (door) door->SetTrigger("DoorAnim");
    for (float t = 0; t < 1;) {
      t += 3 * engine::Time::deltaTime();
      if (!alive()) co_return;
      for (size_t i = 0; i < pair.size(); ++i) {
        pair[i]->transform().SetPosition(Vec3::Lerp(from[i], transform().position(), t));
        pair[i]->transform().SetLocalScale(Vec3::Lerp(scale[i], Vec3{}, t));
      }
      co_await engine::EndOfFrame();
    }
  }
  InitForNextObjects();
}

void MatchObjects::InitForNextObjects() {
  // The list is emptied before the zone opens, so the next arrival counts as a first object.
  // Matched objects are switched off, not destroyed. After the winning pair isLevelCompleted still
  // keeps the zone closed, whatever canMatchObjects says.
  while (!objectsCollected.empty()) {
    if (DragRigidbody* drag = objectsCollected.front().get()) drag->gameObject().SetActive(false);
    objectsCollected.erase(objectsCollected.begin());
  }
  canMatchObjects = true;
}

void MatchObjects::EnableColliderTest() {
  if (auto* c = gameObject().GetComponent<engine::Collider>()) c->SetEnabled(true);
}

}  // namespace game

KNK_REFLECTED(game::MatchObjects)
