// The level's own settings panel (pause, then Settings) switches sound and
// vibration as the menu's does.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "tests/game/assist/shipped_level.h"

namespace {

// Drives a level through its pause menu to the settings switches, then checks that each press
// reaches the saved prefs and, for sound, the listener's volume.
class LevelSettings : public ads_test::AdsTest {};

TEST_F(LevelSettings, PauseThenSettingsSwitchesSoundAndVibrationInTheFirstLevel) {
  assist_test::ShippedLevel level;
  level.StartPlay();
  ASSERT_TRUE(level.Press("Canvas/HUD/Pause"));
  // Each panel gets a frame after the press that asks for it, before a button inside it is
  // pressed.
  level.engine.Step(1);
  ASSERT_TRUE(level.Press("Canvas/Pause/Settings"));
  level.engine.Step(1);
  ASSERT_TRUE(level.Press("Canvas/Settings/Switches/Sound"));
  ASSERT_TRUE(level.Press("Canvas/Settings/Switches/Vibration"));
  level.engine.Step(1);
  auto& prefs = level.engine.engine().prefs();
  // The -1 default keeps a key that was never written from passing as a saved 0.
  EXPECT_EQ(prefs.GetInt("Sound", -1), 0);
  EXPECT_EQ(prefs.GetInt("Vibration", -1), 0);
  EXPECT_TRUE(level.Find("Canvas/Settings/Switches/Sound/Off"));
  EXPECT_TRUE(level.Find("Canvas/Settings/Switches/Vibration/Off"));
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
  // A second press takes sound from 0 back to 1, so the switch must toggle, not just mute.
  ASSERT_TRUE(level.Press("Canvas/Settings/Switches/Sound"));
  EXPECT_EQ(prefs.GetInt("Sound", -1), 1);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
}

}  // namespace
