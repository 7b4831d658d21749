// The first level's saved progress under the faults players meet: a win
// interrupted by a kill, Restart pressed twice on the win panel, a stored
// level beyond the build and sums at the top of the int range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "engine/runtime/facades.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "tests/game/hidden/shipped_level1.h"
#include "tests/support/kill_at_write.h"

namespace {

namespace fs = std::filesystem;
using game::GameHandler;
using game::GameState;
using engine::PlayerPrefs::GetInt;
using Level1Progress = spine_test::SpineTest;

// Two copies of the first level after the menu: levels 1 and 2, so a win of
// level 1 does not wrap.
const std::vector<std::string> kTwoLevels = {"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json",
                                             "scenes/Level1.json"};

// Finds every object of the level the way a find does and waits out the win
// routine.
void Win(knk_test::TestEngine& e) {
  auto* level = e.world().FindObjectOfType<game::Level_Handler>();
  ASSERT_NE(level, nullptr);
  ASSERT_FALSE(level->objs_Hidden.empty());
  while (!level->objs_Hidden.empty()) {
    level->objs_Hidden.front()->ObjectFound();
    e.Step(1);
  }
  e.StepSeconds(2.1f);
  ASSERT_EQ(GameHandler::gameState, GameState::LevelComplete);
}

void StartLevel(knk_test::TestEngine& e, const std::vector<std::pair<std::string, int>>& prefs) {
  game::RegisterShellTypes();
  for (const auto& [key, value] : prefs) e.engine().prefs().SetInt(key, value);
  e.engine().scenes().SetBuildList(kTwoLevels);
  ASSERT_TRUE(e.engine().scenes().LoadSceneNow(2));
  e.StepSeconds(2.2f);  // past the objective panel
}

TEST_F(Level1Progress, RestartPressedTwiceOnTheWinPanelReplaysTheLevelJustWon) {
  knk_test::TestEngine e(spine_test::Shipped::Options());
  StartLevel(e, {{"Tutorial", 1}});
  Win(e);
  ASSERT_EQ(GetInt("LevelSelected"), 2);
  ASSERT_EQ(GetInt("LevelVariant1"), 1);
  engine::GameObject* restart = e.world().Find("Canvas/Win/Restart");
  ASSERT_NE(restart, nullptr);
  ASSERT_TRUE(e.engine().pressButton(*restart));
  e.Step(1);
  ASSERT_TRUE(e.engine().pressButton(*restart));  // an impatient second press
  EXPECT_EQ(GetInt("LevelSelected"), 1);
  EXPECT_EQ(GetInt("LevelVariant1"), 0);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("LevelVariant2"));
  e.StepSeconds(3.5f);  // the loading screen's two seconds and the load
  EXPECT_EQ(engine::Scenes::activeBuildIndex(), 2);  // level 1 again
}

TEST_F(Level1Progress, AStoredLevelOutsideTheBuildIsReadAsTheNearestLevel) {
  struct Case {
    int stored;
    int played;
  } cases[] = {{INT_MAX, 2}, {3, 2}, {0, 1}, {-40, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    knk_test::TestEngine e(spine_test::Shipped::Options());
    // A returning player without the one-time variant set-up: it must set
    // up the levels of the build, not billions of keys.
    StartLevel(e, {{"Tutorial", 1}, {"LevelCompleted", 5}, {"LevelSelected", c.stored}});
    auto* level = e.world().FindObjectOfType<game::Level_Handler>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelSelected, c.played);
    EXPECT_EQ(level->objs_Hidden.size(), 5u);
    bool logged = false;
    for (const auto& line : e.log().lines())
      logged = logged || line.text.find("LevelSelected " + std::to_string(c.stored) + " is outside") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_LE(e.engine().prefs().List().size(), 8u);
    EXPECT_EQ(GetInt("LevelVariantOldUser"), c.played >= 2 ? 1 : 0);

    Win(e);
    EXPECT_EQ(GetInt("LevelSelected"), c.played == 2 ? 1 : 2);  // the last level wraps to 1
    spine_test::SpineTest::Clean();
  }
}

