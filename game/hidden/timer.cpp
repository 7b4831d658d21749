/*
 * Drives the countdown from Update once InitTimer has loaded the time and StartTimer has switched
 * it on. While play runs, each frame handles the warning, subtracts the frame time, shows the
 * result and hands over to the state machine at zero. Any other state silences the sound and calms
 * the clock. Revive and DeductTime change the same remaining time and set the state back to play.
 * Penalty labels are pooled: a hidden one is reused before the clock is cloned for another.
 */
#include "game/hidden/timer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio_clip_codec.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/core/game_handler.h"
#include "game/core/level_controller.h"
#include "services/services.h"

namespace game {

void Timer::Reflect(engine::Reflector<Timer>& r) {
  r.Field("canvasManager", &Timer::canvasManager)
      .Field("gameHandler", &Timer::gameHandler)
      .Field("totalTime", &Timer::totalTime)
      .Field("remainingTime", &Timer::remainingTime)
      .Field("isInitialized", &Timer::isInitialized)
      .Field("wrongClickSound", &Timer::wrongClickSound)
      .Field("timerAudio", &Timer::timerAudio)
      .Field("DeductTimerText", &Timer::DeductTimerText)
      .Field("pulse", &Timer::pulse)
      .Action("InitTimer", &Timer::InitTimer)
      .Action("StartTimer", &Timer::StartTimer)
      .Action("Revive", &Timer::Revive)
      .Action("DeductTime", &Timer::DeductTime);
}

std::string Timer::FormatTime(float timeToDisplay) {
  // The added second makes a started second count as whole: 59.4 becomes 60.4 and shows 01:00, and
  // 9.2 shows 00:10.
  const float value = timeToDisplay + 1;
  const int minutes = static_cast<int>(std::floor(value / 60));
  const int seconds = static_cast<int>(std::floor(std::fmod(value, 60.0f)));
  return fmt::format("{:02}:{:02}", minutes, seconds);
}

void Timer::DisplayTime(float timeToDisplay) {
  CanvasManager* cm = canvasManager.get();
  if (!cm) cm = CanvasManager::instance.get();
  if (cm && cm->timerText) cm->timerText->text = FormatTime(timeToDisplay);
}

void Timer::InitTimer() {
  canvasManager = CanvasManager::instance;
  gameHandler = GameHandler::instance;
  // Without a controller (a sort level, a bare test scene) the designer's time stands.
  if (GameHandler* gh = gameHandler.get(); gh && gh->levelType != LevelType::SortObjects)
    if (LevelController* controller = gh->levelController.get()) totalTime = controller->LevelTime();
  remainingTime = totalTime;
  DisplayTime(remainingTime);
}

void Timer::Update() {
  if (!isInitialized) return;
  engine::AudioSource* audio = timerAudio.get();
  if (GameHandler::gameState == GameState::GameStart) {
    // Played only when silent, so the clip is not restarted on every frame of the last ten
    // seconds.
    if (remainingTime < 10 && audio && !audio->isPlaying()) audio->Play();
    Pulse(remainingTime < 10);
    remainingTime -= engine::Time::deltaTime();
    // Only the displayed value is limited. The remaining time itself may drop slightly below zero,
    // and a revive adds to that: -0.02 plus 30 gives 29.98.
    DisplayTime(std::clamp(remainingTime, 0.0f, 10000.0f));
    if (remainingTime <= 0) {
      // Changed before the call, so the state machine sees the new state and the next Update no
      // longer counts down.
      GameHandler::gameState = GameState::Revive;
      if (GameHandler::instance) GameHandler::instance->StateManager();
    }
  } else {
    if (audio && audio->isPlaying()) audio->Stop();
    Pulse(false);
  }
}

void Timer::Pulse(bool on) {
  engine::Animator* animator = pulse.get();
  if (!animator) return;
  // Shown again (the timer object hidden and back), the animator starts calm.
  if (pulsing_ && animator->currentState() != "Pulse") Calm();
  // Nothing is done unless the wish differs from the current state, so calling this every frame
  // does not restart the clip.
  if (on == pulsing_ || !animator->isActiveAndEnabled()) return;
  engine::Text* clock = Clock();
  if (on) {
    if (!animator->HasState("Pulse")) return;
    if (clock) {
      // Saved before the clip starts, because the clip may change both and Calm needs the values
      // from before.
      calmColor_ = clock->color;
      calmScale_ = clock->transform().localScale();
    }
    animator->Play("Pulse");
    pulsing_ = true;
  } else {
    Calm();
  }
}

engine::Text* Timer::Clock() const {
  CanvasManager* cm = canvasManager.get();
  if (!cm) cm = CanvasManager::instance.get();
  return cm ? cm->timerText.get() : nullptr;
}

void Timer::Calm() {
  // Without a pulse there are no saved values, and going on would write the defaults over the
  // clock's own colour and size.
  if (!pulsing_) return;
  pulsing_ = false;
  if (engine::Animator* animator = pulse.get(); animator && animator->HasState("Calm")) animator->Play("Calm");
  if (engine::Text* clock = Clock()) {
    clock->color = calmColor_;
    clock->transform().SetLocalScale(calmScale_);
  }
}

// Update stops while the component is disabled, so a pulse cut off here has to be undone now.
void Timer::OnDisable() { Calm(); }

void Timer::Revive(float timeBonus) {
  GameHandler::gameState = GameState::GameStart;
  remainingTime += timeBonus;
}

void Timer::DeductTime(float timeDeduct) {
  GameHandler::gameState = GameState::GameStart;
  // May pass zero: 3 seconds less 5 leaves -2, and the next Update during play ends the countdown.
  if (remainingTime >= 0) remainingTime -= timeDeduct;
  DeductTtimeAnim();
  if (Prefs::Get(Constant::Vibration) == 1) services::Of(engine()).vibration().Vibrate(100);
}

// Finds or makes a label, puts it in a free row under the clock and shows it. An inactive object
// marks a label as free.
void Timer::DeductTtimeAnim() {
  engine::Text* label = nullptr;
  size_t index = 0;
  for (; index < DeductTimerText.size(); ++index) {
    const auto& t = DeductTimerText[index];
    if (t && !t->gameObject().activeSelf()) {
      label = t.get();
      break;
    }
  }
  CanvasManager* cm = CanvasManager::instance.get();
  engine::Text* clock = cm ? cm->timerText.get() : nullptr;
  if (!label) {
    if (!clock) {
      engine::Debug::Log("timerText is Null");
      return;
    }
    engine::GameObject& clone = engine::Instantiate(clock->gameObject(), &transform());
    label = clone.GetComponent<engine::Text>();
    if (!label) return;
    // The new label's place in the list, taken before it is added, so that its row is stored at
    // the same index.
    index = DeductTimerText.size();
    DeductTimerText.push_back(label);
    if (auto* anim = clone.GetComponent<engine::Animator>()) anim->SetEnabled(true);
    label->text = "-00:05";
    label->color = engine::Color{1, 0, 0, 1};
    clone.AddComponent<AnimatorEvents_UI>();
  }
  if (clock) {
    label->transform().SetPosition(clock->transform().position());
    auto* from = clock->gameObject().GetComponent<engine::RectTransform>();
    auto* to = label->gameObject().GetComponent<engine::RectTransform>();
    if (from && to) {
      // The first row no label in flight holds, under the clock.
      deductRows_.resize(DeductTimerText.size(), -1);
      int row = 0;
      // Tries rows from the top until no other active label holds the number. With rows 0 and 2 in
      // use the new label gets row 1, so rows of finished labels are filled again.
      for (bool taken = true; taken; ) {
        taken = false;
        for (size_t i = 0; i < DeductTimerText.size(); ++i)
          if (i != index && deductRows_[i] == row && DeductTimerText[i] && DeductTimerText[i]->gameObject().activeSelf())
            taken = true;
        if (taken) ++row;
      }
      deductRows_[index] = row;
      const float height = engine::FrameOf(gameObject()).size.y;
      // Anchors are fractions of the frame, so the row height is divided by the frame's height:
      // row 1 in a frame 1800 high moves down by 2 × 90 / 1800 = 0.1. A frame without height
      // counts as one row high.
      const float shift = (static_cast<float>(row) + 1) * kDeductRowHeight / (height > 0 ? height : kDeductRowHeight);
      to->anchorMin = {from->anchorMin.x, from->anchorMin.y - shift};
      to->anchorMax = {from->anchorMax.x, from->anchorMax.y - shift};
      to->anchoredPosition = from->anchoredPosition;
    }
  }
  // Shown last, once text and place are set; from here on its row counts as taken.
  label->gameObject().SetActive(true);
}

}  // namespace game

KNK_REFLECTED(game::Timer)
