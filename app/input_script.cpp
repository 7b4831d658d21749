#include "app/input_script.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "services/ads/ads_behaviour_json.h"

namespace app {
namespace {

using nlohmann::json;

struct StepError {
  std::string message;
};

// `what` names the field as the message shows it, quotes included.
double Number(const json& j, std::string_view what) {
  if (!j.is_number()) throw StepError{fmt::format("{} must be a number", what)};
  double v = j.get<double>();
  if (!std::isfinite(v)) throw StepError{fmt::format("{} must be a finite number", what)};
  return v;
}

const json& Need(const json& obj, const char* field, const char* within) {
  auto it = obj.find(field);
  if (it == obj.end()) throw StepError{fmt::format("\"{}\" needs \"{}\"", within, field)};
  return *it;
}

void OnlyKeys(const json& obj, std::initializer_list<const char*> keys, const char* within) {
  for (const auto& item : obj.items()) {
    const std::string& k = item.key();
    bool known = std::any_of(keys.begin(), keys.end(), [&](const char* name) { return k == name; });
    if (!known) throw StepError{fmt::format("\"{}\" has an unknown field \"{}\"", within, k)};
  }
}

engine::TouchPhase Phase(const json& j) {
  if (!j.is_string()) throw StepError{"\"touch\": \"phase\" must be a string"};
  std::string p = j.get<std::string>();
  if (p == "began") return engine::TouchPhase::Began;
  if (p == "moved") return engine::TouchPhase::Moved;
  if (p == "stationary") return engine::TouchPhase::Stationary;
  if (p == "ended") return engine::TouchPhase::Ended;
  if (p == "canceled" || p == "cancelled") return engine::TouchPhase::Canceled;
  throw StepError{"\"touch\": \"phase\" must be one of began, moved, stationary, ended, canceled"};
}

engine::Vec2 Position(const json& obj, const char* within) {
  double x = Number(Need(obj, "x", within), "\"x\"");
  double y = Number(Need(obj, "y", within), "\"y\"");
  return {static_cast<float>(x), static_cast<float>(y)};
}

engine::Vec2 Point(const json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) throw StepError{fmt::format("{} must be [x, y]", what)};
  return {static_cast<float>(Number(j[0], what)), static_cast<float>(Number(j[1], what))};
}

int FingerId(const json& j, const char* what) {
  if (!j.is_number_integer()) throw StepError{fmt::format("{} must be an integer", what)};
  const auto id = j.get<int64_t>();
  if (id < 0 || id > 31) throw StepError{fmt::format("{} must be 0 to 31", what)};
  return static_cast<int>(id);
}

ScriptDrag::Finger DragFinger(const json& j, int defaultId) {
  if (!j.is_object()) throw StepError{"\"drag\": a finger must be an object"};
  OnlyKeys(j, {"id", "from", "to"}, "drag");
  ScriptDrag::Finger f;
  f.id = j.contains("id") ? FingerId(j["id"], "\"drag\": \"id\"") : defaultId;
  f.from = Point(Need(j, "from", "drag"), "\"drag\": \"from\"");
  f.to = Point(Need(j, "to", "drag"), "\"drag\": \"to\"");
  return f;
}

// {"object": "Apple", "to": "MatchZone" or [x, y], "seconds": 0.6, "hold": 0.3}
ScriptDrag ObjectDrag(const json& v) {
  OnlyKeys(v, {"object", "to", "seconds", "hold", "id"}, "drag");
  ScriptDrag drag;
  drag.seconds = 0.6;
  drag.hold = 0.3;
  const json& object = v["object"];
  if (!object.is_string() || object.get<std::string>().empty())
    throw StepError{"\"drag\": \"object\" must be an object's name or path"};
  drag.object = object.get<std::string>();
  ScriptDrag::Finger f;
  f.id = v.contains("id") ? FingerId(v["id"], "\"drag\": \"id\"") : 0;
  const json& to = Need(v, "to", "drag");
  if (to.is_string()) {
    if (to.get<std::string>().empty()) throw StepError{"\"drag\": \"to\" must be an object's name or a point"};
    drag.toObject = to.get<std::string>();
  } else {
    f.to = Point(to, "\"drag\": \"to\"");
  }
  drag.fingers.push_back(f);
  if (v.contains("seconds")) drag.seconds = Number(v["seconds"], "seconds");
  if (v.contains("hold")) drag.hold = Number(v["hold"], "hold");
  if (drag.seconds < 0 || drag.seconds > 3600) throw StepError{"\"drag\": \"seconds\" must be 0 to 3600"};
  if (drag.hold < 0 || drag.hold > 3600) throw StepError{"\"drag\": \"hold\" must be 0 to 3600"};
  return drag;
}

ScriptDrag Drag(const json& v) {
  if (!v.is_object()) throw StepError{"\"drag\" must be an object"};
  if (v.contains("object")) return ObjectDrag(v);
  ScriptDrag drag;
  const json& seconds = Need(v, "seconds", "drag");
  drag.seconds = Number(seconds, "\"seconds\"");
  if (drag.seconds < 0 || drag.seconds > 3600) throw StepError{"\"drag\": \"seconds\" must be 0 to 3600"};
  if (v.contains("fingers")) {
    OnlyKeys(v, {"fingers", "seconds"}, "drag");
    const json& fingers = v["fingers"];
    if (!fingers.is_array() || fingers.empty() || fingers.size() > 10)
      throw StepError{"\"drag\": \"fingers\" must be a list of 1 to 10 fingers"};
    for (size_t i = 0; i < fingers.size(); ++i) drag.fingers.push_back(DragFinger(fingers[i], static_cast<int>(i)));
    for (size_t i = 0; i < drag.fingers.size(); ++i)
      for (size_t k = i + 1; k < drag.fingers.size(); ++k)
        if (drag.fingers[i].id == drag.fingers[k].id) throw StepError{"\"drag\": two fingers have one id"};
  } else {
    OnlyKeys(v, {"id", "from", "to", "seconds"}, "drag");
    json finger = v;
    finger.erase("seconds");
    drag.fingers.push_back(DragFinger(finger, 0));
  }
  return drag;
}

engine::KeyCode Key(const json& j) {
  if (!j.is_string()) throw StepError{"\"key\": the key name must be a string"};
  engine::KeyCode k = engine::KeyFromName(j.get<std::string>());
  if (k == engine::KeyCode::None) throw StepError{fmt::format("\"key\": unknown key \"{}\"", j.get<std::string>())};
  return k;
}

engine::ActionArg Arg(const json& j) {
  if (j.is_null()) return std::monostate{};
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw StepError{"\"action\": \"arg\" is out of the int range"};
    return static_cast<int>(v);
  }
  if (j.is_number()) return static_cast<float>(j.get<double>());
  if (j.is_string()) return j.get<std::string>();
  throw StepError{"\"action\": \"arg\" must be a number, a bool, a string or null"};
}

