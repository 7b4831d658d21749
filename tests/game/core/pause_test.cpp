// Pausing the first level as shipped: a pause is taken only where a resume
// can undo it, and Escape presses the pause or resume button only while a
// player could see and press it.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "game/core/game_keys.h"
#include "tests/game/assist/shipped_level.h"

namespace {

using assist_test::kReviveClose;
using assist_test::ShippedLevel;
using game::GameState;
using Pause = assist_test::AssistTest;

constexpr const char* kPauseLine = "Checking whether the interstitial is ready";  // the pause's ad

void Key(ShippedLevel& s, engine::KeyCode key) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Key;
  e.key = key;
  e.down = true;
  s.engine.engine().input().Queue(e);
  s.engine.Step();
  e.down = false;
  s.engine.engine().input().Queue(e);
  s.engine.Step();
}

bool Active(const ShippedLevel& s, const char* path) { return s.Find(path) != nullptr; }
GameState GameHandler() { return game::GameHandler::gameState; }

// The objective shows "FIND 5 ...": a pause then would be overwritten by the
// start of play and leave the level stuck on PAUSED with no HUD.
TEST_F(Pause, APauseWhileTheObjectiveShowsIsRefusedAndPlayStartsAsUsual) {
  ShippedLevel s;
  s.engine.Step(2);
  ASSERT_EQ(s.State(), GameState::LevelObjective);
  s.screens->GamePause();
  EXPECT_EQ(s.State(), GameState::LevelObjective);
  EXPECT_FALSE(Active(s, "Canvas/Pause"));
  EXPECT_EQ(s.Count(kPauseLine), 0);  // no ad either
  s.StartPlay();
  EXPECT_TRUE(Active(s, "Canvas/HUD"));
  s.screens->GamePause();
  EXPECT_EQ(s.State(), GameState::GamePaused);
  s.screens->Resume();
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_EQ(s.Count("Game Is Not Paused , You can not Resume"), 0);
}

// Each row: how the level got where it is, and whether a pause is taken.
TEST_F(Pause, IsTakenOnlyWhereAResumeCanUndoIt) {
  struct Case {
    const char* name;
    void (*reach)(ShippedLevel&);
    bool taken;
  } cases[] = {
      {"playing", [](ShippedLevel&) {}, true},
      {"the revive offer open", [](ShippedLevel& s) { s.TimeUp(); }, false},
      {"a revive offer that went away unanswered",
       [](ShippedLevel& s) {
         s.TimeUp();
         s.screens->revive->SetActive(false);  // its video could not be shown after all
       },
       true},
      {"lost",
       [](ShippedLevel& s) {
         s.TimeUp();
         ASSERT_TRUE(s.Press(kReviveClose));
       },
       false},
      {"won, during the wait for its panel",
       [](ShippedLevel& s) {
         while (!s.handler->objs_Hidden.empty()) {
           s.handler->objs_Hidden.front()->ObjectFound();
           s.engine.Step(1);
         }
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShippedLevel s;
    s.StartPlay();
    c.reach(s);
    const GameState before = s.State();
    s.screens->GamePause();
    EXPECT_EQ(s.State(), c.taken ? GameState::GamePaused : before);
    EXPECT_EQ(Active(s, "Canvas/Pause"), c.taken);
    if (!c.taken) continue;
    s.screens->Resume();
    EXPECT_EQ(s.State(), GameState::GameStart);
    s.engine.Step(2);
    // Play goes on, or the unanswered offer comes back.
    EXPECT_EQ(s.State(), before == GameState::Revive ? GameState::Revive : GameState::GameStart);
  }
}

// The tutorial hand belongs to the HUD: the pause panel hides it with the
// rest, and the resume brings it back.
TEST_F(Pause, TheTutorialHandHidesWithTheHudWhilePaused) {
  spine_test::Shipped s(spine_test::Shipped::Prefs{});  // a new player
  engine::GameObject* hand = nullptr;
  for (int i = 0; i < 900 && !hand; ++i) {
    s.engine.Step();
    hand = s.engine.world().Find("Hand");
  }
  ASSERT_NE(hand, nullptr) << "the tutorial hand never showed";
  ASSERT_EQ(GameHandler(), GameState::GameStart);
  s.screens->GamePause();
  EXPECT_FALSE(hand->activeInHierarchy());
  s.screens->Resume();
  EXPECT_TRUE(hand->activeInHierarchy());
}

TEST_F(Pause, EscapePressesOnlyWhatAPlayerCouldSeeAndPress) {
  ShippedLevel s;
  game::BindGameKeys(s.engine.engine().ui());
  Key(s, engine::KeyCode::Escape);  // "FIND 5 ..." covers the HUD
  EXPECT_EQ(s.State(), GameState::LevelObjective);
  s.StartPlay();

  Key(s, engine::KeyCode::Escape);
  ASSERT_EQ(s.State(), GameState::GamePaused);
  ASSERT_TRUE(Active(s, "TestAd")) << "the pause's interstitial";
  Key(s, engine::KeyCode::Escape);  // the Resume button is under the ad
  EXPECT_EQ(s.State(), GameState::GamePaused);
  ASSERT_TRUE(s.Press("TestAd/Close"));
  s.engine.Step(2);
  ASSERT_FALSE(Active(s, "TestAd"));
  Key(s, engine::KeyCode::Escape);
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_TRUE(Active(s, "Canvas/HUD"));

  s.TimeUp();
  Key(s, engine::KeyCode::Escape);  // the revive offer covers the pause button
  EXPECT_EQ(s.State(), GameState::Revive);
  ASSERT_TRUE(s.Press(kReviveClose));
  ASSERT_EQ(s.State(), GameState::LevelFailed);
  const int ads = s.Count(kPauseLine);
  Key(s, engine::KeyCode::Escape);  // the loss panel covers it
  EXPECT_EQ(s.State(), GameState::LevelFailed);
  EXPECT_FALSE(Active(s, "Canvas/Pause"));
  EXPECT_EQ(s.Count(kPauseLine), ads);
}

}  // namespace
