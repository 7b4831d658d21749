/*
 * Pins down how ParseInputScript turns JSON text into a time-ordered list of steps, and what it
 * reports when the text is wrong. Three tests parse good scripts and read the fields of the
 * resulting steps by index, so they depend on the order as well as the content. Bad scripts form a
 * table of text and expected message, run through one parameterized test that wants a false result
 * and the message somewhere in the error string. Both outcomes come from the same call: the result
 * converts to false on failure, and the error string then carries the reason.
 */
#include "app/input_script.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using app::ParseInputScript;
using app::ScriptStep;

// The "late" step is first in the file but has the largest time, so it must come out last, at
// index 8. The other eight are already in time order and so move up by one: touch 0, pointer 1,
// move 2, wheel 3, and so on.
TEST(InputScript, ParsesEveryKindOfStepInTimeOrder) {
  std::string error;
  auto script = ParseInputScript(R"({"steps": [
    {"at": 2.0, "log": "late"},
    {"at": 0.5, "touch": {"id": 3, "phase": "began", "x": 10, "y": 20}},
    {"at": 0.5, "pointer": {"button": 1, "down": true, "x": 5, "y": 6}},
    {"at": 0.6, "move": {"x": 7, "y": 8}},
    {"at": 0.7, "wheel": -2},
    {"at": 1.0, "key": "A"},
    {"at": 1.0, "key": {"name": "Escape", "down": false}},
    {"at": 1.5, "press": "Canvas/Pause"},
    {"at": 1.6, "action": {"object": "Level", "component": "Loader", "name": "LoadLevel", "arg": 3}}
  ]})",
                                 error);
  // An ASSERT rather than an EXPECT, because the next line dereferences the result; the parser's
  // own error is printed on failure.
  ASSERT_TRUE(script) << error;
  const auto& s = script->steps;
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[0].input.kind, engine::InputEvent::Kind::Touch);
  EXPECT_EQ(s[0].input.id, 3);
  // The extra parentheses keep the macro from taking the comma inside the braces as an argument
  // separator.
  EXPECT_EQ(s[0].input.position, (engine::Vec2{10, 20}));
  EXPECT_EQ(s[1].input.kind, engine::InputEvent::Kind::PointerButton);  // equal times keep file order
  // The button number arrives in the same id field that holds the finger number for a touch, so id
  // means something only together with kind.
  EXPECT_EQ(s[1].input.id, 1);
  EXPECT_EQ(s[3].input.wheel, -2.0f);
  // A bare key name becomes one KeyTap step, while the object form with "down" becomes a plain
  // Input step carrying a single press or release.
  EXPECT_EQ(s[4].kind, ScriptStep::Kind::KeyTap);
  EXPECT_EQ(s[4].input.key, engine::KeyCode::A);
  EXPECT_EQ(s[5].kind, ScriptStep::Kind::Input);
  EXPECT_FALSE(s[5].input.down);
  EXPECT_EQ(s[6].text, "Canvas/Pause");
  EXPECT_EQ(s[7].action.component, "Loader");
  // std::get throws if the variant holds another type, so this also proves that a JSON number
  // without a fraction is stored as int.
  EXPECT_EQ(std::get<int>(s[7].action.arg), 3);
  EXPECT_EQ(s[8].text, "late");
  EXPECT_DOUBLE_EQ(script->lastTime(), 2.0);
}