std::string Text(const json& j, const char* what) {
  if (!j.is_string() || j.get<std::string>().empty()) throw StepError{fmt::format("{} must be a non-empty string", what)};
  return j.get<std::string>();
}

ScriptStep ParseStep(const json& s) {
  if (!s.is_object()) throw StepError{"a step must be an object"};
  ScriptStep step;
  step.at = Number(Need(s, "at", "step"), "\"at\"");
  if (step.at < 0) throw StepError{"\"at\" must not be negative"};
  int kinds = 0;
  for (auto& [key, v] : s.items()) {
    if (key == "at") continue;
    ++kinds;
    if (key == "touch") {
      if (!v.is_object()) throw StepError{"\"touch\" must be an object"};
      OnlyKeys(v, {"id", "phase", "x", "y"}, "touch");
      step.input.kind = engine::InputEvent::Kind::Touch;
      step.input.id = FingerId(Need(v, "id", "touch"), "\"touch\": \"id\"");
      step.input.phase = Phase(Need(v, "phase", "touch"));
      step.input.position = Position(v, "touch");
    } else if (key == "pointer") {
      if (!v.is_object()) throw StepError{"\"pointer\" must be an object"};
      OnlyKeys(v, {"button", "down", "x", "y"}, "pointer");
      step.input.kind = engine::InputEvent::Kind::PointerButton;
      const json& b = v.contains("button") ? v["button"] : json(0);
      if (!b.is_number_integer() || b.get<int64_t>() < 0 || b.get<int64_t>() > 2)
        throw StepError{"\"pointer\": \"button\" must be 0, 1 or 2"};
      step.input.id = static_cast<int>(b.get<int64_t>());
      const json& down = Need(v, "down", "pointer");
      if (!down.is_boolean()) throw StepError{"\"pointer\": \"down\" must be true or false"};
      step.input.down = down.get<bool>();
      step.input.position = Position(v, "pointer");
    } else if (key == "move") {
      if (!v.is_object()) throw StepError{"\"move\" must be an object"};
      OnlyKeys(v, {"x", "y"}, "move");
      step.input.kind = engine::InputEvent::Kind::PointerMove;
      step.input.position = Position(v, "move");
    } else if (key == "wheel") {
      step.input.kind = engine::InputEvent::Kind::Wheel;
      step.input.wheel = static_cast<float>(Number(v, "\"wheel\""));
    } else if (key == "key") {
      step.input.kind = engine::InputEvent::Kind::Key;
      if (v.is_string()) {
        step.kind = ScriptStep::Kind::KeyTap;
        step.input.key = Key(v);
        step.input.down = true;
      } else if (v.is_object()) {
        OnlyKeys(v, {"name", "down"}, "key");
        step.input.key = Key(Need(v, "name", "key"));
        const json& down = Need(v, "down", "key");
        if (!down.is_boolean()) throw StepError{"\"key\": \"down\" must be true or false"};
        step.input.down = down.get<bool>();
      } else {
        throw StepError{"\"key\" must be a key name or {\"name\", \"down\"}"};
      }
    } else if (key == "press") {
      step.kind = ScriptStep::Kind::Press;
      step.text = Text(v, "\"press\"");
    } else if (key == "action") {
      if (!v.is_object()) throw StepError{"\"action\" must be an object"};
      OnlyKeys(v, {"object", "component", "name", "arg"}, "action");
      step.kind = ScriptStep::Kind::Action;
      step.action.object = Text(Need(v, "object", "action"), "\"action\": \"object\"");
      step.action.name = Text(Need(v, "name", "action"), "\"action\": \"name\"");
      if (v.contains("component")) step.action.component = Text(v["component"], "\"action\": \"component\"");
      if (v.contains("arg")) step.action.arg = Arg(v["arg"]);
    } else if (key == "tap") {
      step.kind = ScriptStep::Kind::Tap;
      if (v.is_string()) {
        step.tap.object = Text(v, "\"tap\"");
      } else if (v.is_object()) {
        OnlyKeys(v, {"object", "id"}, "tap");
        step.tap.object = Text(Need(v, "object", "tap"), "\"tap\": \"object\"");
        if (v.contains("id")) step.tap.finger = FingerId(v["id"], "\"tap\": \"id\"");
      } else {
        throw StepError{"\"tap\" must be an object's name or path, or {\"object\", \"id\"}"};
      }
    } else if (key == "drag") {
      step.kind = ScriptStep::Kind::Drag;
      step.drag = Drag(v);
    } else if (key == "ads") {
      step.kind = ScriptStep::Kind::Ads;
      std::string error;
      auto change = services::ads::ParseAdsBehaviour(v, error);
      if (!change) throw StepError{"\"ads\": " + error};
      step.ads = *change;
    } else if (key == "log") {
      step.kind = ScriptStep::Kind::Log;
      if (!v.is_string()) throw StepError{"\"log\" must be a string"};
      step.text = v.get<std::string>();
    } else {
      throw StepError{fmt::format("unknown field \"{}\"", key)};
    }
  }
  if (kinds != 1)
    throw StepError{
        "a step has \"at\" and exactly one of touch, pointer, move, wheel, key, press, action, log, tap, drag, ads"};
  return step;
}

}  // namespace

