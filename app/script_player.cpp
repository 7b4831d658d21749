/*
 * Turns timed script steps into touches, keys and direct calls on a running engine. Before each
 * frame it queues the releases left from the frame before, moves the drags in progress, then runs
 * the steps now due. A press and its release therefore fall in different frames. Steps that name
 * an object look it up when they run, and one that cannot be carried out is logged and passed over
 * without stopping the script.
 */
#include "app/script_player.h"

#include <algorithm>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "services/services.h"

namespace app {

engine::InputEvent TouchEvent(int id, engine::TouchPhase phase, engine::Vec2 at) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.position = at;
  return e;
}

namespace {

// A found object turns to a ghost with its colliders off; a match prop keeps
// its hull on and only its tap box off. Objects without colliders count.
bool Tappable(const engine::GameObject& object) {
  const auto colliders = object.GetComponents<engine::Collider>();
  if (colliders.empty()) return true;
  for (const engine::Collider* c : colliders)
    if (c->enabled()) return true;
  return false;
}

}  // namespace

void ScriptPlayer::BeforeFrame(engine::Engine& engine, double now) {
  // Queued and cleared first, because the calls below add new releases that must wait for the next
  // frame. A tap run in the frame at 1.00 with a step of 0.02 is let go in the frame at 1.02.
  for (const auto& e : nextFrame_) engine.input().Queue(e);
  nextFrame_.clear();
  // Must precede the steps: a drag that starts in this frame would otherwise get its first move
  // together with its touch-down.
  MoveDrags(engine, now);
  while (next_ < script_.steps.size() && script_.steps[next_].at <= now + 1e-9) RunStep(engine, script_.steps[next_++], now);
}

engine::GameObject* ScriptPlayer::TapTarget(engine::Engine& engine, const std::string& nameOrPath) {
  for (engine::GameObject* object : engine.world().FindAll(nameOrPath))
    if (Tappable(*object)) return object;
  return nullptr;
}

// `out` is written only on success. The centre of the drawn bounds is preferred because an
// object's position may lie away from what is seen.
bool ScriptPlayer::TapPoint(engine::Engine& engine, const engine::GameObject& object, engine::Vec2& out) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  engine::Vec3 world = object.transform().position();
  if (const auto* renderer = object.GetComponent<engine::Renderer>()) world = renderer->bounds().center;
  const engine::Vec3 screen = cam->WorldToScreenPoint(world);
  const auto& platform = engine.platform();
  // z <= 0 means the point is not in front of the camera. The far edges are excluded: on a width
  // of 1080, x = 1079.5 passes and 1080 does not.
  if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x >= static_cast<float>(platform.screenWidth) ||
      screen.y >= static_cast<float>(platform.screenHeight))
    return false;
  out = {screen.x, screen.y};
  return true;
}

void ScriptPlayer::Tap(engine::Engine& engine, const ScriptTap& tap) {
  engine::GameObject* object = TapTarget(engine, tap.object);
  if (!object) {
    engine::Debug::LogError("Script: no active object at \"" + tap.object + "\" that can be tapped");
    return;
  }
  engine::Vec2 at;
  if (!TapPoint(engine, *object, at)) {
    engine::Debug::LogError("Script: \"" + tap.object + "\" is not on the screen");
    return;
  }
  engine.input().Queue(TouchEvent(tap.finger, engine::TouchPhase::Began, at));
  // The release uses the point found now, so an object that moves in between does not shift it.
  nextFrame_.push_back(TouchEvent(tap.finger, engine::TouchPhase::Ended, at));
}

bool ScriptPlayer::AimObjectDrag(engine::Engine& engine, ScriptDrag& drag) {
  // Of several matches, the first that can be tapped and is not held frozen
  // in place (as an object resting in a slot is).
  engine::GameObject* object = nullptr;
  for (engine::GameObject* candidate : engine.world().FindAll(drag.object)) {
    if (!Tappable(*candidate)) continue;
    const auto* body = candidate->GetComponent<engine::Rigidbody>();
    // An object without a Rigidbody is not held and stays a candidate.
    if (body && body->constraints() == engine::RigidbodyConstraints::FreezeAll) continue;
    object = candidate;
    break;
  }
  if (!object) {
    engine::Debug::LogError("Script: no active object at \"" + drag.object + "\" that can be dragged");
    return false;
  }
  // Only the first finger is aimed, so the drag must have at least one. RunStep passes its own
  // copy, which leaves the script's step unchanged.
  if (!TapPoint(engine, *object, drag.fingers[0].from)) {
    engine::Debug::LogError("Script: \"" + drag.object + "\" is not on the screen");
    return false;
  }
  // Without a target object, the end point written in the script stands.
  if (drag.toObject.empty()) return true;
  // The target is not tested with Tappable, since it is only a place to let go and may have its
  // colliders off.
  engine::GameObject* target = engine.world().Find(drag.toObject);
  if (!target) {
    engine::Debug::LogError("Script: no active object at \"" + drag.toObject + "\" to drag to");
    return false;
  }
  if (!TapPoint(engine, *target, drag.fingers[0].to)) {
    engine::Debug::LogError("Script: \"" + drag.toObject + "\" is not on the screen");
    return false;
  }
  return true;
}

