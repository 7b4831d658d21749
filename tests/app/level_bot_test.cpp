// The level bot: what it takes from the objective, what it counts as seen,
// and `knickknack bot` playing the shipped first level and copies of it
// changed to hide objects from it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/bot/view.h"
#include "engine/camera/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "tests/support/binary_test.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using knk_test::Outcome;

TEST(LevelBotKinds, TheObjectiveNamesTheKindObjectsAreNamedBy) {
  struct Case {
    const char* text;
    const char* kind;
  };
  for (const Case& c : {Case{"FIND 5 TEACUP", "TEACUP"}, Case{"DIFFUSE 5 BOMB", "BOMB"},
                        Case{"FIND 5 COFFEE CUP", "COFFEECUP"}, Case{"FIND 12 RUBIK'S CUBE", "RUBIKSCUBE"},
                        Case{"PAUSED", ""}, Case{"FIND TEACUP", ""}})
    EXPECT_EQ(app::bot::KindFromObjective(c.text), c.kind) << c.text;
  for (const char* name : {"Teacup", "teacup 3", "Teacup(Clone)", "Tea cup_2", "TEACUP (1)"})
    EXPECT_EQ(app::bot::KindOf(name), "TEACUP") << name;
  EXPECT_EQ(app::bot::KindOf("Teapot"), "TEAPOT");
}

// A cup straight ahead of an orthographic camera, and between them a wall
// of each kind. The wall has no collider: only what is drawn may hide.
TEST(LevelBotView, WhatIsDrawnInFrontHidesAnObjectAndAGhostDoesNot) {
  struct Case {
    const char* wall;  // the wall's renderer fields; empty: no wall
    bool seen;
  };
  for (const Case& c : {Case{"", true}, Case{R"({"mesh": "Cube"})", false},
                        Case{R"({"mesh": "Cube", "materials": ["GhostMaterial"]})", true}}) {
    SCOPED_TRACE(c.wall);
    knk_test::TestEngine t(knk_test::FixtureContent("render"));
    std::string wall = *c.wall ? std::string(R"(, {"id": 3, "name": "Wall", "position": [0, 0, -2], "scale": [4, 4, 0.2],
        "components": [{"type": "MeshRenderer", "fields": )") + c.wall + "}]}"
                               : std::string();
    t.Load(R"({"objects": [
      {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
       "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 3}}]},
      {"id": 2, "name": "Cup", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}},
                                              {"type": "SphereCollider"}]})" +
           wall + "]}");
    t.Step();
    app::bot::View view(t.engine());
    const auto cups = view.ObjectsOfKind("CUP");
    ASSERT_EQ(cups.size(), 1u);
    app::bot::SeenObject seen;
    EXPECT_EQ(view.Seen(*cups[0], seen), c.seen);
    if (c.seen) {
      EXPECT_NEAR(seen.point.x, 540, 2);
      EXPECT_NEAR(seen.point.y, 960, 2);
    }
  }
}

