// The course of a hidden-object level through the game states, the choice
// of its objects and variant, and what a win writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/camera/camera.h"
#include "engine/render/light.h"
#include "game/core/constant.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;
using spine_test::Level;
using spine_test::LevelShape;
using Spine = spine_test::SpineTest;
using engine::PlayerPrefs::GetInt;

// Takes levels from load to win, loss or revive and checks the state, the panels and the stored
// keys on the way. A case describes its save as prefs given to Level; one frame then brings the
// level to its objective, StartPlay begins play, and FindAll or a run-out clock ends it. The game
// state is static and shared by all levels, so tests that build several call Clean between them.
// Times are stepped to just before and just after a limit, which pins the delay from both sides.
TEST_F(Spine, ALevelRunsFromLoadingThroughTheObjectiveAndPlayToTheWinPanel) {
  Level lv;
  EXPECT_EQ(GameHandler::gameState, GameState::LevelLoading);  // set at creation
  lv.engine.Step(1);
  // Before the first frame: loading, initialisation and the objective in one go.
  EXPECT_EQ(GameHandler::gameState, GameState::LevelObjective);
  EXPECT_EQ(GameHandler::instance->level_Handler.get(), lv.handler);
  EXPECT_TRUE(lv.Obj("Objective")->activeSelf());
  EXPECT_EQ(lv.screens->objectiveText->text, "FIND 5 CUP");
  EXPECT_EQ(lv.screens->objectiveIcon->sprite, "Icons/Cup");
  EXPECT_TRUE(lv.Obj("Env0")->activeSelf());
  EXPECT_TRUE(lv.Obj("Set0")->activeSelf());
  EXPECT_FALSE(lv.Obj("Env1")->activeSelf());
  EXPECT_FALSE(lv.timer->gameObject().activeSelf());

  lv.handler->StartGamePlay();  // the objective panel's animation event
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  EXPECT_FALSE(lv.Obj("Objective")->activeSelf());
  // Three is the objectsToBeFound of the default shape. The check is fatal so that the loop below
  // can't pass by running over an empty list.
  ASSERT_EQ(lv.handler->hiddeenObjectsIconCopy.size(), 3u);
  for (const auto& icon : lv.handler->hiddeenObjectsIconCopy) {
    EXPECT_EQ(icon->sprite, "Icons/Cup");
    EXPECT_EQ(icon->color, (engine::Color{1, 1, 1, 0.5f}));
    // The prefab, object 61, is inactive in the scene, so each copy has to be switched on after it
    // is made.
    EXPECT_TRUE(icon->gameObject().activeSelf());
    EXPECT_EQ(icon->transform().parent(), &lv.Obj("Icons")->transform());
  }
  EXPECT_TRUE(lv.timer->gameObject().activeSelf());
  EXPECT_TRUE(lv.timer->isInitialized);  // no guide in this scene: the clock runs at once

  lv.FindAll();
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);  // at once
  EXPECT_FALSE(lv.Obj("HintParent")->activeSelf());
  // FindAll has already run one frame since the last find; with 1.9 seconds more the wait is still
  // just short of 2.
  lv.engine.StepSeconds(1.9f);
  EXPECT_FALSE(lv.Obj("Win")->activeSelf());  // the win waits 2 seconds
  lv.engine.StepSeconds(0.2f);
  EXPECT_TRUE(lv.Obj("Win")->activeSelf());
  EXPECT_FALSE(lv.timer->gameObject().activeSelf());
  lv.engine.StepSeconds(1.1f);
  EXPECT_TRUE(lv.engine.log().Contains("Adsmanager is Null"));  // the interstitial a second later
}

