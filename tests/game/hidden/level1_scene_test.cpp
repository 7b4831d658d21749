// The first hidden-object level as shipped: it loads cleanly and plays from
// its load to the revive offer when the countdown ends; a win with the
// scene's own objects shows the win panel.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "game/shell/audio_manager.h"
#include "game/shell/shell_types.h"
#include "tests/game/hidden/shipped_level1.h"

namespace {

using game::GameHandler;
using game::GameState;
using Level1 = spine_test::SpineTest;
using spine_test::Shipped;

TEST_F(Level1, LoadsWithoutErrorsAndPlaysToTheReviveOfferWhenTheTimeRunsOut) {
  Shipped s;
  ASSERT_NE(s.handler, nullptr);
  ASSERT_NE(s.screens, nullptr);
  s.engine.Step(1);
  EXPECT_EQ(GameHandler::gameState, GameState::LevelObjective);
  EXPECT_EQ(s.screens->objectiveText->text, "FIND 5 TEACUP");
  EXPECT_EQ(s.handler->objs_Hidden.size(), 5u);
  ASSERT_TRUE(game::AudioManager::am);
  EXPECT_TRUE(game::AudioManager::am->audioSource->isPlaying());  // the level's music

  s.engine.StepSeconds(2.1f);  // the objective panel's animation ends with its event
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  EXPECT_FALSE(s.screens->objective->activeSelf());
  EXPECT_EQ(s.handler->hiddeenObjectsIconCopy.size(), 5u);
  EXPECT_EQ(s.screens->timerText->text, "01:30");  // a tenth of a second into 90

  s.engine.StepSeconds(85);
  EXPECT_TRUE(s.handler->timer->timerAudio->isPlaying());  // the last seconds tick
  s.engine.StepSeconds(5.1f);
  EXPECT_EQ(GameHandler::gameState, GameState::Revive);
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

TEST_F(Level1, EveryCandidateCanBeFoundAndTheDeductionLabelHidesItselfAfterItsAnimation) {
  Shipped s;
  s.engine.StepSeconds(2.2f);
  ASSERT_EQ(GameHandler::gameState, GameState::GameStart);
  s.handler->timer->DeductTime(5);
  ASSERT_EQ(s.handler->timer->DeductTimerText.size(), 1u);
  s.engine.StepSeconds(1);
  EXPECT_FALSE(s.handler->timer->DeductTimerText[0]->gameObject().activeSelf());
  while (!s.handler->objs_Hidden.empty()) {
    s.handler->objs_Hidden.front()->ObjectFound();
    s.engine.Step(1);
  }
  s.engine.StepSeconds(2.1f);
  EXPECT_TRUE(s.screens->levelComplete->activeSelf());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelSelected"), 1);  // the only level wraps to itself
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelVariant1"), 1);
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});

  // Replay from the win panel of the last level: the level just won, with
  // the variant just played, through the loading screen.
  const engine::Ref<game::CanvasManager> won(s.screens);
  s.screens->RestartScene();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelSelected"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelVariant1"), 0);
  s.engine.StepSeconds(2.5f);
  EXPECT_EQ(s.engine.engine().scenes().activeBuildIndex(), 2);
  auto* again = s.engine.world().FindObjectOfType<game::CanvasManager>();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(won);  // the scene was replaced
  EXPECT_EQ(GameHandler::gameState, GameState::LevelObjective);
  EXPECT_EQ(again->objectiveText->text, "FIND 5 TEACUP");
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

}  // namespace