TEST(InputScript, ReadsTapsByNameAndDragsOfOneOrMoreFingers) {
  std::string error;
  auto script = ParseInputScript(R"([
    {"at": 1, "tap": "Teacups/Teacup"},
    {"at": 2, "tap": {"object": "Duck", "id": 3}},
    {"at": 3, "drag": {"from": [10, 20], "to": [30, 40], "seconds": 0.5}},
    {"at": 4, "drag": {"fingers": [{"from": [0, 0], "to": [1, 1]}, {"id": 5, "from": [2, 2], "to": [3, 3]}], "seconds": 2}},
    {"at": 5, "drag": {"object": "Apple", "to": "MatchZone"}},
    {"at": 6, "drag": {"object": "Cup", "to": [500, 900], "seconds": 1, "hold": 0}}
  ])",
                                 error);
  ASSERT_TRUE(script) << error;
  const auto& s = script->steps;
  EXPECT_EQ(s[0].kind, ScriptStep::Kind::Tap);
  EXPECT_EQ(s[0].tap.object, "Teacups/Teacup");
  // The short form, just a name, leaves the finger at 0; the object form can choose another one.
  EXPECT_EQ(s[0].tap.finger, 0);
  EXPECT_EQ(s[1].tap.finger, 3);
  // A drag written with a bare "from" and "to" is stored as a list of one finger, the same shape
  // as the "fingers" form.
  ASSERT_EQ(s[2].drag.fingers.size(), 1u);
  EXPECT_EQ(s[2].drag.fingers[0].to, (engine::Vec2{30, 40}));
  EXPECT_DOUBLE_EQ(s[2].drag.seconds, 0.5);
  ASSERT_EQ(s[3].drag.fingers.size(), 2u);
  EXPECT_EQ(s[3].drag.fingers[0].id, 0);
  EXPECT_EQ(s[3].drag.fingers[1].id, 5);
  // An object carried to an object, with the default pace, or to a point.
  EXPECT_EQ(s[4].drag.object, "Apple");
  EXPECT_EQ(s[4].drag.toObject, "MatchZone");
  // Neither "seconds" nor "hold" is given here, so these are the defaults for carrying an object.
  // A drag between two points has no such default: the error table expects it to fail without
  // "seconds".
  EXPECT_DOUBLE_EQ(s[4].drag.seconds, 0.6);
  EXPECT_DOUBLE_EQ(s[4].drag.hold, 0.3);
  EXPECT_TRUE(s[5].drag.toObject.empty());
  // A point as target goes into the first finger's "to", so an object drag has a finger entry even
  // though the script lists none.
  EXPECT_EQ(s[5].drag.fingers[0].to, (engine::Vec2{500, 900}));
  // A drag counts until it ends, not when it starts: the last one begins at 6 and takes 1 second
  // with no hold, which gives 7. The one before it ends sooner, at 5 + 0.6 + 0.3 = 5.9.
  EXPECT_DOUBLE_EQ(script->lastTime(), 7.0);
}

// All three steps share time 0, so the indexes below rely on equal times keeping file order.
TEST(InputScript, AcceptsAPlainListAndTypedArguments) {
  std::string error;
  auto script = ParseInputScript(R"([
    {"at": 0, "action": {"object": "A", "name": "F", "arg": 1.5}},
    {"at": 0, "action": {"object": "A", "name": "S", "arg": "text"}},
    {"at": 0, "action": {"object": "A", "name": "B", "arg": true}}
  ])",
                                 error);
  ASSERT_TRUE(script) << error;
  EXPECT_EQ(std::get<float>(script->steps[0].action.arg), 1.5f);
  EXPECT_EQ(std::get<std::string>(script->steps[1].action.arg), "text");
  EXPECT_EQ(std::get<bool>(script->steps[2].action.arg), true);
}

// One row of the error table. The message may be just a fragment of the full error, since it is
// searched for as a substring.
struct BadScript {
  const char* text;
  const char* message;  // the error names the step and the field
};

class InputScriptErrors : public testing::TestWithParam<BadScript> {};