class LevelBot : public knk_test::BinaryTest {
 protected:
  // A copy of the shipped content whose first level is the small room of
  // primitives the first level once was, as `edit` changes it.
  fs::path ContentWith(const std::function<void(nlohmann::json&)>& edit, const std::string& folder = "content") {
    const fs::path content = dir_ / folder;
    fs::copy(KNK_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path scene = content / "scenes" / "Level1.json";
    nlohmann::json level =
        nlohmann::json::parse(knk_test::Slurp(fs::path(KNK_TEST_FIXTURES) / "levels" / "PrimitiveLevel1.json"));
    edit(level);
    std::ofstream(scene) << level.dump(1);
    return content;
  }
  Outcome Bot(const fs::path& content, const std::string& more) {
    return Exec("bot --content '" + content.string() + "' --data-dir '" + (dir_ / "data").string() + "' " + more);
  }
  static void AddBox(nlohmann::json& level, int id, const std::string& name, nlohmann::json position,
                     nlohmann::json rotation, nlohmann::json scale) {
    level["objects"].push_back({{"id", id},
                                {"name", name},
                                {"position", position},
                                {"rotation", rotation},
                                {"scale", scale},
                                {"components", {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Cube"}}}}}}});
  }
  static nlohmann::json& Child(nlohmann::json& level, const std::string& parent, int id) {
    for (auto& o : level["objects"])
      if (o["name"] == parent)
        for (auto& c : o["children"])
          if (c["id"] == id) return c;
    throw std::runtime_error("no such object in the fixture");
  }
};

// The shipped first level, both variants: the new player's variant through
// the tutorial hand, never four taps within a second.
TEST_F(LevelBot, WinsTheShippedFirstLevelAsANewPlayerAndAsAReturningOne) {
  Outcome run = Bot(KNK_CONTENT_DIR, "--level 1 --screen 720x1280 --log");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("| 1 | 0 | 720x1280 | GenericLevel | new | 1 | won |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("| 1 | 1 | 720x1280 | GenericLevel | returning | 1 | won |"), std::string::npos) << run.out;
  // Then as returning players with other seeds, until each variant's nine
  // candidates have all been picked.
  EXPECT_NE(run.out.find("| 1 | 0 | 720x1280 | GenericLevel | returning | 2 | won |"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("NOT WON"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("never picked"), std::string::npos) << run.out;
  const auto tutorial = run.out.find("FoundObject"), firstTap = run.out.find("Bot: tap at");
  ASSERT_NE(tutorial, std::string::npos) << "the first find is the tutorial's\n" << run.out;
  EXPECT_EQ(run.out.find("Bot: tap at", firstTap + 1) > tutorial, true) << "no tap before the hand's\n" << run.out;
  EXPECT_EQ(run.out.find("Rapid taps"), std::string::npos) << run.out;
}

// A wall without a collider stands between the opening pose and the whole
// room: a tap through it would find the ducks, but the bot may not see
// them until it has turned the camera.
TEST_F(LevelBot, TurnsTheCameraAroundAWallThatHidesTheRoomFromTheOpeningPose) {
  const fs::path content =
      ContentWith([](nlohmann::json& level) { AddBox(level, 9000, "Screen Wall", {0, 3, -5.5}, {0, 0, 0}, {30, 24, 0.1}); });
  Outcome run = Bot(content, "--level 1 --variant 1 --screen 720x1280");
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const auto row = run.out.find("| 1 | 1 | 720x1280 | GenericLevel | returning | 1 | won |");
  ASSERT_NE(row, std::string::npos) << run.out;
  int taps = 0, poses = 0;
  float seconds = 0, limit = 0;
  ASSERT_EQ(std::sscanf(run.out.c_str() + row, "| 1 | 1 | 720x1280 | GenericLevel | returning | 1 | won | %f | %f | %d | %d |", &seconds,
                        &limit, &taps, &poses),
            4)
      << run.out;
  EXPECT_GE(poses, 3) << run.out;
  EXPECT_EQ(taps, 5) << "no tap wasted on a duck behind the wall\n" << run.out;
}

// Five of the nine ducks shut in boxes: at least one of the five the level
// picks cannot be seen from anywhere, and the bot says which.
TEST_F(LevelBot, NamesTheObjectNoCameraPoseShowsAndFails) {
  const fs::path content = ContentWith([](nlohmann::json& level) {
    for (int id : {4000, 4010, 4020, 4030, 4040}) {
      nlohmann::json p = Child(level, "Ducks", id)["position"];
      AddBox(level, 9000 + id, "Duck Box", {p[0], p[1].get<float>() + 0.3f, p[2]}, {0, 0, 0}, {1.6, 1.6, 1.6});
    }
  });
  Outcome run = Bot(content, "--level 1 --variant 1 --screen 720x1280");
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("| 1 | 1 | 720x1280 | GenericLevel | returning | 1 | NOT WON |"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("level 1 variant 1 720x1280 not won"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("level 1 variant 1 720x1280: Ducks/Duck at ("), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("never seen unhidden from"), std::string::npos) << run.out;
}

// What the bot cannot play fails with the reason a designer can act on.
TEST_F(LevelBot, FailsClearlyWhatItCannotPlayAndRefusesBadOptions) {
  struct Case {
    const char* folder;
    std::function<void(nlohmann::json&)> edit;
    const char* says;
    const char* play;
  };
  const Case cases[] = {
      // The tutorial's teacup where a tall phone does not show it, and the
      // camera locked until it is found: a new player could do nothing.
      {"tutorial",
       [](nlohmann::json& level) { Child(level, "Teacups", 3000)["position"] = {-3.2, 0.95, 1.4}; },
       ": the tutorial hand points at (", "--level 1 --variant 0 --screen 1080x2400"},
      {"sort",
       [](nlohmann::json& level) {
         for (auto& o : level["objects"])
           if (o["name"] == "LevelManager") o["components"][0]["fields"]["levelType"] = 3;
       },
       // A level marked as a sort level without its containers: nothing to carry.
       "not won: the bot found nothing more to try", "--level 1 --variant 1 --screen 720x1280"},
      {"misnamed",
       [](nlohmann::json& level) {
         for (auto& o : level["objects"])
           if (o["name"] == "Ducks")
             for (auto& c : o["children"]) c["name"] = "Rubber Duck";
       },
       ": Ducks/Rubber Duck at (", "--level 1 --variant 1 --screen 720x1280"},
  };
  for (const Case& c : cases) {
    Outcome run = Bot(ContentWith(c.edit, c.folder), c.play);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
  }

  Outcome level = Bot(KNK_CONTENT_DIR, "--level 99");
  EXPECT_EQ(level.status, 2);
  EXPECT_NE(level.err.find("--level 99: the build list has "), std::string::npos) << level.err;
  Outcome variant = Bot(KNK_CONTENT_DIR, "--level 1 --variant 4 --screen 720x1280");
  EXPECT_EQ(variant.status, 2);
  EXPECT_NE(variant.out.find("the level has 2 variants"), std::string::npos) << variant.out;
  EXPECT_EQ(Bot(KNK_CONTENT_DIR, "--screen 12").status, 2);
}

}  // namespace
