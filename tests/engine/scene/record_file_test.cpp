// Data files read as records: the rules a record states (required fields,
// ranges, text that must not be empty), JSON's own bools, and one form of
// message for every malformed data file the game reads: the input script,
// the test ads' behaviour file and the build list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "engine/scene/record_file.h"
#include "engine/scene/reflector.h"
#include "services/ads/ads_behaviour_json.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

struct Shelf {
  static constexpr const char* kTypeName = "shelf";
  std::string label;
  int slots = 4;
  bool lit = false;
  std::optional<double> tilt;  // degrees
  static void Reflect(engine::Reflector<Shelf>& r) {
    r.Field("label", &Shelf::label).Required().NotEmpty().Field("slots", &Shelf::slots).Range(1, 8);
    r.Field("lit", &Shelf::lit).Field("tilt", &Shelf::tilt).Range(-45, 45);
  }
};

struct Room {
  static constexpr const char* kTypeName = "room";
  std::vector<Shelf> shelves;
  std::map<std::string, std::string> notes;
  std::vector<int> sizes;
  static void Reflect(engine::Reflector<Room>& r) {
    r.Field("shelves", &Room::shelves).Required().Field("notes", &Room::notes).Field("sizes", &Room::sizes);
  }
};

TEST(RecordFile, ReadsARecordWithItsDefaultsAndOptionalFields) {
  Room room;
  std::string error;
  ASSERT_TRUE(engine::ReadRecordText(
      R"({"shelves": [{"label": "Top", "tilt": -10}, {"label": "Low", "slots": 8, "lit": true}],
          "notes": {"9": "Findable"}})",
      "room.json", room, error))
      << error;
  ASSERT_EQ(room.shelves.size(), 2u);
  EXPECT_EQ(room.shelves[0].slots, 4);
  EXPECT_EQ(room.shelves[0].tilt, -10.0);
  EXPECT_FALSE(room.shelves[1].tilt.has_value());
  EXPECT_TRUE(room.shelves[1].lit);
  EXPECT_EQ(room.notes.at("9"), "Findable");
}

TEST(RecordFile, RefusesTheFirstFaultWithTheFileTheFieldAndTheReason) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"shelves": [{"label": "Top"}, {"slots": 2}]})", R"(room.json: shelf 2: "shelf" needs "label")"},
      {R"({"shelves": [{"label": ""}]})", R"(room.json: shelf 1: "label" must be a non-empty string)"},
      {R"({"shelves": [{"label": "A", "slots": 9}]})", R"(room.json: shelf 1: "slots" must be 1 to 8)"},
      {R"({"shelves": [{"label": "A", "tilt": 50}]})", R"(room.json: shelf 1: "tilt" must be -45 to 45)"},
      // A scene's 0 and 1 stand for bools; a data file says true or false.
      {R"({"shelves": [{"label": "A", "lit": 1}]})",
       R"(room.json: shelf 1: "lit" must be true or false, not an integer)"},
      {R"({"shelves": [{"label": "A", "label": "B"}]})", R"(room.json: shelf 1: "label" is given more than once)"},
      {R"({"shelves": [{"label": "A", "depth": 2}]})", R"(room.json: shelf 1: unknown field "depth")"},
      {R"({"shelves": [], "doors": 2})", R"(room.json: unknown top-level field "doors")"},
      {R"({"shelves": [], "notes": {"8": 3}})", R"(room.json: "notes": "8" must be a string, not an integer)"},
      {R"({"shelves": [], "sizes": [1, "x"]})", R"(room.json: "sizes": item 2 must be an integer, not a string)"},
      {R"({"shelves": {}})", R"(room.json: "shelves" must be a list)"},
      {R"({})", R"(room.json: the file needs "shelves")"},
      {R"([1])", R"(room.json: the file must be an object)"},
      {"{\"shelves\": [\n{\"label\": 1,}]}", "room.json: not valid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Room room;
    std::string error;
    EXPECT_FALSE(engine::ReadRecordText(c.text, "room.json", room, error));
    EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message);
  }
}

// The three data files a player's run reads, each given a value of the
// wrong type: each message names the file (the runner puts the script's
// name in front of its message), the field and the reason, in one form.
TEST(RecordFile, AMalformedScriptAdsFileAndBuildListSayWhatIsWrongInOneForm) {
  knk_test::TempDataDir dir;
  auto write = [&](const char* name, const char* text) {
    std::ofstream(dir.path() / name) << text;
    return (dir.path() / name).string();
  };

  std::string script;
  EXPECT_FALSE(app::ParseInputScript(R"({"steps": [{"at": "soon", "log": "x"}]})", script));
  EXPECT_EQ(script, R"(step 1: "at" must be a number, not a string)");

  std::string ads;
  const std::string adsFile = write(services::ads::kAdsBehaviourFile, R"({"videoSeconds": "long"})");
  EXPECT_FALSE(services::ads::ReadAdsBehaviourFile(adsFile, ads));
  EXPECT_EQ(ads, adsFile + R"(: "videoSeconds" must be a number, not a string)");

  write("build.json", R"({"scenes": ["scenes/Splash.json", 2]})");
  knk_test::TestEngineOptions options;
  options.contentDir = dir.path().string();
  knk_test::TestEngine eng(options);
  EXPECT_FALSE(eng.engine().Boot(0));
  EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{(dir.path() / "build.json").string() +
                                                        R"(: "scenes": item 2 must be a string, not an integer)"});
}

}  // namespace
