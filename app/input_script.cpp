/*
 * Turns script text into a time-ordered list of steps in two stages. The text is first read into
 * records, whose Reflect functions name the fields and their limits and whose Validate functions
 * check what one field alone cannot show; codecs handle the values that have several written
 * forms. Each step record is then converted to the flat ScriptStep and the list is sorted by time.
 * An error at any point of the reading gives up the whole script, so no partial list is returned.
 */
#include "app/input_script.h"

#include <algorithm>
#include <limits>

#include "engine/scene/record_file.h"
#include "engine/ui/action_arg_codec.h"
#include "services/ads/ads_behaviour_json.h"

// A script is read as records through the engine's data-file reader: each
// step kind is a record below, and the values that come in more than one
// shape (a key name or {"name", "down"}, a tap by name or with a finger,
// the three kinds of drag) have codecs of their own.

namespace app {
namespace {

constexpr double kLongest = 3600;  // seconds, for a drag and its hold
// Serves as the upper bound where a range is to have only a lower one.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// [x, y]: pixels, origin at the bottom left.
struct ScreenPoint {
  engine::Vec2 at;
};

struct PhaseName {
  engine::TouchPhase phase = engine::TouchPhase::Began;
};

struct KeyName {
  engine::KeyCode key = engine::KeyCode::None;
};

// "A" (pressed, released a frame later) or {"name": "A", "down": true}.
struct KeyValue {
  // The string form sets both flags, the object form leaves tap false and takes down as written.
  engine::KeyCode key = engine::KeyCode::None;
  bool tap = false;
  bool down = false;
};

// "Teacups/Teacup" or {"object": "Duck", "id": 2}.
struct TapValue {
  ScriptTap tap;
};

// Another object's name or path, or a screen point.
struct DragTarget {
  // An empty name means that the point is the target, so the codec must not let an empty name
  // through from the script.
  std::string object;
  engine::Vec2 point;
};

// {"from", "to", "seconds", "id"}, {"fingers": [...], "seconds"} or
// {"object", "to", "seconds", "hold", "id"}.
struct DragValue {
  ScriptDrag drag;
};

}  // namespace
}  // namespace app

