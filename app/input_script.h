// Input scripts for the headless runner: timed steps that feed the engine's
// input, press UI buttons, run components' named actions and mark the log.
//
//   {"steps": [
//     {"at": 0.5, "touch": {"id": 0, "phase": "began", "x": 540, "y": 960}},
//     {"at": 0.5, "pointer": {"button": 0, "down": true, "x": 540, "y": 960}},
//     {"at": 0.6, "move": {"x": 560, "y": 980}},
//     {"at": 0.7, "wheel": 1},
//     {"at": 1.0, "key": "A"},                        (pressed, released a frame later)
//     {"at": 1.0, "key": {"name": "D", "down": true}},
//     {"at": 1.5, "press": "Canvas/Pause/Resume"},
//     {"at": 2.0, "action": {"object": "Tools", "name": "SetPlayerPref"}},
//     {"at": 2.0, "action": {"object": "Level", "component": "Loader", "name": "LoadLevel", "arg": 3}},
//     {"at": 3.0, "log": "checkpoint"},
//     {"at": 4.0, "tap": "Teacups/Teacup"},
//     {"at": 5.0, "drag": {"from": [300, 900], "to": [800, 900], "seconds": 0.5}},
//     {"at": 5.5, "drag": {"object": "Apple", "to": "MatchZone"}},     (seconds 0.6, hold 0.3)
//     {"at": 6.0, "drag": {"fingers": [{"from": [400, 900], "to": [500, 900]},
//                                      {"from": [700, 900], "to": [600, 900]}], "seconds": 0.5}},
//     {"at": 7.0, "ads": {"loadSeconds": 1, "watchToEnd": false}}   (the test ads' behaviour)
//   ]}
// A plain list of steps is accepted too. Times are seconds of unscaled game
// time; steps run, in file order among equal times, at the start of the first
// frame that begins at or after their time.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/input.h"
#include "engine/scene/reflection.h"
#include "services/ads/ads_behaviour.h"

namespace app {

struct ScriptAction {
  std::string object;     // path of an active object
  std::string component;  // type name; empty: every component with the action
  std::string name;
  engine::ActionArg arg;
};

// A finger laid on an object where the main camera shows it, and lifted a
// frame later.
struct ScriptTap {
  std::string object;  // name or path; the first active match none of whose colliders is off
  int finger = 0;
};

// Fingers moved in straight lines over a time: one for an orbit, two for a
// pinch and pan. Or one finger that picks up an object where the camera
// shows it and carries it to another object or to a screen point, where it
// rests `hold` seconds before it lifts (the points are found when the step
// runs).
struct ScriptDrag {
  struct Finger {
    int id = 0;
    engine::Vec2 from, to;
  };
  std::vector<Finger> fingers;
  double seconds = 0;
  double hold = 0;
  std::string object;    // the object to pick up; empty for a drag between points
  std::string toObject;  // the object to carry it to; empty: to `fingers[0].to`
};

struct ScriptStep {
  double at = 0;
  enum class Kind { Input, KeyTap, Press, Action, Log, Tap, Drag, Ads } kind = Kind::Input;
  engine::InputEvent input;
  std::string text;  // Press: object path; Log: the line
  ScriptAction action;
  ScriptTap tap;
  ScriptDrag drag;
  services::ads::AdsBehaviourChange ads;  // Ads: the fields to change
};

struct InputScript {
  std::vector<ScriptStep> steps;  // sorted by time, file order kept among equal times
  // When the last step ends (a drag ends when its fingers lift).
  double lastTime() const;
};

// Parses script text; on failure returns nullopt and an error naming the
// step (counted from 1) and the field.
std::optional<InputScript> ParseInputScript(std::string_view text, std::string& error);

}  // namespace app