TEST_F(Spine, TheCountdownEndingMovesToReviveAndALossShowsTheLossPanelWithoutWritingProgress) {
  Level lv({.levelTime = 2}, 1, 6, {{"LevelSelected", 3}, {"LevelCompleted", 2}, {"LevelVariantOldUser", 1}});
  lv.StartPlay();
  lv.engine.StepSeconds(1.9f);
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  lv.engine.StepSeconds(0.2f);
  EXPECT_EQ(GameHandler::gameState, GameState::Revive);
  EXPECT_TRUE(lv.engine.log().Contains("ReviveManager is Null"));
  const float left = lv.timer->remainingTime;
  // Ten frames, and then an exact comparison: even one frame's tick would show.
  lv.engine.Step(10);
  EXPECT_EQ(lv.timer->remainingTime, left);  // frozen outside play

  GameHandler::gameState = GameState::LevelFailed;  // the offer declined
  GameHandler::instance->StateManager();
  EXPECT_TRUE(lv.Obj("Lose")->activeSelf());
  EXPECT_FALSE(lv.timer->gameObject().activeSelf());
  EXPECT_EQ(GetInt("LevelSelected"), 3);
  EXPECT_EQ(GetInt("LevelCompleted"), 2);
  // The key was not in the save, so HasKey also catches a written 0, which GetInt could not tell
  // from a missing key.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PlayerCash"));
}

TEST_F(Spine, ARevivedLevelPlaysOnWithTwentyFiveSecondsAndTheRevivePanelHidden) {
  Level lv({.levelTime = 1});
  lv.StartPlay();
  lv.engine.StepSeconds(1.1f);
  ASSERT_EQ(GameHandler::gameState, GameState::Revive);
  // The scene starts with this panel off and has no ReviveManager to show it, so it is switched on
  // here; otherwise the check that Revive hides it would prove nothing.
  lv.Obj("Revive")->SetActive(true);
  const float overshoot = lv.timer->remainingTime;
  lv.handler->Revive();
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  // The 25 seconds are added to what the clock holds, not put in its place: a clock that ended at
  // -0.01 goes on from 24.99.
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, 25 + overshoot);
  EXPECT_FALSE(lv.Obj("Revive")->activeSelf());
  lv.engine.Step(1);
  // A frame has passed since, so a little less than 25 is left, yet the text must not drop to 24.
  EXPECT_EQ(lv.Clock(), "00:25");
}

TEST_F(Spine, TheObjectiveNamesTheIconAndTheLevelKind) {
  struct Case {
    int levelType;
    int variant;
    // The last word is the end of the variant's icon path in capitals: variant 1 has "Icons/Key",
    // so KEY. Level type 1 changes only the verb.
    const char* text;
  } cases[] = {{0, 0, "FIND 5 CUP"}, {1, 0, "DIFFUSE 5 CUP"}, {0, 1, "FIND 5 KEY"}};
  for (const Case& c : cases) {
    Level lv({.levelType = c.levelType}, 1, 6, {{"LevelVariant1", c.variant}});
    lv.engine.Step(1);
    EXPECT_EQ(lv.screens->objectiveText->text, c.text);
    Spine::Clean();
  }
}

TEST_F(Spine, SortAndMatchLevelsStopAtInitLevelWithoutTheHiddenObjectController) {
  for (int type : {2, 3}) {
    Level lv({.levelType = type});
    lv.engine.Step(1);
    EXPECT_EQ(GameHandler::gameState, GameState::InitLevel) << type;
    // The scene does hold a Level_Handler, so the empty list shows that it chose no objects for
    // these types.
    EXPECT_TRUE(lv.handler->objs_Hidden.empty());
    EXPECT_FALSE(lv.Obj("Objective")->activeSelf());
    Spine::Clean();
  }
}

TEST_F(Spine, TheFirstDirectionalLightTurnsWithTheCamera) {
  Level lv;
  lv.engine.Step(1);
  engine::GameObject* sun = lv.Obj("Sun");
  // Lamp stands before Sun in the scene but has another light type, so taking the first light
  // found would fail here.
  EXPECT_EQ(GameHandler::instance->directionalLight.get(), sun->GetComponent<engine::Light>());
  EXPECT_EQ(sun->transform().parent(), &engine::Camera::main()->transform());
  // The camera is at height 5 and the sun at 2. Keeping the local position when the parent changes
  // would put the sun at 5 + 2 = 7.
  EXPECT_NEAR(sun->transform().position().y, 2, 1e-5);  // the world pose is kept
  EXPECT_EQ(lv.Obj("Second Sun")->transform().parent(), nullptr);
  EXPECT_EQ(lv.Obj("Lamp")->transform().parent(), nullptr);
}

