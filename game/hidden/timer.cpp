#include "game/hidden/timer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "services/platform/vibration.h"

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
      .Action("InitTimer", &Timer::InitTimer)
      .Action("StartTimer", &Timer::StartTimer)
      .Action("Revive", &Timer::Revive)
      .Action("DeductTime", &Timer::DeductTime);
}

std::string Timer::FormatTime(float timeToDisplay) {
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
  if (GameHandler* gh = gameHandler.get()) {
    switch (gh->levelType) {
      case LevelType::GenericLevel:
      case LevelType::BombLevel:
        if (gh->level_Handler) totalTime = gh->level_Handler->levelTime;
        break;
      case LevelType::MatchObjects:  // the match controller comes later: the designer's time stands
      case LevelType::SortObjects:
        break;
    }
  }
  remainingTime = totalTime;
  DisplayTime(remainingTime);
}

void Timer::Update() {
  if (!isInitialized) return;
  engine::AudioSource* audio = timerAudio.get();
  if (GameHandler::gameState == GameState::GameStart) {
    if (remainingTime < 10 && audio && !audio->isPlaying()) audio->Play();
    remainingTime -= engine::Time::deltaTime();
    DisplayTime(std::clamp(remainingTime, 0.0f, 10000.0f));
    if (remainingTime <= 0) {
      GameHandler::gameState = GameState::Revive;
      if (GameHandler::instance) GameHandler::instance->StateManager();
    }
  } else if (audio && audio->isPlaying()) {
    audio->Stop();
  }
}

void Timer::Revive(float timeBonus) {
  GameHandler::gameState = GameState::GameStart;
  remainingTime += timeBonus;
}

void Timer::DeductTime(float timeDeduct) {
  GameHandler::gameState = GameState::GameStart;
  if (remainingTime >= 0) remainingTime -= timeDeduct;
  DeductTtimeAnim();
  if (engine::PlayerPrefs::GetInt(Constant::Vibration) == 1) services::Vibration::Instance().Vibrate(100);
}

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
      for (bool taken = true; taken; ) {
        taken = false;
        for (size_t i = 0; i < DeductTimerText.size(); ++i)
          if (i != index && deductRows_[i] == row && DeductTimerText[i] && DeductTimerText[i]->gameObject().activeSelf())
            taken = true;
        if (taken) ++row;
      }
      deductRows_[index] = row;
      const float height = engine::FrameOf(gameObject()).size.y;
      const float shift = (static_cast<float>(row) + 1) * kDeductRowHeight / (height > 0 ? height : kDeductRowHeight);
      to->anchorMin = {from->anchorMin.x, from->anchorMin.y - shift};
      to->anchorMax = {from->anchorMax.x, from->anchorMax.y - shift};
      to->anchoredPosition = from->anchoredPosition;
    }
  }
  label->gameObject().SetActive(true);
}

}  // namespace game