namespace engine {

// A specialization has to be declared in the engine namespace and before the first use that would
// instantiate the general codec. That is why the two namespaces alternate here: each value's codec
// stands ahead of the records that hold it, and a record that a codec reads stands ahead of that
// codec. Keep this order when adding a kind.
template <>
struct FieldCodec<app::ScreenPoint> : PlainCodec {
  static bool Read(app::ScreenPoint& v, const JsonIn& in, LoadContext&, std::string& e) {
    if (in.kind() != JsonIn::Kind::Array || in.size() != 2) {
      e = std::string("expected [x, y], found ") + in.KindName();
      return false;
    }
    double xy[2];
    size_t i = 0;
    // The index has no check of its own; the size test above is what keeps it inside the
    // two-element array. For [540, 960] the elements land in xy[0] and xy[1].
    if (!in.ForEachElement([&](const JsonIn& n) { return codec::ReadFloat(xy[i++], n, e); })) return false;
    v.at = {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    return true;
  }
};

// Both spellings of canceled give the same phase. The comparison is exact, so "Began" is refused.
template <>
struct FieldCodec<app::PhaseName> : PlainCodec {
  static bool Read(app::PhaseName& v, const JsonIn& in, LoadContext&, std::string& e) {
    static constexpr std::pair<const char*, TouchPhase> kPhases[] = {
        {"began", TouchPhase::Began}, {"moved", TouchPhase::Moved},       {"stationary", TouchPhase::Stationary},
        {"ended", TouchPhase::Ended}, {"canceled", TouchPhase::Canceled}, {"cancelled", TouchPhase::Canceled}};
    std::string_view name;
    if (in.GetString(name))
      for (const auto& [known, phase] : kPhases)
        if (name == known) {
          v.phase = phase;
          return true;
        }
    e = "expected one of began, moved, stationary, ended, canceled, found ";
    // The text is quoted back when it was a string; for anything else the message names the kind
    // of value instead.
    e += in.kind() == JsonIn::Kind::String ? "\"" + std::string(name) + "\"" : in.KindName();
    return false;
  }
};

template <>
struct FieldCodec<app::KeyName> : PlainCodec {
  static bool Read(app::KeyName& v, const JsonIn& in, LoadContext&, std::string& e) {
    std::string_view name;
    if (!in.GetString(name)) {
      e = std::string("expected a key name, found ") + in.KindName();
      return false;
    }
    v.key = KeyFromName(std::string(name));
    // None doubles as the answer for an unknown name, so a script cannot ask for None itself.
    if (v.key != KeyCode::None) return true;
    e = "unknown key \"" + std::string(name) + "\"";
    return false;
  }
};

}  // namespace engine

namespace app {
namespace {

// The object form of a key. Both fields are required, so a lone name in an object is an error and
// not a tap; a key held over several frames takes one step with down true and a later one with
// down false.
struct KeyRecord {
  static constexpr const char* kTypeName = "key";
  KeyName name;
  bool down = false;
  static void Reflect(engine::Reflector<KeyRecord>& r) {
    r.Field("name", &KeyRecord::name).Required().Field("down", &KeyRecord::down).Required();
  }
};

struct TapRecord {
  static constexpr const char* kTypeName = "tap";
  std::string object;
  int id = 0;
  static void Reflect(engine::Reflector<TapRecord>& r) {
    r.Field("object", &TapRecord::object).Required().NotEmpty().Field("id", &TapRecord::id).Range(0, 31);
  }
};

}  // namespace
}  // namespace app

namespace engine {

// "A" becomes {A, tap, down}, and {"name": "D", "down": true} becomes {D, no tap, down}. ToStep
// later tells the two apart by the tap flag alone.
template <>
struct FieldCodec<app::KeyValue> : PlainCodec {
  static bool Read(app::KeyValue& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() == JsonIn::Kind::String) {
      app::KeyName name;
      if (!FieldCodec<app::KeyName>::Read(name, in, ctx, e)) return false;
      v = {name.key, true, true};
      return true;
    }
    if (in.kind() != JsonIn::Kind::Object) {
      e = std::string("expected a key name or {\"name\", \"down\"}, found ") + in.KindName();
      return false;
    }
    app::KeyRecord record;
    if (!FieldCodec<app::KeyRecord>::Read(record, in, ctx, e)) return false;
    v = {record.name.key, false, record.down};
    return true;
  }
};

template <>
struct FieldCodec<app::TapValue> : PlainCodec {
  static bool Read(app::TapValue& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    app::TapRecord record;
    if (in.kind() == JsonIn::Kind::String) {
      in.GetStringInto(record.object);
      // The string form does not pass through TapRecord's Reflect, so its rule against an empty
      // object is repeated here. The finger stays at the record's default, 0.
      if (record.object.empty()) {
        e = "must be a non-empty string";
        return false;
      }
    } else if (in.kind() != JsonIn::Kind::Object) {
      e = std::string("expected an object's name or path, or {\"object\", \"id\"}, found ") + in.KindName();
      return false;
    } else if (!FieldCodec<app::TapRecord>::Read(record, in, ctx, e)) {
      return false;
    }
    v.tap = {std::move(record.object), record.id};
    return true;
  }
};

// The kind of the JSON value picks the meaning: a string is an object, anything else is tried as a
// point.
template <>
struct FieldCodec<app::DragTarget> : PlainCodec {
  static bool Read(app::DragTarget& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() != JsonIn::Kind::String) {
      app::ScreenPoint point;
      if (!FieldCodec<app::ScreenPoint>::Read(point, in, ctx, e)) {
        // Replaces the point codec's message, which would mention only [x, y] although a name is
        // accepted too.
        e = std::string("expected an object's name or a point [x, y], found ") + in.KindName();
        return false;
      }
      // The name is cleared along with setting the point, because a name left over would take
      // precedence as the target.
      v = {{}, point.at};
      return true;
    }
    in.GetStringInto(v.object);
    if (v.object.empty()) e = "must be an object's name or a point";
    return !v.object.empty();
  }
};

}  // namespace engine