TEST_F(Spine, TheCameraSensitivityFollowsTheScreen) {
  struct Case {
    int w, h;
    float expected;
  } cases[] = {{1080, 1920, 0.0035355f}, {720, 1280, 0.0053033f}, {0, 0, 0.0025f}};
  for (const Case& c : cases) {
    knk_test::TestEngine eng(spine_test::SpineOptions());
    // The size is set before the load and no frame is run after it, so the sensitivity has to be
    // worked out while the scene loads.
    eng.engine().platform().screenWidth = c.w;
    eng.engine().platform().screenHeight = c.h;
    ASSERT_EQ(eng.Load(R"({"objects": [{"name": "L", "components": [{"type": "GameHandler", "fields": {"levelType": 3}}]}]})").errors, 0);
    EXPECT_NEAR(GameHandler::instance->mobileSenstivity, c.expected, 1e-6) << c.w << "x" << c.h;
  }
}

// The objects a level asks for.
TEST_F(Spine, AFirstTimePlayerGetsTheFirstChildrenAndAReturningPlayerASeededDraw) {
  {
    // The inner block destroys this level and its engine before the next ones are made.
    Level first;
    first.engine.Step(1);
    EXPECT_EQ(first.HiddenNames(), (std::vector<std::string>{"Obj0_0", "Obj0_1", "Obj0_2"}));
  }
  Spine::Clean();
  std::set<std::vector<std::string>> draws;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Level back({}, seed, 6, {{"Tutorial", 1}});  // tutorial done, no level won yet
    back.engine.Step(1);
    const auto names = back.HiddenNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << "listed in the scene's order";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
    int active = 0;
    // All six children start inactive, so the number of active ones is the number the level
    // switched on.
    for (engine::Transform* c : back.Obj("Set0")->transform().children()) active += c->gameObject().activeSelf();
    EXPECT_EQ(active, 3);
    EXPECT_EQ(back.handler->objs_Hidden_Copy, back.handler->objs_Hidden);
    for (const auto& h : back.handler->objs_Hidden) EXPECT_EQ(h->level_Handler.get(), back.handler);
    back.handler->StartGamePlay();
    EXPECT_TRUE(back.timer->isInitialized);  // the countdown starts at once
    draws.insert(names);
    if (seed == 1) {
      // The second engine is built while the first still exists. All that is needed from the first
      // has been copied into names by now.
      Spine::Clean();
      Level again({}, 1, 6, {{"Tutorial", 1}});
      again.engine.Step(1);
      EXPECT_EQ(again.HiddenNames(), names) << "the same seed draws the same objects";
    }
    Spine::Clean();
  }
  // Six children give 20 possible sets of three, so two seeds may well agree by chance; eight that
  // all agree would mean the seed is ignored.
  EXPECT_GT(draws.size(), 1u);
}

TEST_F(Spine, AFirstTimePlayerWithAGuideWaitsForItInsteadOfTheCountdown) {
  Level lv({.withGuide = true});
  lv.StartPlay();
  EXPECT_TRUE(lv.Obj("Guide")->activeSelf());
  EXPECT_FALSE(lv.timer->isInitialized);
  lv.engine.StepSeconds(2);
  // 90 is the full levelTime of the default shape: two seconds have passed and none were taken
  // off.
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, 90);
}

TEST_F(Spine, AVariantWithTooFewObjectsIsRefusedWithALogLineInsteadOfDrawingForever) {
  // Three different objects can't come out of two, so a draw that repeats until it has three would
  // never end.
  Level lv({.childrenPerVariant = {2}, .objectsToBeFound = 3}, 1, 6, {{"LevelCompleted", 1}});
  lv.engine.Step(1);
  EXPECT_TRUE(lv.handler->refused()) << testing::PrintToString(lv.engine.log().Texts());
  EXPECT_TRUE(lv.LoggedLineWith(": variant 0 has 2 objects but 3 are to be found; the level is refused"))
      << testing::PrintToString(lv.engine.log().Texts());
  EXPECT_EQ(GameHandler::gameState, GameState::InitLevel);
  EXPECT_TRUE(lv.handler->objs_Hidden.empty());
  EXPECT_FALSE(lv.Obj("Objective")->activeSelf());
  // Asked for more numbers than the range holds, the draw gives the whole range.
  auto all = lv.handler->GenerateRandomList(5, 0, 3);
  // The draw comes in random order, so it is sorted before comparing. The result also shows that
  // the upper bound, 3, is not part of the range.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<int>{0, 1, 2}));
}

