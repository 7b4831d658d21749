// The in-game screens: pause and resume, restart, next level and home
// through the loading screen, and the animation events.
#include <gtest/gtest.h>

#include "game/core/constant.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;
using spine_test::Level;
using spine_test::SpineLoadProbe;
using Screens = spine_test::SpineTest;
using engine::PlayerPrefs::GetInt;

TEST_F(Screens, PauseShowsThePanelAndResumeGoesOnWithoutStartingTheLevelAgain) {
  Level lv;
  lv.StartPlay();
  lv.screens->GamePause();
  EXPECT_TRUE(lv.engine.log().Contains("Adsmanager is Null"));
  EXPECT_EQ(GameHandler::gameState, GameState::GamePaused);
  EXPECT_TRUE(lv.Obj("Pause")->activeSelf());
  EXPECT_FALSE(lv.Obj("HUD")->activeSelf());
  lv.screens->Resume();
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  EXPECT_FALSE(lv.Obj("Pause")->activeSelf());
  EXPECT_TRUE(lv.Obj("HUD")->activeSelf());
  EXPECT_EQ(lv.handler->hiddeenObjectsIconCopy.size(), 3u);

  lv.screens->Resume();  // not paused
  EXPECT_TRUE(lv.engine.log().Contains("Game Is Not Paused , You can not Resume"));
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
}

TEST_F(Screens, APauseDuringTheWinsWaitIsRefusedAndTheWinComes) {
  Level lv({}, 1, 6, {{"LevelSelected", 2}, {"LevelCompleted", 1}, {"LevelVariantOldUser", 1}});
  lv.StartPlay();
  lv.FindAll();
  ASSERT_EQ(GameHandler::gameState, GameState::LevelComplete);
  lv.screens->GamePause();
  EXPECT_FALSE(lv.Obj("Pause")->activeSelf());
  lv.engine.StepSeconds(2.1f);
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
  EXPECT_TRUE(lv.Obj("Win")->activeSelf());
  EXPECT_FALSE(lv.Obj("Pause")->activeSelf());
  EXPECT_EQ(GetInt("LevelSelected"), 3);
  EXPECT_EQ(GetInt("LevelCompleted"), 2);
}

// Level 4 just played with variant 1 (so its variant key now holds 2 after a
// win, and "LevelSelected" 5); a build list of 8 scenes holds levels 1 to 6.
TEST_F(Screens, RestartUndoesTheWinOnlyFromTheWinPanelAndReloadsAfterTheDelay) {
  struct Case {
    GameState state;
    int selected, variant;             // stored before the restart
    int selectedAfter, variantAfter;   // the level and variant key reloaded
    int scenes;
  } cases[] = {
      {GameState::LevelComplete, 5, 2, 4, 1, 8},
      {GameState::LevelFailed, 4, 1, 4, 1, 8},
      {GameState::GamePaused, 4, 1, 4, 1, 8},
      {GameState::LevelComplete, 3, 0, 2, -1, 8},  // a stored 0 becomes -1, read as 0 later
      {GameState::LevelComplete, 1, 3, 6, 2, 8},   // after the last level's win, wrapped to 1: replay level 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " from " << c.selected);
    const int wonLevel = c.selectedAfter;
    Level lv({}, 1, c.scenes,
             {{"LevelSelected", c.selected}, {game::NumberedKey("LevelVariant", wonLevel), c.variant},
              {"LevelVariantOldUser", 1}});
    lv.engine.Step(1);
    GameHandler::gameState = c.state;
    lv.screens->RestartScene();
    EXPECT_EQ(GetInt("LevelSelected"), c.selectedAfter);
    EXPECT_EQ(GetInt(game::NumberedKey("LevelVariant", wonLevel)), c.variantAfter);
    ASSERT_TRUE(lv.screens->loadingScreen);
    lv.engine.StepSeconds(0.9f);
    EXPECT_TRUE(SpineLoadProbe::requested.empty());
    lv.engine.StepSeconds(0.2f);
    EXPECT_EQ(SpineLoadProbe::requested, (std::vector<int>{c.selectedAfter + 1}));
    spine_test::SpineTest::Clean();
  }
}

TEST_F(Screens, NextLevelAndHomeGoThroughTheLoadingScreen) {
  Level lv({}, 1, 8, {{"LevelSelected", 3}});
  lv.engine.Step(1);
  lv.screens->NextLevel();
  lv.engine.StepSeconds(1.1f);
  EXPECT_EQ(SpineLoadProbe::requested, (std::vector<int>{4}));
  // The scene is on its way out: a later press of the screens' buttons
  // starts nothing more.
  lv.screens->Home();
  lv.engine.StepSeconds(1.1f);
  EXPECT_EQ(SpineLoadProbe::requested, (std::vector<int>{4}));

  Level home({}, 1, 8, {{"LevelSelected", 3}});
  SpineLoadProbe::requested.clear();
  home.engine.Step(1);
  home.screens->Home();
  home.engine.StepSeconds(1.1f);
  EXPECT_EQ(SpineLoadProbe::requested, (std::vector<int>{1}));  // the main menu
}

TEST_F(Screens, TheSettingsToggleAndTheAnimationEvents) {
  Level lv;
  lv.engine.Step(1);
  lv.screens->SettingToggle();
  EXPECT_TRUE(lv.Obj("Settings")->activeSelf());
  lv.screens->SettingToggle();
  EXPECT_FALSE(lv.Obj("Settings")->activeSelf());

  auto* objectiveEvent = lv.Obj("Objective")->AddComponent<game::AnimationObject>();
  objectiveEvent->ObjectiveAnimComplete();
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  EXPECT_FALSE(lv.Obj("Objective")->activeSelf());

  auto* hide = lv.Obj("HintPopup")->AddComponent<game::AnimatorEvents_UI>();
  hide->GameObjects_Disable();
  EXPECT_FALSE(lv.Obj("HintPopup")->activeSelf());
}

}  // namespace
