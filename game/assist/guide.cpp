/*
 * Runs the one-object tutorial as a pair of steps around a class-wide "object found" event.
 * InitGuide must come first, because it supplies the level whose object list the other methods
 * use. ActivateGuideHand then restricts the colliders, subscribes to the event and shows the hand;
 * FoundObject undoes the restriction, records the tutorial as done and releases the clock and the
 * camera.
 */
#include "game/assist/guide.h"

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/outline.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_motion_controls.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/hidden/timer.h"

namespace game {

void Guide::Reflect(engine::Reflector<Guide>& r) {
  r.Field("handGuide", &Guide::handGuide)
      .Field("guideStates", &Guide::guideStates)
      .Action("ActivateGuideHand", &Guide::ActivateGuideHand)
      .Action("TurnOffAllColiders", &Guide::TurnOffAllColiders);
}

void RegisterGuideTypes() { engine::Types().Register<Guide>(); }

void Guide::InitGuide(Level_Handler* level_Handler_) {
  guideStates = GuideStates::none;
  cam = engine::Camera::main();
  level_Handler = level_Handler_;
  isGuideInitialized = true;
}

void Guide::TurnOffAllColiders(bool enabled) {
  Level_Handler* level = level_Handler.get();
  if (!level) return;
  for (const auto& object : level->objs_Hidden)
    if (object && object->collider) object->collider->SetEnabled(enabled);
}

void Guide::ActivateGuideHand() {
  Level_Handler* level = level_Handler.get();
  // Checked before anything is changed, so a level with no usable first object keeps its colliders
  // as they were.
  if (!level || level->objs_Hidden.empty() || !level->objs_Hidden.front()) {
    engine::Debug::Log("Guide has no object to show");
    return;
  }
  Objects_Hidden& first = *level->objs_Hidden.front();
  TurnOffAllColiders(false);
  // The first object is in the list too and was just switched off with the rest, so this has to
  // follow that call.
  if (first.collider) first.collider->SetEnabled(true);
  // Drops the subscription of an earlier activation; otherwise its id would be overwritten below
  // and that handler could no longer be removed.
  Unsubscribe();
  // The handler holds a bare `this`, which is why OnDisable and OnDestroy both unsubscribe.
  subscription_ = Objects_Hidden::OnObjectFound.Add([this](Objects_Hidden& found) { FoundObject(found); });
  engine::Camera* camera = cam ? cam.get() : engine::Camera::main();
  const engine::Vec3 screen = camera ? camera->WorldToScreenPoint(first.transform().position()) : engine::Vec3{};
  ActiveHandGuide(true, screen);
  auto* outline = first.gameObject().AddComponent<engine::Outline>();
  outline->mode = engine::OutlineMode::OutlineAll;
  outline->color = kOutlineColour;
  outline->width = kOutlineWidth;
}

void Guide::ActiveHandGuide(bool state, engine::Vec3 position) {
  engine::GameObject* hand = handGuide.get();
  if (!hand) {
    engine::Debug::Log("handGuide is Null");
    return;
  }
  if (state) {
    // A hand on the canvas needs the screen point converted to canvas coordinates; one without a
    // RectTransform takes the position as given.
    if (auto* rect = hand->GetComponent<engine::RectTransform>()) rect->anchoredPosition = engine::ScreenToCanvas({position.x, position.y});
    else hand->transform().SetPosition(position);
  }
  hand->SetActive(state);
}

void Guide::FoundObject(Objects_Hidden& /*found*/) {
  engine::Debug::Log("FoundObject");
  // The lesson ends once: later finds must not run these steps again.
  Unsubscribe();
  ActiveHandGuide(false, {});
  Prefs::Set(Constant::tutorial, 1);
  TurnOffAllColiders(true);
  // The countdown waited for the lesson; the rest of the level is played
  // against the clock.
  if (Level_Handler* level = level_Handler.get(); level && level->timer) level->timer->isInitialized = true;
  if (engine::Camera* camera = engine::Camera::main())
    if (auto* controls = camera->gameObject().GetComponent<CameraMotionControls>()) controls->preLevelStart = false;
}

void Guide::OnDisable() { Unsubscribe(); }
void Guide::OnDestroy() { Unsubscribe(); }

// Zero means not subscribed, so repeated calls, such as OnDestroy after OnDisable, remove nothing
// twice.
void Guide::Unsubscribe() {
  if (subscription_ != 0) Objects_Hidden::OnObjectFound.Remove(subscription_);
  subscription_ = 0;
}

}  // namespace game

KNK_REFLECTED(game::Guide)
