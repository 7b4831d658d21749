// The bot's hands and eyes on a running level: gestures queued into the
// engine's input as a finger would make them (a frame at a time), the
// objective as the screen shows it, and the counts the report gives.
#pragma once

#include <string>
#include <vector>

#include "app/bot/view.h"
#include "engine/core/math.h"
#include "engine/input/input.h"

namespace engine {
class Engine;
}

namespace app::bot {

class BotPlay {
 public:
  explicit BotPlay(engine::Engine& engine) : engine_(engine), view_(engine) {}

  engine::Engine& engine() { return engine_; }
  const View& view() const { return view_; }
  // Unscaled game time since the level's scene started.
  double now() const { return now_; }
  engine::Vec2 screen() const;

  // A finger down at `point` now and lifted the next frame.
  void Tap(engine::Vec2 point);
  // One finger from `from` to `to` over `seconds`, lifted at the end.
  void Drag(engine::Vec2 from, engine::Vec2 to, double seconds);
  // Two fingers about `centre` along the horizontal, their gap going from
  // `fromGap` to `toGap` pixels: closing zooms out, spreading zooms in.
  void Pinch(engine::Vec2 centre, float fromGap, float toGap, double seconds);
  // Two fingers `gap` pixels apart about `centre`, moved together by `by`.
  void Pan(engine::Vec2 centre, engine::Vec2 by, float gap, double seconds);
  // A gesture is under way: no new one may start.
  bool busy() const { return !gesture_.empty() || !nextFrame_.empty() || quietFrames_ > 0; }

  // The kind the objective text on the screen asks for ("TEACUP"), once
  // it has been shown; empty before.
  const std::string& ObjectiveKind() const { return kind_; }

  // The play is a brand-new player's (the first level's tutorial is due).
  bool newPlayer() const { return newPlayer_; }
  void SetNewPlayer(bool on) { newPlayer_ = on; }

  // The strategy settled on a new camera pose.
  void CountPose() { ++poses_; }
  int taps() const { return taps_; }
  int poses() const { return poses_; }

  // The runner's side: before each frame, with the time since the scene
  // started. Feeds the gesture's events and reads the objective.
  void BeforeFrame(double now);

 private:
  struct Finger {
    int id = 0;
    engine::Vec2 from, to;
  };
  void ReadObjective();

  engine::Engine& engine_;
  View view_;
  double now_ = 0;
  std::vector<Finger> gesture_;
  double gestureStart_ = 0, gestureSeconds_ = 0;
  std::vector<engine::InputEvent> nextFrame_;
  // Frames to keep every finger off after one lifts: the camera lets a new
  // orbit start only after a frame with no finger at all.
  int quietFrames_ = 0;
  std::string kind_;
  bool newPlayer_ = false;
  int taps_ = 0;
  int poses_ = 1;  // the pose the level starts in
};

}  // namespace app::bot
