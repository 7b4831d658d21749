// The sound and vibration switches: what the panel shows and applies when
// it starts, what each button writes, and the one vibration of switching
// vibration on.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/runtime/facades.h"
#include "engine/ui/graphic.h"
#include "game/shell/game_settings.h"
#include "services/platform/vibration.h"
#include "tests/game/shell/shell_test_util.h"

namespace {

using game::GameSettings;

// Icons with their "off" marks as first children, the marks hidden as the
// designers leave them; the icons' own colours are kept apart from alpha.
constexpr const char* kPanel = R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
  {"name": "Settings", "components": [{"type": "GameSettings", "fields": {"soundIcon": 10, "vibrationIcon": 20}}],
   "children": [
     {"id": 10, "name": "Sound", "components": [{"type": "Image", "fields": {"color": [0.2, 0.4, 0.6, 0.9]}}],
      "children": [{"name": "Off", "active": false}, {"name": "Glow"}]},
     {"id": 20, "name": "Vibration", "components": [{"type": "Image", "fields": {"color": [0.8, 0.7, 0.1, 0.3]}}],
      "children": [{"name": "Off", "active": false}]}]}]}]})";

class SettingsPanel : public ::testing::Test {
 protected:
  SettingsPanel() : eng_(shell_test::GameContent()) {}

  // Loads the panel with the saved switches (none: never saved) and runs
  // its first frame.
  void Open(std::optional<int> sound, std::optional<int> vibration) {
    if (sound) engine::PlayerPrefs::SetInt("Sound", *sound);
    if (vibration) engine::PlayerPrefs::SetInt("Vibration", *vibration);
    ASSERT_EQ(eng_.Load(kPanel).errors, 0) << testing::PrintToString(eng_.log().Texts());
    eng_.Step();
    settings_ = shell_test::Find(eng_.world(), "Canvas/Settings").GetComponent<GameSettings>();
  }
  engine::Image& Icon(const char* name) {
    return *shell_test::Find(eng_.world(), std::string("Canvas/Settings/") + name).GetComponent<engine::Image>();
  }
  bool MarkShown(const char* name) {
    return shell_test::Find(eng_.world(), std::string("Canvas/Settings/") + name + "/Off").activeSelf();
  }
  // The icon shows its switch on: opaque, mark hidden; or off: faded, mark shown.
  void ExpectShows(const char* name, bool on, engine::Color rgb) {
    SCOPED_TRACE(name);
    const engine::Color c = Icon(name).color;
    EXPECT_FLOAT_EQ(c.a, on ? 1.0f : 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.r, rgb.r);
    EXPECT_FLOAT_EQ(c.g, rgb.g);
    EXPECT_FLOAT_EQ(c.b, rgb.b);
    EXPECT_EQ(MarkShown(name), !on);
  }
  size_t Vibrations() const { return knk_test::CurrentServices().vibration().calls().size(); }

  knk_test::TestEngine eng_;
  GameSettings* settings_ = nullptr;
  const engine::Color soundRgb_{0.2f, 0.4f, 0.6f, 0};
  const engine::Color vibrationRgb_{0.8f, 0.7f, 0.1f, 0};
};

TEST_F(SettingsPanel, StartsShowingAndApplyingTheSavedSwitches) {
  struct Case {
    const char* name;
    std::optional<int> sound, vibration;
    bool soundOn, vibrationOn;
  } cases[] = {
      {"first launch", std::nullopt, std::nullopt, true, true},
      {"both on", 1, 1, true, true},
      {"sound off", 0, 1, false, true},
      {"vibration off", 1, 0, true, false},
      {"both off", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng_.world().UnloadScene();
    eng_.engine().prefs().DeleteKey("Sound");
    eng_.engine().prefs().DeleteKey("Vibration");
    engine::AudioListener::SetVolume(c.soundOn ? 0.0f : 1.0f);  // the opposite of what it should apply
    Open(c.sound, c.vibration);
    ExpectShows("Sound", c.soundOn, soundRgb_);
    ExpectShows("Vibration", c.vibrationOn, vibrationRgb_);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), c.soundOn ? 1.0f : 0.0f);
    EXPECT_TRUE(shell_test::Find(eng_.world(), "Canvas/Settings/Sound/Glow").activeSelf()) << "only the first child is the mark";
    EXPECT_EQ(Vibrations(), 0u);
  }
}

TEST_F(SettingsPanel, TheSoundButtonFlipsTheSavedSwitchAndTheOutputVolume) {
  Open(std::nullopt, std::nullopt);
  for (int expected : {0, 1, 0}) {
    SCOPED_TRACE("to " + std::to_string(expected));
    settings_->soundStatus();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", -1), expected);
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), static_cast<float>(expected));
    ExpectShows("Sound", expected == 1, soundRgb_);
    ExpectShows("Vibration", true, vibrationRgb_);  // untouched
  }
  EXPECT_EQ(Vibrations(), 0u);
}

TEST_F(SettingsPanel, TheVibrationButtonVibratesOnlyWhenSwitchingOn) {
  Open(std::nullopt, std::nullopt);
  settings_->VibrationToggle();  // on -> off
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration", -1), 0);
  ExpectShows("Vibration", false, vibrationRgb_);
  EXPECT_EQ(Vibrations(), 0u);

  eng_.Step();
  settings_->VibrationToggle();  // off -> on
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration", -1), 1);
  ExpectShows("Vibration", true, vibrationRgb_);
  ASSERT_EQ(Vibrations(), 1u);
  EXPECT_EQ(knk_test::CurrentServices().vibration().calls()[0].milliseconds, 100);
  ExpectShows("Sound", true, soundRgb_);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Sound"));  // never written
}

TEST_F(SettingsPanel, AnyNonZeroSavedValueCountsAsOn) {
  // Only 0 and 1 are ever written; a stray value still switches off on the
  // first press instead of leaving the button dead.
  Open(1, 7);
  ExpectShows("Vibration", true, vibrationRgb_);
  settings_->VibrationToggle();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration", -1), 0);
  EXPECT_EQ(Vibrations(), 0u);
}

TEST_F(SettingsPanel, MissingIconsAreLeftAlone) {
  ASSERT_EQ(eng_.Load(R"({"objects": [{"name": "Bare", "components": [{"type": "GameSettings"}]}]})").errors, 0);
  eng_.Step();
  auto* bare = eng_.world().Find("Bare")->GetComponent<GameSettings>();
  bare->soundStatus();
  bare->VibrationToggle();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration", -1), 0);
}

}  // namespace
