/*
 * Decides which touches are taps, looks for a findable object under them and counts them to catch
 * rapid tapping. Update tracks one finger from Began to Ended and passes a tap to
 * SphereCase_Touch, which casts into the scene and then calls CheckContinuousClick whether or not
 * something was found. Too many taps within a second bring up the red background and clear
 * canTouch; taps still count in that state, but find nothing until the background's FadeInOut sets
 * the flag again.
 */
#include "game/camera/touch_handler.h"

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/camera/continuous_touch_handler.h"
#include "game/core/game_handler.h"
#include "game/hidden/objects_hidden.h"

namespace game {

void TouchHandler::Reflect(engine::Reflector<TouchHandler>& r) {
  r.Field("canTouch", &TouchHandler::canTouch)
      .Field("redBG", &TouchHandler::redBG)
      .Action("CheckContinuousClick", &TouchHandler::CheckContinuousClick);
}

void TouchHandler::Update() {
  clickChecktimer += engine::Time::deltaTime();
  // A second finger, or a frame outside play, disqualifies the touch as a tap.
  if (GameHandler::gameState != GameState::GameStart || engine::Input::touchCount() != 1) {
    isMove = true;
    return;
  }
  const engine::Touch& touch = engine::Input::GetTouch(0);
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      pastPos = touch.position;
      // A touch whose Began was not seen here keeps isMove true, so its end is no tap.
      isMove = false;
      break;
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary:
      break;
    case engine::TouchPhase::Ended: {
      // Just the start and end are compared: on 1080 × 1920 the finger may end up to 21.6 pixels
      // off in x and 28.8 in y.
      const float dx = std::abs(touch.position.x - pastPos.x);
      const float dy = std::abs(touch.position.y - pastPos.y);
      const bool drag = dx > 0.02f * static_cast<float>(engine::Screen::width()) ||
                        dy > 0.015f * static_cast<float>(engine::Screen::height());
      if (!drag && !isMove) SphereCase_Touch(touch.position);
      isMove = false;
      break;
    }
    case engine::TouchPhase::Canceled:
      isMove = false;
      break;
  }
}

void TouchHandler::SphereCase_Touch(engine::Vec2 screenPosition) {
  if (engine::Camera* cam = engine::Camera::main()) {
    const engine::Ray ray = cam->ScreenPointToRay({screenPosition.x, screenPosition.y, 0});
    // Hits come in the order the cast reports them: the first findable one
    // counts, whatever scenery lies in front of it.
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(ray, kTapRadius, engine::Physics::kInfinity, engine::kDefaultRaycastLayers)) {
      if (!hit.collider) continue;
      Objects_Hidden* findable = hit.collider->gameObject().GetComponent<Objects_Hidden>();
      if (!findable) continue;
      if (canTouch) findable->ObjectFoundAt(screenPosition);
      // The first findable object ends the search even during the cool-down.
      break;
    }
  } else {
    engine::Debug::Log("Main camera is Null");
  }
  // A tap that finds nothing is no miss of its own; it only counts.
  CheckContinuousClick();
}

engine::Vec3 TouchHandler::PointerPosition() const {
  if (engine::Input::touchCount() > 0) {
    const engine::Vec2 p = engine::Input::GetTouch(0).position;
    return {p.x, p.y, 0};
  }
  return engine::Input::mousePosition();
}

void TouchHandler::CheckContinuousClick() {
  // Times are pushed in rising order, so old taps can be dropped from the front: at 6.1 a tap from
  // 5.0 goes, one from 5.3 stays. The list is not emptied after a penalty, so the next quick tap
  // can earn another.
  clickTimeList.push_back(clickChecktimer);
  if (static_cast<int>(clickTimeList.size()) < kRapidTaps) return;
  while (!clickTimeList.empty() && clickTimeList.front() < clickChecktimer - 1.0f) clickTimeList.pop_front();
  if (static_cast<int>(clickTimeList.size()) < kRapidTaps) return;

  if (!redBG) {
    engine::GameObject* templ = engine::LoadTemplate("RedBg");
    GameHandler* gh = GameHandler::instance.get();
    if (templ && gh) {
      engine::GameObject& clone = engine::Instantiate(*templ, &gh->transform());
      redBG = clone.GetComponent<ContinuousTouchHandler>();
    }
    if (!redBG) {
      // Without the red background nothing could lift the cool-down again,
      // so the penalty is not applied at all.
      engine::Debug::Log("RedBg is missing: no rapid-tap penalty");
      return;
    }
  }
  ContinuousTouchHandler& red = *redBG;
  // The fade starts only from the inactive state, so a new clone has to come out inactive to get
  // one. While the red still shows, EnableRedCross alone prolongs it.
  if (!red.gameObject().activeSelf()) {
    red.gameObject().SetActive(true);
    red.StartCoroutine(red.FadeInOut());
  }
  red.EnableRedCross(PointerPosition());
  canTouch = false;
  engine::Debug::Log("Rapid taps: " + std::to_string(static_cast<int>(kPenaltySeconds)) +
                     " seconds off the clock, finds cool down until the red fades");
}

}  // namespace game

KNK_REFLECTED(game::TouchHandler)