namespace app {
namespace {

struct FingerRecord {
  static constexpr const char* kTypeName = "finger";
  std::optional<int> id;  // default: its place in the list, from 0
  ScreenPoint from, to;
  static void Reflect(engine::Reflector<FingerRecord>& r) {
    r.Field("id", &FingerRecord::id).Range(0, 31);
    r.Field("from", &FingerRecord::from).Required().Field("to", &FingerRecord::to).Required();
  }
};

// Fingers moved in straight lines together: a pinch or a pan.
struct FingersDragRecord {
  static constexpr const char* kTypeName = "drag";
  std::vector<FingerRecord> fingers;
  double seconds = 0;
  static void Reflect(engine::Reflector<FingersDragRecord>& r) {
    r.Field("fingers", &FingersDragRecord::fingers).Required();
    r.Field("seconds", &FingersDragRecord::seconds).Required().Range(0, kLongest);
  }
  // Checks the list as a whole: its length, and that no two fingers share an id.
  bool Validate(std::string& error) const {
    if (fingers.empty() || fingers.size() > 10) {
      error = "\"fingers\" must be a list of 1 to 10 fingers";
      return false;
    }
    for (size_t i = 0; i < fingers.size(); ++i)
      for (size_t k = i + 1; k < fingers.size(); ++k)
        if (fingers[i].id.value_or(static_cast<int>(i)) == fingers[k].id.value_or(static_cast<int>(k))) {
          error = "two fingers have one id";
          return false;
        }
    return true;
  }
};

// One finger from a point to a point.
struct PointDragRecord {
  static constexpr const char* kTypeName = "drag";
  int id = 0;
  ScreenPoint from, to;
  double seconds = 0;
  static void Reflect(engine::Reflector<PointDragRecord>& r) {
    r.Field("id", &PointDragRecord::id).Range(0, 31);
    r.Field("from", &PointDragRecord::from).Required().Field("to", &PointDragRecord::to).Required();
    r.Field("seconds", &PointDragRecord::seconds).Required().Range(0, kLongest);
  }
};

// An object carried by one finger to another object or a point.
struct ObjectDragRecord {
  static constexpr const char* kTypeName = "drag";
  std::string object;
  DragTarget to;
  double seconds = 0.6;
  double hold = 0.3;
  int id = 0;
  static void Reflect(engine::Reflector<ObjectDragRecord>& r) {
    r.Field("object", &ObjectDragRecord::object).Required().NotEmpty();
    r.Field("to", &ObjectDragRecord::to).Required();
    r.Field("seconds", &ObjectDragRecord::seconds).Range(0, kLongest);
    r.Field("hold", &ObjectDragRecord::hold).Range(0, kLongest);
    r.Field("id", &ObjectDragRecord::id).Range(0, 31);
  }
};

}  // namespace
}  // namespace app

namespace engine {

// Folds the three written forms into one ScriptDrag. The form is chosen by which member is
// present, not by trying each in turn, so an error message speaks about the form the script
// actually used. "object" is looked for first, then "fingers"; with neither, the value is read as
// a drag between two points.
template <>
struct FieldCodec<app::DragValue> : PlainCodec {
  static bool Read(app::DragValue& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    // Member needs somewhere to put what it finds; only its result matters here.
    JsonIn unused;
    if (in.kind() != JsonIn::Kind::Object) {
      e = std::string("expected an object, found ") + in.KindName();
      return false;
    }
    app::ScriptDrag& drag = v.drag;
    // Starts from an empty drag because the branches append to the fingers and set only the fields
    // they have. Hold thus stays 0 for the two forms without an object.
    drag = {};
    if (in.Member("object", unused)) {
      app::ObjectDragRecord r;
      if (!FieldCodec<app::ObjectDragRecord>::Read(r, in, ctx, e)) return false;
      drag.object = std::move(r.object);
      drag.toObject = std::move(r.to.object);
      // The start is left at zero, as it is found from the object when the step runs. The end is
      // meaningful only when toObject is empty: for "to": [800, 900] it is that point, for "to":
      // "MatchZone" it stays zero and the name decides.
      drag.fingers.push_back({r.id, {}, r.to.point});
      drag.seconds = r.seconds;
      drag.hold = r.hold;
    } else if (in.Member("fingers", unused)) {
      app::FingersDragRecord r;
      if (!FieldCodec<app::FingersDragRecord>::Read(r, in, ctx, e)) return false;
      for (size_t i = 0; i < r.fingers.size(); ++i)
        drag.fingers.push_back(
            {r.fingers[i].id.value_or(static_cast<int>(i)), r.fingers[i].from.at, r.fingers[i].to.at});
      drag.seconds = r.seconds;
    } else {
      app::PointDragRecord r;
      if (!FieldCodec<app::PointDragRecord>::Read(r, in, ctx, e)) return false;
      drag.fingers.push_back({r.id, r.from.at, r.to.at});
      drag.seconds = r.seconds;
    }
    return true;
  }
};

}  // namespace engine

