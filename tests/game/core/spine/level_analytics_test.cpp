// What a level reports to the three analytics services: the order of the
// calls and the level numbers of a first win and of a loss.
#include <gtest/gtest.h>

#include "game/analytics/init_firebase.h"
#include "services/analytics/cloud_analytics.h"
#include "services/analytics/progression_analytics.h"
#include "services/social/social_sdk.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;
using spine_test::Level;

// Plays a level of the spine scene to a win or a loss and compares the events each analytics
// service has kept. StartSocial is handed to Level, which runs it before loading the scene, and
// Collect flattens the three event lists into strings once the level has ended. The order is
// checked within each service, not between services. The cloud flag is static and outlives a test,
// so the fixture sets it before each one and takes it back afterwards.
class LevelAnalytics : public spine_test::SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    game::InitFireBase::isFireBaseInitialized = true;  // the cloud check has passed
  }
  void TearDown() override {
    game::InitFireBase::isFireBaseInitialized = false;
    SpineTest::TearDown();
  }
  // The social SDK answers in the frame after it is asked: ready before the level's first frame.
  static void StartSocial(knk_test::TestEngine& eng) {
    knk_test::CurrentServices().social().Init([] {});
    eng.Step(1);
  }
};

struct Sent {
  std::vector<std::string> progression, cloud, social;
};

Sent Collect() {
  Sent s;
  for (const auto& e : knk_test::CurrentServices().progression().events())
    s.progression.push_back(std::string(services::ProgressionStatusName(e.status)) + " " + e.progression02);
  for (const auto& e : knk_test::CurrentServices().cloud().events())
    s.cloud.push_back(e.name + " " + e.parameterName + "=" + e.parameterValue);
  // One row per parameter: an event with two parameters gives two rows, and one without any gives
  // none.
  for (const auto& e : knk_test::CurrentServices().social().events())
    for (const auto& [k, v] : e.params) s.social.push_back(e.name + " " + k + "=" + std::to_string(v));
  return s;
}

TEST_F(LevelAnalytics, AFirstWinReportsTheSameLevelNumberWhenStartedAndWhenWon) {
  Level lv({}, 1, 6, {}, StartSocial);
  ASSERT_TRUE(knk_test::CurrentServices().social().IsInitialized());
  lv.StartPlay();
  lv.FindAll();
  // The win waits 2 seconds after the last find. By then the stored level has moved on, but the
  // events must still say 1.
  lv.engine.StepSeconds(2.1f);
  const Sent s = Collect();
  EXPECT_EQ(s.cloud, (std::vector<std::string>{"LevelPlaying EventlevelStart=1", "LevelEnded EventLevelCompleted=1"}));
  EXPECT_EQ(s.social, (std::vector<std::string>{"LevelStarted level=1", "LevelComplete level=1"}));
  EXPECT_EQ(s.progression, (std::vector<std::string>{"Start 1", "Complete 1"}));
}

TEST_F(LevelAnalytics, ALossReportsTheLevelBeingPlayedAndTheEditorSendsNoSocialEvents) {
  struct Case {
    bool editor;
    std::vector<std::string> social;
  } cases[] = {{false, {"LevelStarted level=4", "LevelFailed level=4"}}, {true, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    // Level 4 needs a build list of at least 6, as level n sits at index n + 1. The clock of 1
    // second runs out within the 1.1 seconds stepped below.
    Level lv({.levelTime = 1}, 1, 8, {{"LevelSelected", 4}, {"LevelCompleted", 3}, {"LevelVariantOldUser", 1}},
             [&](knk_test::TestEngine& eng) {
               // Set before the social start and the load, so nothing in the level ever sees the
               // other value.
               eng.engine().platform().isEditor = c.editor;
               StartSocial(eng);
             });
    lv.StartPlay();
    lv.engine.StepSeconds(1.1f);
    ASSERT_EQ(GameHandler::gameState, GameState::Revive);
    GameHandler::gameState = GameState::LevelFailed;
    GameHandler::instance->StateManager();
    const Sent s = Collect();
    EXPECT_EQ(s.cloud, (std::vector<std::string>{"LevelPlaying EventlevelStart=4", "LevelEnded EventLevelFailed=4"}));
    EXPECT_EQ(s.social, c.social);
    EXPECT_EQ(s.progression, (std::vector<std::string>{"Start 4", "Fail 4"}));
    // SetUp runs once per test, not per case; without this the second level would begin with the
    // static state still at LevelFailed.
    Clean();
    game::InitFireBase::isFireBaseInitialized = true;
  }
}

}  // namespace