void ScriptPlayer::MoveDrags(engine::Engine& engine, double now) {
  for (auto it = drags_.begin(); it != drags_.end();) {
    // Share of the way covered, held to 0..1. A drag begun at 2.0 that lasts 0.5 has t = 0.5 at
    // 2.25, so a finger going from x = 100 to 300 is at 200. A duration of zero counts as arrived
    // and avoids the division.
    const double t = it->drag.seconds > 0 ? std::clamp((now - it->start) / it->drag.seconds, 0.0, 1.0) : 1.0;
    for (const ScriptDrag::Finger& f : it->drag.fingers) {
      const engine::Vec2 at = f.from + (f.to - f.from) * static_cast<float>(t);
      engine.input().Queue(TouchEvent(f.id, engine::TouchPhase::Moved, at));
    }
    // After arriving, the finger keeps sending moves at its end point until the hold is over: with
    // 0.5 seconds of travel and 0.2 of hold, from 2.0 to 2.7. The 1e-9 absorbs rounding in summed
    // frame times.
    if (t >= 1.0 && now - it->start >= it->drag.seconds + it->drag.hold - 1e-9) {
      for (const ScriptDrag::Finger& f : it->drag.fingers)
        nextFrame_.push_back(TouchEvent(f.id, engine::TouchPhase::Ended, f.to));
      // erase returns the next element, so the iterator moves forward only in the other branch.
      it = drags_.erase(it);
    } else {
      ++it;
    }
  }
}

void ScriptPlayer::RunStep(engine::Engine& engine, const ScriptStep& step, double now) {
  switch (step.kind) {
    case ScriptStep::Kind::Input: engine.input().Queue(step.input); break;
    case ScriptStep::Kind::KeyTap: {
      engine.input().Queue(step.input);
      // The release is the same event with `down` cleared, so it names the same key.
      engine::InputEvent up = step.input;
      up.down = false;
      nextFrame_.push_back(up);
      break;
    }
    case ScriptStep::Kind::Log: engine::Debug::Log(step.text); break;
    case ScriptStep::Kind::Ads: services::Of(engine).ads().ChangeBehaviour(step.ads); break;
    case ScriptStep::Kind::Press: {
      engine::GameObject* object = engine.world().Find(step.text);
      if (!object) {
        engine::Debug::LogError("Script: no active object at \"" + step.text + "\" to press");
      } else if (!engine.pressButton || !engine.pressButton(*object)) {
        engine::Debug::LogError("Script: \"" + step.text + "\" is not a button that can be pressed");
      }
      break;
    }
    case ScriptStep::Kind::Action: {
      const ScriptAction& a = step.action;
      engine::GameObject* object = engine.world().Find(a.object);
      if (!object) {
        engine::Debug::LogError("Script: no active object at \"" + a.object + "\"");
        break;
      }
      // The matches are gathered before any is called, so the walk over the components has ended
      // when an action runs. An empty component name matches each component that has the action.
      std::vector<engine::Component*> targets;
      for (const auto& c : object->components())
        if ((a.component.empty() || c->type().name() == a.component) && c->type().FindAction(a.name))
          targets.push_back(c.get());
      for (engine::Component* c : targets) engine.world().CallAction(*c, a.name, a.arg);  // logs its own failures
      if (targets.empty())
        engine::Debug::LogError("Script: \"" + a.object + "\" has no " +
                                (a.component.empty() ? std::string("component") : a.component) +
                                " with the action \"" + a.name + "\"");
      break;
    }
    case ScriptStep::Kind::Tap: Tap(engine, step.tap); break;
    case ScriptStep::Kind::Drag: {
      // A copy, because aiming fills in the end points. If aiming fails, no finger has touched
      // down yet and nothing needs releasing.
      ScriptDrag drag = step.drag;
      if (!drag.object.empty() && !AimObjectDrag(engine, drag)) break;
      // The fingers land now and move from the next frame on.
      for (const ScriptDrag::Finger& f : drag.fingers)
        engine.input().Queue(TouchEvent(f.id, engine::TouchPhase::Began, f.from));
      // Stores the time of the frame that ran the step, not the step's own `at`, so a step run
      // late still gets its full duration.
      drags_.push_back({drag, now});
      break;
    }
  }
}

}  // namespace app