namespace app {
namespace {

// One raw touch event. Nothing here checks that the phases of a finger follow one another sensibly
// across steps; that is up to the script.
struct TouchRecord {
  static constexpr const char* kTypeName = "touch";
  int id = 0;
  PhaseName phase;
  float x = 0, y = 0;
  static void Reflect(engine::Reflector<TouchRecord>& r) {
    r.Field("id", &TouchRecord::id).Required().Range(0, 31).Field("phase", &TouchRecord::phase).Required();
    r.Field("x", &TouchRecord::x).Required().Field("y", &TouchRecord::y).Required();
  }
};

struct PointerRecord {
  static constexpr const char* kTypeName = "pointer";
  int button = 0;
  bool down = false;
  float x = 0, y = 0;
  static void Reflect(engine::Reflector<PointerRecord>& r) {
    // The button may be left out and is then 0, while down must be written, so a press and its
    // release are two separate steps.
    r.Field("button", &PointerRecord::button).Range(0, 2).Field("down", &PointerRecord::down).Required();
    r.Field("x", &PointerRecord::x).Required().Field("y", &PointerRecord::y).Required();
  }
};

struct MoveRecord {
  static constexpr const char* kTypeName = "move";
  float x = 0, y = 0;
  static void Reflect(engine::Reflector<MoveRecord>& r) {
    r.Field("x", &MoveRecord::x).Required().Field("y", &MoveRecord::y).Required();
  }
};

struct ActionRecord {
  static constexpr const char* kTypeName = "action";
  std::string object, component, name;
  engine::ActionArg arg;
  static void Reflect(engine::Reflector<ActionRecord>& r) {
    r.Field("object", &ActionRecord::object).Required().NotEmpty();
    // Left out, the component stays empty, which stands for every component with the action.
    // NotEmpty asks for a real name when the field is written.
    r.Field("component", &ActionRecord::component).NotEmpty();
    r.Field("name", &ActionRecord::name).Required().NotEmpty();
    r.Field("arg", &ActionRecord::arg);
  }
};

// One step: its time and exactly one thing to do.
struct StepRecord {
  static constexpr const char* kTypeName = "step";
  double at = 0;
  std::optional<TouchRecord> touch;
  std::optional<PointerRecord> pointer;
  std::optional<MoveRecord> move;
  std::optional<float> wheel;
  std::optional<KeyValue> key;
  std::optional<std::string> press;
  std::optional<ActionRecord> action;
  std::optional<std::string> log;
  std::optional<TapValue> tap;
  std::optional<DragValue> drag;
  std::optional<services::ads::AdsBehaviourChange> ads;

  static void Reflect(engine::Reflector<StepRecord>& r) {
    // Negative times are refused; there is no upper limit.
    r.Field("at", &StepRecord::at).Required().Range(0, kNoLimit);
    r.Field("touch", &StepRecord::touch).Field("pointer", &StepRecord::pointer).Field("move", &StepRecord::move);
    r.Field("wheel", &StepRecord::wheel).Field("key", &StepRecord::key);
    r.Field("press", &StepRecord::press).NotEmpty();
    r.Field("action", &StepRecord::action).Field("log", &StepRecord::log).Field("tap", &StepRecord::tap);
    r.Field("drag", &StepRecord::drag).Field("ads", &StepRecord::ads);
  }
  bool Validate(std::string& error) const {
    // Each has_value adds 0 or 1. A step with only "at" sums to 0 and one with both "tap" and
    // "log" to 2, and both are refused.
    const int kinds = touch.has_value() + pointer.has_value() + move.has_value() + wheel.has_value() + key.has_value() +
                      press.has_value() + action.has_value() + log.has_value() + tap.has_value() + drag.has_value() +
                      ads.has_value();
    if (kinds == 1) return true;
    error = "a step has \"at\" and exactly one of touch, pointer, move, wheel, key, press, action, log, tap, drag, ads";
    return false;
  }

