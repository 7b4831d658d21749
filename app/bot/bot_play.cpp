/*
 * Turns taps, drags and two-finger gestures into touch events in the engine's input, and reads
 * from the screen what the level asks for. A gesture call queues only the touch-down; BeforeFrame,
 * run before each engine step, then sends the moves and the lift and keeps the fingers off for a
 * few frames. Until that is over busy() holds, and a new gesture is dropped without a word, so
 * callers check it first.
 */
#include "app/bot/bot_play.h"

#include <algorithm>

#include "app/bot/level_strategy.h"
#include "app/script_player.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"

namespace app::bot {
namespace {

// The frame the fingers lift, the one after it with none down, and one more.
constexpr int kQuietFrames = 3;

}  // namespace

Outcome LevelStrategy::Check(BotPlay&) {
  switch (game::GameHandler::gameState) {
    case game::GameState::LevelComplete: return Outcome::Won;
    case game::GameState::Revive:
    case game::GameState::LevelFailed: return Outcome::Lost;
    default: return Outcome::Playing;
  }
}

engine::Vec2 BotPlay::screen() const {
  const auto& p = engine_.platform();
  return {static_cast<float>(p.screenWidth), static_cast<float>(p.screenHeight)};
}

void BotPlay::Tap(engine::Vec2 point) {
  if (busy()) return;
  engine_.input().Queue(TouchEvent(0, engine::TouchPhase::Began, point));
  // The lift waits for the next BeforeFrame, so the engine steps once with the finger down.
  nextFrame_.push_back(TouchEvent(0, engine::TouchPhase::Ended, point));
  ++taps_;
}

void BotPlay::Drag(engine::Vec2 from, engine::Vec2 to, double seconds) {
  if (busy()) return;
  gesture_ = {{0, from, to}};
  gestureStart_ = now_;
  gestureSeconds_ = seconds;
  engine_.input().Queue(TouchEvent(0, engine::TouchPhase::Began, from));
}

void BotPlay::Pinch(engine::Vec2 centre, float fromGap, float toGap, double seconds) {
  if (busy()) return;
  // Half the gap lies on each side: closing from 600 to 100 moves finger 0 from 300 left of the
  // centre to 50 left, and finger 1 the same on the right.
  const engine::Vec2 a{fromGap * 0.5f, 0}, b{toGap * 0.5f, 0};
  gesture_ = {{0, centre - a, centre - b}, {1, centre + a, centre + b}};
  gestureStart_ = now_;
  gestureSeconds_ = seconds;
  for (const Finger& f : gesture_) engine_.input().Queue(TouchEvent(f.id, engine::TouchPhase::Began, f.from));
}

void BotPlay::Pan(engine::Vec2 centre, engine::Vec2 by, float gap, double seconds) {
  if (busy()) return;
  const engine::Vec2 a{gap * 0.5f, 0};
  gesture_ = {{0, centre - a, centre - a + by}, {1, centre + a, centre + a + by}};
  gestureStart_ = now_;
  gestureSeconds_ = seconds;
  for (const Finger& f : gesture_) engine_.input().Queue(TouchEvent(f.id, engine::TouchPhase::Began, f.from));
}

void BotPlay::BeforeFrame(double now) {
  now_ = now;
  // Counted down before a lift sets it again: a lift in frame N leaves 3, N+1 leaves 2, N+2 leaves
  // 1, and in N+3 a new gesture may start.
  if (quietFrames_ > 0) --quietFrames_;
  for (const auto& e : nextFrame_) engine_.input().Queue(e);
  if (!nextFrame_.empty()) quietFrames_ = kQuietFrames;
  nextFrame_.clear();
  if (!gesture_.empty()) {
    // The fingers landed last frame; they move from this one on.
    const double t = gestureSeconds_ > 0 ? std::clamp((now_ - gestureStart_) / gestureSeconds_, 0.0, 1.0) : 1.0;
    // Places follow the clock, not a frame count: a 0.3 s drag begun at 2.0 is half way at 2.15.
    for (const Finger& f : gesture_)
      engine_.input().Queue(TouchEvent(f.id, engine::TouchPhase::Moved, f.from + (f.to - f.from) * static_cast<float>(t)));
    if (t >= 1.0) {
      // The lift goes out one frame after the last move, so the engine sees the fingers at their
      // goal first.
      for (const Finger& f : gesture_) nextFrame_.push_back(TouchEvent(f.id, engine::TouchPhase::Ended, f.to));
      gesture_.clear();
    }
  }
  ReadObjective();
}

void BotPlay::ReadObjective() {
  // The first kind read stays for the whole play; while the text yields none, the next frame tries
  // again.
  if (!kind_.empty()) return;
  game::CanvasManager* canvas = game::CanvasManager::instance.get();
  engine::Text* text = canvas ? canvas->objectiveText.get() : nullptr;
  // Only what is on the screen: the objective panel while it shows.
  if (!text || !text->gameObject().activeInHierarchy()) return;
  kind_ = KindFromObjective(text->text);
}

}  // namespace app::bot
