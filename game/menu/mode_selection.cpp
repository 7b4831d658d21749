/*
 * Switches the menu between two environments. Modemanager checks that the choice is new, shows or
 * hides Play, dims the chosen button and has GlideTo slide envParent to that environment's
 * position. The buttons belong to the MainMenuCanvas instance; moveCount and the coroutine handle
 * are the state kept between calls.
 */
#include "game/menu/mode_selection.h"

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/menu/main_menu_canvas.h"

namespace game {

namespace {
void SetImageAlpha(const engine::Ref<engine::Button>& button, float alpha) {
  if (!button) return;
  if (auto* image = button->gameObject().GetComponent<engine::Image>()) image->color.a = alpha;
}

void ShowPlay(bool shown) {
  MainMenuCanvas* canvas = MainMenuCanvas::instance.get();
  if (canvas && canvas->playButton) canvas->playButton->gameObject().SetActive(shown);
}
}  // namespace

void ModeSelection::Reflect(engine::Reflector<ModeSelection>& r) {
  r.Field("modeType_", &ModeSelection::modeType_)
      .Field("envOnePos", &ModeSelection::envOnePos)
      .Field("envTwoPos", &ModeSelection::envTwoPos)
      .Field("envParent", &ModeSelection::envParent)
      .Field("moveCount", &ModeSelection::moveCount)
      .Action("Modemanager", &ModeSelection::ModemanagerNumber);
}

void ModeSelection::Start() { Modemanager(ModeType::EnvOne); }

// moveCount is 1 once EnvOne is chosen and 0 once EnvTwo is, so a choice passes only while the
// other's value is held. Start's EnvOne therefore takes effect from 0. Play is shown for EnvOne
// alone.
void ModeSelection::Modemanager(ModeType modeType) {
  MainMenuCanvas* canvas = MainMenuCanvas::instance.get();
  const bool one = modeType == ModeType::EnvOne;
  // Pressing the environment already chosen does nothing, so a glide under
  // way is not started again.
  if (moveCount != (one ? 0 : 1)) return;
  moveCount = one ? 1 : 0;
  ShowPlay(one);
  if (canvas) {
    // The chosen environment's button is the dimmed one.
    SetImageAlpha(canvas->env1btn, one ? 0.5f : 1.0f);
    SetImageAlpha(canvas->env2btn, one ? 1.0f : 0.5f);
  }
  GlideTo(one ? envOnePos : envTwoPos);
}

void ModeSelection::GlideTo(engine::Vec3 where) {
  // The old glide is stopped first, or two routines would set the same position each frame. The
  // new one starts from where envParent now stands, so a change midway makes no jump, and it still
  // takes the full kMoveTime.
  if (!coroutine.null()) StopCoroutine(coroutine);
  coroutine = {};
  if (!envParent) return;
  coroutine = StartCoroutine(Move(envParent, envParent->transform().position(), where, kMoveTime));
}

engine::Routine ModeSelection::Move(engine::ObjectRef target, engine::Vec3 starting, engine::Vec3 ending,
                                    float completeTime) {
  float t = 0;
  while (t <= 1) {
    // A completeTime of 0 or less adds 2, which ends the loop after this pass.
    t += completeTime > 0 ? engine::Time::deltaTime() / completeTime : 2;
    if (!target) co_return;
    target->transform().SetPosition(engine::Vec3::Lerp(starting, ending, t));
    co_await engine::EndOfFrame();
  }
}

void ModeSelection::MoveToPos(engine::ObjectRef target, engine::Vec3 starting, engine::Vec3 ending,
                              float completeTime) {
  coroutine = StartCoroutine(Move(target, starting, ending, completeTime));
}

}  // namespace game

KNK_REFLECTED(game::ModeSelection)