double InputScript::lastTime() const {
  double last = 0;
  for (const ScriptStep& s : steps) last = std::max(last, s.kind == ScriptStep::Kind::Drag ? s.at + s.drag.seconds + s.drag.hold : s.at);
  return last;
}

std::optional<InputScript> ParseInputScript(std::string_view text, std::string& error) {
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    // Parse again with exceptions for the line and column.
    try {
      root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {  // a syntax error, or a number out of range
      std::string what = e.what();
      auto at = what.find("parse error");
      error = "not valid JSON: " + (at == std::string::npos ? what : what.substr(at));
    }
    if (error.empty()) error = "not valid JSON";
    return std::nullopt;
  }
  const json* steps = &root;
  if (root.is_object()) {
    for (auto& [k, v] : root.items())
      if (k != "steps") {
        error = fmt::format("unknown top-level field \"{}\" (expected \"steps\")", k);
        return std::nullopt;
      }
    if (!root.contains("steps")) {
      error = "expected {\"steps\": [...]} or a list of steps";
      return std::nullopt;
    }
    steps = &root["steps"];
  }
  if (!steps->is_array()) {
    error = "\"steps\" must be a list";
    return std::nullopt;
  }
  InputScript script;
  size_t n = 0;
  for (const json& s : *steps) {
    ++n;
    try {
      script.steps.push_back(ParseStep(s));
    } catch (const StepError& e) {
      error = fmt::format("step {}: {}", n, e.message);
      return std::nullopt;
    } catch (const json::exception& e) {
      error = fmt::format("step {}: {}", n, e.what());
      return std::nullopt;
    }
  }
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return script;
}

}  // namespace app
