// Plays an input script into a running engine: before each frame it runs
// the steps that are due and moves the fingers of drags in progress. The
// headless runner and the window both drive the game with it.
#pragma once

#include <vector>

#include "app/input_script.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

// A touch of finger `id` at a screen point, as a script step or the level bot lays it.
engine::InputEvent TouchEvent(int id, engine::TouchPhase phase, engine::Vec2 at);

class ScriptPlayer {
 public:
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}

  // Call before stepping the engine; `now` is the unscaled time at the start
  // of the coming frame.
  void BeforeFrame(engine::Engine& engine, double now);

  // Every step has run and no drag is still moving.
  bool finished() const { return next_ >= script_.steps.size() && drags_.empty(); }
  double lastTime() const { return script_.lastTime(); }

  // Where a tap on `object` lands: the centre of its drawn bounds (else its
  // position) through the main camera, in screen pixels. False when there
  // is no main camera or the point is behind it or off the screen.
  static bool TapPoint(engine::Engine& engine, const engine::GameObject& object, engine::Vec2& out);
  // The first active object at the name or path that has no collider
  // switched off: what a designer means by "the next one of these".
  static engine::GameObject* TapTarget(engine::Engine& engine, const std::string& nameOrPath);

 private:
  struct ActiveDrag {
    ScriptDrag drag;
    double start = 0;
  };
  void RunStep(engine::Engine& engine, const ScriptStep& step, double now);
  void Tap(engine::Engine& engine, const ScriptTap& tap);
  void MoveDrags(engine::Engine& engine, double now);
  // Finds where an object drag picks up and lets go; false (logged) when it cannot.
  bool AimObjectDrag(engine::Engine& engine, ScriptDrag& drag);

  InputScript script_;
  size_t next_ = 0;
  std::vector<engine::InputEvent> nextFrame_;  // events that belong to the coming frame's successor
  std::vector<ActiveDrag> drags_;
};

}  // namespace app
