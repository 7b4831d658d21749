// PlayerPref: the designer tool that writes one key, set up in a scene file
// and run through its reflected action, as a button or script runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "game/core/player_pref.h"
#include "tests/support/test_engine.h"

namespace {

using engine::PlayerPrefs::GetFloat;
using engine::PlayerPrefs::GetInt;
using engine::PlayerPrefs::GetString;
using engine::PlayerPrefs::HasKey;

// Puts one PlayerPref component into a scene written as JSON text, runs its action, and compares
// what is left in the key store and the log. Scene builds the text, RunTool loads it and calls the
// action by name, and the tests then read the result through the free PlayerPrefs functions. The
// looping tests make a new engine per case, so a key left by one case can't satisfy the next. Tag
// and value go into the text unescaped, so a quote or backslash in either would break the JSON.
std::string Scene(const std::string& tag, const std::string& value, int dataType) {
  return R"({"objects": [{"id": 1, "name": "Tools", "components": [{"type": "PlayerPref", "fields":
      {"playerPrefSetting": {"playerPref_Tag": ")" +
         tag + R"(", "playerPref_Value": ")" + value + R"(", "dataType": )" + std::to_string(dataType) + "}}}]}]}";
}

// Loads a Tools object with the setting into `eng` and runs SetPlayerPref by
// name; the log then holds only what the action wrote.
void RunTool(knk_test::TestEngine& eng, const std::string& tag, const std::string& value, int dataType) {
  // A failed ASSERT here returns from RunTool only; the calling test still goes on to its own
  // checks.
  ASSERT_EQ(eng.Load(Scene(tag, value, dataType)).errors, 0);
  engine::GameObject* tools = eng.world().Find("Tools");
  ASSERT_NE(tools, nullptr);
  auto* pref = tools->GetComponent<game::PlayerPref>();
  ASSERT_NE(pref, nullptr);
  eng.log().Clear();
  ASSERT_TRUE(eng.world().CallAction(*pref, "SetPlayerPref", {}));
}

TEST(PlayerPrefTool, TheSceneSetsTheNestedSettingAndItsType) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(Scene("ShowcaseVisited", "1", 1)).errors, 0);
  auto* pref = eng.world().Find("Tools")->GetComponent<game::PlayerPref>();
  EXPECT_EQ(pref->playerPrefSetting.playerPref_Tag, "ShowcaseVisited");
  EXPECT_EQ(pref->playerPrefSetting.playerPref_Value, "1");
  EXPECT_EQ(pref->playerPrefSetting.dataType, game::PlayerPref::DataType::int_);
}

TEST(PlayerPrefTool, WritesTheValueAsTheChosenTypeAndConfirmsIt) {
  struct Case {
    int dataType;
    const char* value;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // Only the column that belongs to dataType is compared; the others are filler. The lowest int is
  // written as -2147483647 - 1 because 2147483648 doesn't fit an int before the minus is applied.
  const Case cases[] = {
      {1, "42", 42, 0, ""},
      {1, "-7", -7, 0, ""},
      {1, "0", 0, 0, ""},
      {1, "2147483647", 2147483647, 0, ""},
      {1, "-2147483648", -2147483647 - 1, 0, ""},
      {2, "0.5", 0, 0.5f, ""},
      {2, "-2.25", 0, -2.25f, ""},
      {2, "3", 0, 3.0f, ""},
      {2, "1e3", 0, 1000.0f, ""},
      {3, "hello world", 0, 0, "hello world"},
      {3, "12abc", 0, 0, "12abc"},
      {3, "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.dataType) + " value \"" + c.value + "\"");
    knk_test::TestEngine eng;  // its own store per case
    RunTool(eng, "Key", c.value, c.dataType);
    ASSERT_TRUE(HasKey("Key"));
    switch (c.dataType) {
      // The fallbacks 99 and "default" match no expected value, so a key that can't be read back
      // is not mistaken for a stored 0 or an empty string.
      case 1: EXPECT_EQ(GetInt("Key", 99), c.asInt); break;
      case 2: EXPECT_FLOAT_EQ(GetFloat("Key", 99), c.asFloat); break;
      case 3: EXPECT_EQ(GetString("Key", "default"), c.asString); break;
    }
    // The line repeats the text as typed: "1e3" is stored as 1000 but logged as 1e3.
    EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{std::string("The Value of : Key Is ") + c.value});
  }
}

TEST(PlayerPrefTool, NoneStoresNothingButStillConfirms) {
  knk_test::TestEngine eng;
  RunTool(eng, "Key", "5", 0);
  EXPECT_FALSE(HasKey("Key"));
  EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{"The Value of : Key Is 5"});
}

TEST(PlayerPrefTool, AValueThatDoesNotParseStoresNothingAndSaysWhy) {
  struct Case {
    int dataType;
    const char* value;
    const char* typeName;
  };
  // The whole text must be a number in range. strtof and strtol skip leading spaces, and strtof
  // also reads "nan" and "inf", so a parser that trusts them alone would fail these cases.
  const Case cases[] = {
      {1, "12abc", "int"}, {1, "", "int"},          {1, "1e99", "int"},  {1, "99999999999", "int"},
      {1, "1.5", "int"},   {1, " 5", "int"},        {1, "abc", "int"},   {1, "-", "int"},
      {2, "abc", "float"}, {2, "", "float"},        {2, "1.5x", "float"}, {2, "1e99", "float"},
      {2, "nan", "float"}, {2, "inf", "float"},     {2, "0.5 ", "float"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + c.typeName + " value \"" + c.value + "\"");
    knk_test::TestEngine eng;
    engine::PlayerPrefs::SetString("Key", "before");  // a value it must leave alone
    RunTool(eng, "Key", c.value, c.dataType);
    EXPECT_EQ(GetString("Key"), "before");
    // Fatal, because indexing an empty list below would be undefined.
    ASSERT_EQ(eng.log().lines().size(), 1u);
    EXPECT_EQ(eng.log().lines()[0].text,
              std::string("PlayerPref: \"") + c.value + "\" is not a valid " + c.typeName + "; \"Key\" was not set");
    EXPECT_EQ(eng.log().lines()[0].level, engine::LogLevel::Info);  // not an error: the game goes on
  }
}

TEST(PlayerPrefTool, AnUnknownTypeNumberStoresNothing) {
  knk_test::TestEngine eng;
  // The load inside RunTool must report no error for 9, so the number is turned down by the action
  // and not by the loader.
  RunTool(eng, "Key", "5", 9);
  EXPECT_FALSE(HasKey("Key"));
  EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{"PlayerPref: data type 9 is unknown; \"Key\" was not set"});
}

}  // namespace