TEST_F(Level1Progress, AWinAtTheTopOfTheIntRangeKeepsTheSumsThere) {
  knk_test::TestEngine e(spine_test::Shipped::Options());
  StartLevel(e, {{"Tutorial", 1}, {"LevelCompleted", INT_MAX}, {"PlayerCash", INT_MAX - 3}, {"LevelVariant1", INT_MAX}});
  Win(e);
  EXPECT_EQ(GetInt("PlayerCash"), INT_MAX);
  EXPECT_EQ(GetInt("LevelCompleted"), INT_MAX);
  EXPECT_EQ(GetInt("LevelSelected"), 2);
  EXPECT_EQ(GetInt("LevelVariant1"), 0);  // past the last variant: back to the first
}

// --- A win cut short by a kill -------------------------------------------

// A returning player's saved state before the win, and after the whole win.
const std::vector<std::pair<std::string, int>> kBefore = {
    {"Tutorial", 1}, {"LevelSelected", 1}, {"LevelCompleted", 3}, {"PlayerCash", 50}, {"LevelVariantOldUser", 1}};
const std::vector<std::pair<std::string, int>> kAfter = {
    {"Tutorial", 1}, {"LevelSelected", 2}, {"LevelCompleted", 4}, {"PlayerCash", 60}, {"LevelVariantOldUser", 1},
    {"LevelVariant1", 1}};

// In the forked player: the first level won by a returning player.
bool PlayTheWin(const fs::path& data) {
  knk_test::TestEngineOptions options = spine_test::Shipped::Options();
  options.dataDir = data.string();
  knk_test::TestEngine e(options);
  game::RegisterShellTypes();
  e.engine().scenes().SetBuildList(kTwoLevels);
  if (!e.engine().scenes().LoadSceneNow(2)) return false;
  e.StepSeconds(2.2f);
  auto* level = e.world().FindObjectOfType<game::Level_Handler>();
  if (level == nullptr) return false;
  while (!level->objs_Hidden.empty()) {
    level->objs_Hidden.front()->ObjectFound();
    e.Step(1);
  }
  knk_test::ArmWriteCount(true);  // the win's writes come with the dispatch after its wait
  e.StepSeconds(2.1f);
  knk_test::ArmWriteCount(false);
  return GameHandler::gameState == GameState::LevelComplete;
}

TEST_F(Level1Progress, AKillAtAnyWriteOfAWinLeavesTheWholeWinOrNoneOfIt) {
  const fs::path data = fs::path(testing::TempDir()) / ("knk-torn-win-" + std::to_string(getpid()));
  bool finished = false;
  int kills = 0;
  for (int killAt = 1; !finished && killAt < 64; ++killAt) {
    SCOPED_TRACE("kill before write " + std::to_string(killAt) + " of the win");
    fs::remove_all(data);
    {
      auto store = engine::PrefStore::Open(data / "prefs.db");
      for (const auto& [key, value] : kBefore) store->SetInt(key, value);
    }
    const char report = knk_test::PlayUntilKilledAtWrite(killAt, [&] { return PlayTheWin(data); });
    if (report == 'K') ++kills;
    ASSERT_TRUE(report == 'K' || report == 'D') << "the player ended with report " << static_cast<int>(report);
    finished = report == 'D';

    auto store = engine::PrefStore::Open(data / "prefs.db");
    ASSERT_EQ(store->file(), data / "prefs.db");
    std::vector<std::pair<std::string, int>> saved;
    for (const auto& entry : store->List()) {
      if (entry.type == engine::PrefType::Int) saved.emplace_back(entry.key, store->GetInt(entry.key));
    }
    // List() is sorted by key; the level's string keys (ad unit ids) do not matter here.
    std::vector<std::pair<std::string, int>> sortedBefore = kBefore, sortedAfter = kAfter;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    std::sort(sortedAfter.begin(), sortedAfter.end());
    EXPECT_TRUE(saved == sortedBefore || saved == sortedAfter) << testing::PrintToString(saved);
    if (finished) {
      EXPECT_EQ(saved, sortedAfter);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(kills, 2);  // the win wrote something to interrupt
  fs::remove_all(data);
}

}  // namespace