  // Relies on Validate's rule that exactly one kind is set: with two, the first branch would win
  // and the other would be lost. It may be called only on an expiring record, because strings, the
  // action's argument and the drag are moved out of it. Touch, pointer, move and wheel leave the
  // step's kind at its default, Input, and fill only the event.
  ScriptStep ToStep() && {
    ScriptStep step;
    step.at = at;
    engine::InputEvent& input = step.input;
    if (touch) {
      input.kind = engine::InputEvent::Kind::Touch;
      input.id = touch->id;
      input.phase = touch->phase.phase;
      input.position = {touch->x, touch->y};
    } else if (pointer) {
      input.kind = engine::InputEvent::Kind::PointerButton;
      input.id = pointer->button;
      input.down = pointer->down;
      input.position = {pointer->x, pointer->y};
    } else if (move) {
      input.kind = engine::InputEvent::Kind::PointerMove;
      input.position = {move->x, move->y};
    } else if (wheel) {
      input.kind = engine::InputEvent::Kind::Wheel;
      input.wheel = *wheel;
    } else if (key) {
      input.kind = engine::InputEvent::Kind::Key;
      // A key written as a plain string changes the step's kind but still fills the event below,
      // with down true for the press. The object form remains an ordinary input event.
      if (key->tap) step.kind = ScriptStep::Kind::KeyTap;
      input.key = key->key;
      input.down = key->down;
    } else if (press) {
      step.kind = ScriptStep::Kind::Press;
      step.text = std::move(*press);
    } else if (action) {
      step.kind = ScriptStep::Kind::Action;
      step.action = {std::move(action->object), std::move(action->component), std::move(action->name),
                     std::move(action->arg)};
    } else if (log) {
      step.kind = ScriptStep::Kind::Log;
      step.text = std::move(*log);
    } else if (tap) {
      step.kind = ScriptStep::Kind::Tap;
      step.tap = std::move(tap->tap);
    } else if (drag) {
      step.kind = ScriptStep::Kind::Drag;
      step.drag = std::move(drag->drag);
    } else if (ads) {
      step.kind = ScriptStep::Kind::Ads;
      step.ads = *ads;
    }
    return step;
  }
};

// {"steps": [...]}; a plain list of steps is read as its "steps".
struct ScriptRecord {
  static constexpr const char* kTypeName = "script";
  std::vector<StepRecord> steps;
  static void Reflect(engine::Reflector<ScriptRecord>& r) { r.Field("steps", &ScriptRecord::steps).Required(); }
};

}  // namespace

// The last step in the list need not be the last to end, so all of them are compared. A drag at
// 5.5 with 0.6 seconds of travel and 0.3 of hold ends at 6.4, after a log step at 6.0. An empty
// script gives 0.
double InputScript::lastTime() const {
  double last = 0;
  for (const ScriptStep& s : steps)
    last = std::max(last, s.kind == ScriptStep::Kind::Drag ? s.at + s.drag.seconds + s.drag.hold : s.at);
  return last;
}

std::optional<InputScript> ParseInputScript(std::string_view text, std::string& error) {
  ScriptRecord record;
  const bool ok = engine::ReadDataText(
      text, "",
      [&record](const engine::JsonIn& root, engine::LoadContext& ctx, std::string& e) {
        // A bare list is read straight into the same vector that the object form fills, so
        // everything after the reading is common to both.
        if (root.kind() == engine::JsonIn::Kind::Array)
          return engine::FieldCodec<std::vector<StepRecord>>::Read(record.steps, root, ctx, e);
        if (root.kind() != engine::JsonIn::Kind::Object) {
          e = std::string("expected {\"steps\": [...]} or a list of steps, found ") + root.KindName();
          return false;
        }
        return engine::FieldCodec<ScriptRecord>::Read(record, root, ctx, e);
      },
      error);
  if (!ok) return std::nullopt;
  InputScript script;
  script.steps.reserve(record.steps.size());
  // The records are used up by this loop and must not be read after it.
  for (StepRecord& s : record.steps) script.steps.push_back(std::move(s).ToStep());
  // The sort has to be stable to keep file order among equal times: steps at 1.0, 0.5 and 1.0 come
  // out as the second, the first, the third. A plain sort could swap the two at 1.0, and a press
  // might then run ahead of the step meant to prepare it.
  std::stable_sort(script.steps.begin(), script.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return script;
}

}  // namespace app