TEST_F(Spine, AnOldSaveGetsItsPlayedLevelsVariantsOnce) {
  {
    // A save at level 4 without the LevelVariantOldUser mark: levels 1 to 3 count as played with
    // variant 0 and get 1 as their next, while level 4 has no key and is shown with variant 0.
    Level lv({}, 1, 8, {{"LevelSelected", 4}});
    lv.engine.Step(1);
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(GetInt(game::NumberedKey("LevelVariant", n), -1), 1) << n;
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("LevelVariant4"));
    EXPECT_EQ(GetInt("LevelVariantOldUser"), 1);
    EXPECT_EQ(lv.handler->levelVariant, 0);
  }
  Spine::Clean();
  Level fresh;
  fresh.engine.Step(1);
  EXPECT_EQ(GetInt("LevelVariantOldUser"), 0);  // tried again at the next level start
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("LevelVariant1"));
}

// A win of level 1 starting from a stored variant.
TEST_F(Spine, WinsRotateTheVariantAndClampAStoredOneOutOfRange) {
  struct Case {
    int variants;
    int stored;
    int shown;
    // A win stores the shown variant plus one, back to 0 after the last. A stored 7 with 3
    // variants is first clamped to 2, and 2 + 1 = 3 wraps to 0; a stored -1 is clamped to 0 and
    // leaves 1. A single variant always returns to 0.
    int storedAfterWin;
  } cases[] = {{3, 0, 0, 1}, {3, 1, 1, 2}, {3, 2, 2, 0}, {1, 0, 0, 0}, {3, 7, 2, 0}, {3, -1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.variants << " variants, stored " << c.stored);
    Level lv({.childrenPerVariant = std::vector<int>(static_cast<size_t>(c.variants), 4)}, 1, 6,
             {{"LevelVariant1", c.stored}, {"LevelCompleted", 1}});
    lv.StartPlay();
    EXPECT_EQ(lv.handler->levelVariant, c.shown);
    EXPECT_TRUE(lv.Obj("Set" + std::to_string(c.shown))->activeSelf());
    EXPECT_TRUE(lv.Obj("Env" + std::to_string(c.shown))->activeSelf());
    lv.FindAll();
    lv.engine.StepSeconds(2.1f);
    EXPECT_EQ(GetInt("LevelVariant1", -9), c.storedAfterWin);
    Spine::Clean();
  }
}

TEST_F(Spine, AWinAdvancesTheLevelAndCashAndWrapsAfterTheLastLevelScene) {
  struct Case {
    int scenes;  // build list: splash, menu, then the levels
    int level;
    // Two entries of the list are not levels: 4 scenes hold levels 1 and 2, so a win of level 2
    // stores 1, while with 6 scenes it stores 3.
    int selectedAfter;
  } cases[] = {{6, 2, 3}, {4, 2, 1}, {4, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " of " << c.scenes - 2);
    Level lv({}, 1, c.scenes, {{"LevelSelected", c.level}, {"LevelCompleted", 7}, {"PlayerCash", 40},
                               {"LevelVariantOldUser", 1}});
    lv.StartPlay();
    lv.FindAll();
    lv.engine.StepSeconds(2.1f);
    EXPECT_EQ(GetInt("LevelSelected"), c.selectedAfter);
    // This counts wins and never wraps, so it goes from 7 to 8 even where the selected level
    // returns to 1. The cash grows by 10 per win.
    EXPECT_EQ(GetInt("LevelCompleted"), 8);
    EXPECT_EQ(GetInt("PlayerCash"), 50);
    EXPECT_EQ(lv.handler->levelSelected, c.level + 1);  // the field keeps the unwrapped number
    Spine::Clean();
  }
}

TEST_F(Spine, AHintAddsFifteenSecondsAndAfterTheLastFindDoesNothing) {
  Level lv;
  lv.StartPlay();
  lv.engine.Step(1);
  const float before = lv.timer->remainingTime;
  lv.handler->ShowHint();
  // No frame runs between the two readings, so the difference is the hint's 15 seconds alone.
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, before + 15);
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  lv.engine.StepSeconds(4);
  lv.FindAll();
  const float after = lv.timer->remainingTime;
  lv.handler->ShowHint();
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, after);
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
}

}  // namespace
