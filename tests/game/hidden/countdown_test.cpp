// The level countdown: its display, the warning sound, deductions with
// their labels, and time added back.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/ui/graphic.h"
#include "services/platform/vibration.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;
using game::Timer;
using spine_test::Level;
using Countdown = spine_test::SpineTest;

// The display adds one second before splitting into minutes and seconds and drops the fraction, so
// 59.2 becomes 60.2 and reads 01:00, while 0 still reads 00:01. Two digits are a minimum: 5999
// becomes 6000 seconds, and the minutes widen to 100.
TEST(CountdownDisplay, ShowsTheTimeLeftPlusOneSecondInTwoDigitFields) {
  struct Case {
    float left;
    const char* shown;
  } cases[] = {{59.2f, "01:00"}, {0.4f, "00:01"}, {0, "00:01"}, {90, "01:31"}, {89.99f, "01:30"},
               {600, "10:01"}, {5999, "100:00"}};
  for (const Case& c : cases) EXPECT_EQ(Timer::FormatTime(c.left), c.shown) << c.left;
}

TEST_F(Countdown, TheClockStartsAtTheLevelsTimeAndCountsOnlyDuringPlay) {
  Level lv({.levelTime = 90});
  lv.engine.Step(1);
  lv.handler->StartGamePlay();
  EXPECT_EQ(lv.timer->totalTime, 90);
  EXPECT_EQ(lv.Clock(), "01:31");
  // One frame takes a single dt off 90, which is enough to drop below the whole second: the shown
  // value goes from 91 to just under 91, so 01:31 turns into 01:30.
  lv.engine.Step(1);
  EXPECT_EQ(lv.Clock(), "01:30");
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, 90 - lv.engine.dt());

  lv.screens->GamePause();
  // The value is copied before the five seconds pass and compared exactly afterwards, so even one
  // frame's dt lost during the pause would show. After the resume, one frame must take one dt and
  // no more, with no catching up.
  const float paused = lv.timer->remainingTime;
  lv.engine.StepSeconds(5);
  EXPECT_EQ(lv.timer->remainingTime, paused);
  lv.screens->Resume();
  EXPECT_EQ(lv.handler->hiddeenObjectsIconCopy.size(), 3u);  // resume does not rebuild the HUD
  lv.engine.Step(1);
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, paused - lv.engine.dt());
}

TEST_F(Countdown, TheWarningSoundPlaysInTheLastTenSecondsOfPlayOnly) {
  Level lv({.levelTime = 10.5f});
  lv.StartPlay();
  auto* tick = lv.timer->timerAudio.get();
  ASSERT_NE(tick, nullptr);
  // StartPlay leaves the clock at the full 10.5, so 0.4 seconds bring it to about 10.1, still
  // silent, and the next 0.2 to about 9.9, under the threshold.
  lv.engine.StepSeconds(0.4f);
  EXPECT_FALSE(tick->isPlaying());
  lv.engine.StepSeconds(0.2f);  // now under 10 seconds
  EXPECT_TRUE(tick->isPlaying());
  lv.screens->GamePause();
  // The sound is checked a frame after the state change, both on pausing and on resuming, and the
  // clock stays under ten seconds throughout, so only the state decides.
  lv.engine.Step(1);
  EXPECT_FALSE(tick->isPlaying());
  lv.screens->Resume();
  lv.engine.Step(1);
  EXPECT_TRUE(tick->isPlaying());
}

TEST_F(Countdown, ADeductionTakesTimeShowsARedLabelAndCanEndTheTime) {
  struct Case {
    float left;
    float after;
    bool revive;
  } cases[] = {{3, -2, true}, {20, 15, false}, {-0.5f, -0.5f, true}};
  // Taking 5 from 3 gives -2 and ends the time; 20 leaves 15 and play goes on. A clock already at
  // -0.5 is not charged further, yet it still shows the label, vibrates and leads to the revive
  // state.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Level lv({.levelTime = 30}, 1, 6, {{"Vibration", 1}});
    lv.StartPlay();
    lv.timer->remainingTime = c.left;
    GameHandler::gameState = GameState::GamePaused;  // a deduction puts the game back in play
    lv.timer->DeductTime(5);
    EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
    EXPECT_FLOAT_EQ(lv.timer->remainingTime, c.after);
    ASSERT_EQ(lv.timer->DeductTimerText.size(), 1u);
    engine::Text* label = lv.timer->DeductTimerText[0].get();
    EXPECT_EQ(label->text, "-00:05");
    EXPECT_EQ(label->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_TRUE(label->gameObject().activeSelf());
    EXPECT_NE(label->gameObject().GetComponent<game::AnimatorEvents_UI>(), nullptr);
    EXPECT_EQ(knk_test::CurrentServices().vibration().calls().size(), 1u);
    // DeductTime itself leaves the state at GameStart even when the time is below zero. The move
    // to Revive comes with the following frame.
    lv.engine.Step(1);
    EXPECT_EQ(GameHandler::gameState == GameState::Revive, c.revive);
    // The cases share one test, so the fixture's own setup and teardown do not run between them.
    // Nothing may use lv after this call.
    spine_test::SpineTest::Clean();
  }
}

TEST_F(Countdown, LabelsComeFromAPoolThatGrowsOnlyWhileAllAreShowing) {
  Level lv({.levelTime = 60});
  lv.StartPlay();
  lv.timer->DeductTime(5);
  lv.timer->DeductTime(5);
  ASSERT_EQ(lv.timer->DeductTimerText.size(), 2u);  // two in flight at once
  // No frame runs between the two deductions, so the result is just 60 - 5 - 5.
  EXPECT_FLOAT_EQ(lv.timer->remainingTime, 50);
  EXPECT_EQ(knk_test::CurrentServices().vibration().calls().size(), 2u);  // a fresh install vibrates on each
  // The label's animation ends with the event that hides it, which returns it.
  lv.timer->DeductTimerText[0]->gameObject().GetComponent<game::AnimatorEvents_UI>()->GameObjects_Disable();
  EXPECT_FALSE(lv.timer->DeductTimerText[0]->gameObject().activeSelf());
  // With label 0 hidden, the third deduction takes that slot again instead of adding a third
  // label, so the size stays 2.
  lv.timer->DeductTime(5);
  EXPECT_EQ(lv.timer->DeductTimerText.size(), 2u);
  EXPECT_TRUE(lv.timer->DeductTimerText[0]->gameObject().activeSelf());
}

}  // namespace
