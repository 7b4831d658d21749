/*
 * Plays the penalty for rapid tapping: a red flash, a cross where the finger was and a deduction
 * from the level clock. TouchHandler activates the object, starts FadeInOut and then calls
 * EnableRedCross, which may come again while the flash still runs. The two share time_, the alpha
 * of the fade-out, so a further penalty during the fade-out brings the red back to full strength
 * and the cool-down lasts longer. When the fade is over, the coroutine sets canTouch through
 * GameHandler and deactivates the object.
 */
#include "game/camera/continuous_touch_handler.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/touch_handler.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/timer.h"

namespace game {

void ContinuousTouchHandler::Reflect(engine::Reflector<ContinuousTouchHandler>& r) {
  r.Field("img", &ContinuousTouchHandler::img)
      .Field("crossPrefab", &ContinuousTouchHandler::crossPrefab)
      .Action("FadeInOutCall", &ContinuousTouchHandler::FadeInOutCall)
      .Action("DisableObj", &ContinuousTouchHandler::DisableObj);
}

engine::CanvasGroup* ContinuousTouchHandler::TakeCross() {
  // A cross is free for reuse once its own active flag is off; hiding the red parent does not free
  // it.
  for (const auto& cross : redCrossList)
    if (cross && !cross->gameObject().activeSelf()) return cross.get();
  if (!crossPrefab) return nullptr;
  engine::GameObject& clone = engine::Instantiate(crossPrefab->gameObject(), &transform());
  auto* group = clone.GetComponent<engine::CanvasGroup>();
  redCrossList.emplace_back(group);
  return group;
}

void ContinuousTouchHandler::EnableRedCross(engine::Vec3 pos) {
  time_ = 1;
  if (engine::CanvasGroup* cross = TakeCross()) {
    if (auto* rect = cross->gameObject().GetComponent<engine::RectTransform>()) rect->anchoredPosition = engine::ScreenToCanvas({pos.x, pos.y});
    cross->gameObject().SetActive(true);
    cross->alpha = 1;
  } else {
    engine::Debug::Log("RedBg has no cross");
  }
  GameHandler* gh = GameHandler::instance.get();
  Level_Handler* level = gh ? gh->level_Handler.get() : nullptr;
  // The time is deducted even when no cross could be shown.
  if (level && level->timer) level->timer->DeductTime(TouchHandler::kPenaltySeconds);
  else engine::Debug::Log("Timer is Null");
}

void ContinuousTouchHandler::FadeInOutCall() { StartCoroutine(FadeInOut()); }

void ContinuousTouchHandler::DisableObj(const std::string& path) {
  engine::GameObject* object = nullptr;
  // An object below this one wins over a namesake elsewhere in the scene.
  if (engine::Transform* below = transform().Find(path)) object = &below->gameObject();
  if (!object) object = engine::GameObject::Find(path);
  if (object) object->SetActive(false);
}

engine::Routine ContinuousTouchHandler::FadeInOut() {
  engine::Image* image = img.get();
  engine::Color colour = image ? image->color : engine::Color{1, 0, 0, 0};
  engine::Debug::Log(fmt::format("Red flash from ({:.2f}, {:.2f}, {:.2f}, {:.2f})", colour.r, colour.g, colour.b,
                                 colour.a));
  time_ = 1;
  // This wait lets the caller finish first: its canTouch = false must come before the unlock
  // below, which without an image follows right away.
  co_await engine::EndOfFrame();
  if (image) {
    // The reference is tested again after each wait, since the image may be gone by then.
    while (img && img->color.a < 1) {
      colour.a += 3 * engine::Time::deltaTime();
      img->color = colour;
      co_await engine::EndOfFrame();
    }
    co_await engine::EndOfFrame();
    while (img && img->color.a > 0) {
      time_ -= engine::Time::deltaTime() / 3;
      img->color = engine::Color{colour.r, colour.g, colour.b, time_};
      co_await engine::EndOfFrame();
    }
  } else {
    engine::Debug::Log("RedBg has no image");
  }
  GameHandler* gh = GameHandler::instance.get();
  if (TouchHandler* touch = gh ? gh->touchHandler.get() : nullptr) touch->canTouch = true;
  gameObject().SetActive(false);
}

}  // namespace game

KNK_REFLECTED(game::ContinuousTouchHandler)