TEST_P(InputScriptErrors, NamesTheStepAndField) {
  std::string error;
  EXPECT_FALSE(ParseInputScript(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputScriptErrors,
    testing::Values(
        BadScript{"{\"steps\": [\n{\"at\": 1,}]}", "line 2"}, BadScript{R"({"steps": {}})", "\"steps\" must be a list"},
        BadScript{"[[[[555.555555e527]", "not valid JSON: "},
        BadScript{R"({"stepz": []})", "unknown top-level field \"stepz\""},
        BadScript{R"([{"log": "x"}])", "step 1: \"step\" needs \"at\""},
        BadScript{R"([{"at": -1, "log": "x"}])", "step 1: \"at\" must not be negative"},
        BadScript{R"([{"at": "soon", "log": "x"}])", "step 1: \"at\" must be a number"},
        BadScript{R"([{"at": 0, "log": "a"}, {"at": 1}])", "step 2: a step has \"at\" and exactly one of"},
        BadScript{R"([{"at": 0, "log": "a", "wheel": 1}])", "step 1: a step has \"at\" and exactly one of"},
        BadScript{R"([{"at": 0, "glide": {}}])", "step 1: unknown field \"glide\""},
        BadScript{R"([{"at": 0, "tap": {}}])", "step 1: \"tap\" needs \"object\""},
        BadScript{R"([{"at": 0, "tap": {"object": "Cup", "id": 40}}])", "\"tap\": \"id\" must be 0 to 31"},
        BadScript{R"([{"at": 0, "drag": {"from": [1, 2], "to": [3, 4]}}])", "\"drag\" needs \"seconds\""},
        BadScript{R"([{"at": 0, "drag": {"from": [1], "to": [3, 4], "seconds": 1}}])",
                  "\"drag\": \"from\" must be [x, y]"},
        BadScript{R"([{"at": 0, "drag": {"from": ["a", 1], "to": [3, 4], "seconds": 1}}])",
                  "step 1: \"drag\": \"from\" must be a number"},  // quoted once
        BadScript{R"([{"at": 0, "drag": {"fingers": [], "seconds": 1}}])", "list of 1 to 10 fingers"},
        BadScript{R"([{"at": 0, "drag": {"object": "Apple"}}])", "\"drag\" needs \"to\""},
        BadScript{R"([{"at": 0, "drag": {"object": "", "to": "MatchZone"}}])", "\"drag\": \"object\" must be"},
        BadScript{R"([{"at": 0, "drag": {"object": "Apple", "to": "Zone", "hold": -1}}])",
                  "\"hold\" must be 0 to 3600"},
        BadScript{R"([{"at": 0, "drag": {"object": "Apple", "to": "Zone", "from": [1, 2]}}])",
                  "unknown field \"from\""},
        BadScript{
            R"([{"at": 0, "drag": {"fingers": [{"from": [0, 0], "to": [1, 1]}, {"id": 0, "from": [0, 0], "to": [1, 1]}], "seconds": 1}}])",
            "two fingers have one id"},
        BadScript{R"([{"at": 0, "touch": {"id": 0, "phase": "hover", "x": 1, "y": 1}}])",
                  "step 1: \"touch\": \"phase\""},
        BadScript{R"([{"at": 0, "touch": {"id": 0, "phase": "began", "x": 1}}])", "\"touch\" needs \"y\""},
        BadScript{R"([{"at": 0, "touch": {"id": 0.5, "phase": "began", "x": 1, "y": 1}}])",
                  "\"id\" must be an integer"},
        BadScript{R"([{"at": 0, "touch": {"id": 0, "phase": "began", "x": 1, "y": 1, "z": 0}}])",
                  "unknown field \"z\""},
        BadScript{R"([{"at": 0, "pointer": {"button": 5, "down": true, "x": 1, "y": 1}}])",
                  "\"button\" must be 0, 1 or 2"},
        // Numbers that an int would wrap into range.
        BadScript{R"([{"at": 0, "pointer": {"button": 4294967296, "down": true, "x": 1, "y": 1}}])",
                  "\"button\" must be 0, 1 or 2"},
        BadScript{R"([{"at": 0, "touch": {"id": 4294967296, "phase": "began", "x": 1, "y": 1}}])",
                  "\"touch\": \"id\" must be 0 to 31"},
        BadScript{R"([{"at": 0, "touch": {"id": -1, "phase": "began", "x": 1, "y": 1}}])",
                  "\"touch\": \"id\" must be 0 to 31"},
        BadScript{R"([{"at": 0, "key": "Hyper"}])", "unknown key \"Hyper\""},
        BadScript{R"([{"at": 0, "key": {"name": "A"}}])", "\"key\" needs \"down\""},
        BadScript{R"([{"at": 0, "press": ""}])", "\"press\" must be a non-empty string"},
        BadScript{R"([{"at": 0, "action": {"name": "X"}}])", "\"action\" needs \"object\""},
        BadScript{R"([{"at": 0, "action": {"object": "A", "name": "X", "arg": [1]}}])", "\"arg\" must be"},
        BadScript{R"([{"at": 0, "action": {"object": "A", "name": "X", "arg": 99999999999}}])", "out of the int range"},
        BadScript{R"([{"at": 0, "ads": {"loadSeconds": -1}}])", "step 1: \"ads\": \"loadSeconds\" must be"},
        BadScript{R"([{"at": 0, "ads": {"watchToEnd": "yes"}}])", "\"watchToEnd\" must be true or false"},
        BadScript{R"([{"at": 0, "ads": {"speed": 2}}])", "\"ads\": unknown field \"speed\""}),
    // Named by the message each case looks for: "13_drag_from_must_be_x_y".
    [](const testing::TestParamInfo<BadScript>& info) {
      // The index keeps names unique when rows expect the same message, as the two "button" rows
      // do. It also means the name is never empty, so back() is valid and the trimming loop stops
      // at a digit at the latest.
      std::string name = std::to_string(info.index) + "_";
      // Test names may hold only letters, digits and underscores, so each run of other characters
      // shrinks to one underscore. The closing bracket of "[x, y]" leaves one at the end, which
      // the last loop removes.
      for (const char* c = info.param.message; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        else if (name.back() != '_') name += '_';
      while (name.back() == '_') name.pop_back();
      return name;
    });

}  // namespace
