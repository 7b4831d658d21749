// The settings panel: the sound and vibration switches, saved in the
// preference store as "Sound" and "Vibration" (1 on, 0 off). It applies the
// sound switch to the game's output volume and shows both switches on their
// icons: an icon is fully opaque while its switch is on and half faded while
// it is off, and its first child (the "off" mark) shows only while off.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/graphic.h"

namespace game {

class GameSettings : public engine::Component {
 public:
  static constexpr const char* kTypeName = "GameSettings";
  static void Reflect(engine::Reflector<GameSettings>& r);

  // The alpha of an icon whose switch is off.
  static constexpr float kOffAlpha = 128.0f / 255.0f;

  void Start() override;

  // The sound button: flips "Sound", then shows and applies it.
  void soundStatus();
  // The vibration button: flips "Vibration"; switching it on vibrates once
  // for 100 ms so the player feels what was turned on.
  void VibrationToggle();

  engine::Ref<engine::Image> vibrationIcon;
  engine::Ref<engine::Image> soundIcon;

 private:
  void InitSettings();
  void initSound();
  void InitSoundUI();
  void InitVibrationUI();
};

}  // namespace game
