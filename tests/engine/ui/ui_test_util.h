// Small helpers shared by the UI, animation and audio tests: a test engine on
// the UI fixture content folder, pointer and touch input, and the probes'
// call log.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace ui_test {

inline knk_test::TestEngineOptions UiContent() { return knk_test::FixtureContent("ui"); }

// How many times "<label>.<Hook>" is in the probes' call log.
inline int Calls(std::string_view line) {
  const auto& calls = knk_test::Calls();
  return static_cast<int>(std::count(calls.begin(), calls.end(), line));
}

inline void Pointer(engine::Engine& e, engine::Vec2 at, bool down) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::PointerButton;
  ev.id = 0;
  ev.position = at;
  ev.down = down;
  e.input().Queue(ev);
}

inline void MoveTo(engine::Engine& e, engine::Vec2 at) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::PointerMove;
  ev.position = at;
  e.input().Queue(ev);
}

inline void Finger(engine::Engine& e, int id, engine::TouchPhase phase, engine::Vec2 at) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Touch;
  ev.id = id;
  ev.phase = phase;
  ev.position = at;
  e.input().Queue(ev);
}

inline void Key(engine::Engine& e, engine::KeyCode key, bool down) {
  engine::InputEvent ev;
  ev.kind = engine::InputEvent::Kind::Key;
  ev.key = key;
  ev.down = down;
  e.input().Queue(ev);
}

inline engine::GameObject& Find(engine::World& world, const char* path) {
  engine::GameObject* o = world.Find(path);
  if (!o) throw std::runtime_error(std::string("no active object at ") + path);  // fails the test
  return *o;
}

}  // namespace ui_test
