/*
 * Keeps two on/off switches in the preference store and mirrors them in the icons and the listener
 * volume. The toggles hold no copy of their own: they write the store first, and the Init methods
 * then read it back, so those must run after the write.
 */
#include "game/shell/game_settings.h"

#include "engine/audio/audio_source.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/transform.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "services/services.h"

namespace game {

void GameSettings::Reflect(engine::Reflector<GameSettings>& r) {
  r.Field("vibrationIcon", &GameSettings::vibrationIcon)
      .Field("soundIcon", &GameSettings::soundIcon)
      .Action("soundStatus", &GameSettings::soundStatus)
      .Action("VibrationToggle", &GameSettings::VibrationToggle);
}
namespace {

constexpr int kToggleVibrationMs = 100;

int SoundSetting() { return Prefs::Get(Constant::SoundVolume); }
int VibrationSetting() { return Prefs::Get(Constant::Vibration); }

// Shows a switch on its icon; an icon without a child has no mark to show.
void ShowSwitch(engine::Image* icon, bool on) {
  if (!icon) return;
  // Only the alpha changes, so the icon keeps its own tint.
  icon->color.a = on ? 1.0f : GameSettings::kOffAlpha;
  engine::Transform& t = icon->transform();
  if (t.childCount() > 0) t.GetChild(0)->gameObject().SetActive(!on);
}

}  // namespace

void GameSettings::Start() { InitSettings(); }

void GameSettings::InitSettings() {
  initSound();
  InitSoundUI();
  InitVibrationUI();
}

// The stored number is itself the volume: 0 silences the listener, 1 is the level soundStatus
// writes for on.
void GameSettings::initSound() { engine::AudioListener::SetVolume(static_cast<float>(SoundSetting())); }

void GameSettings::InitSoundUI() { ShowSwitch(soundIcon.get(), SoundSetting() != 0); }

void GameSettings::InitVibrationUI() { ShowSwitch(vibrationIcon.get(), VibrationSetting() != 0); }

void GameSettings::soundStatus() {
  // Anything other than 0 counts as on, so a stored 1 goes to 0 and a 0 goes to 1.
  Prefs::Set(Constant::SoundVolume, SoundSetting() == 0 ? 1 : 0);
  InitSoundUI();
  initSound();
}

void GameSettings::VibrationToggle() {
  if (VibrationSetting() != 0) {
    Prefs::Set(Constant::Vibration, 0);
  } else {
    Prefs::Set(Constant::Vibration, 1);
    services::Of(engine()).vibration().Vibrate(kToggleVibrationMs);
  }
  InitVibrationUI();
}

}  // namespace game

KNK_REFLECTED(game::GameSettings)
