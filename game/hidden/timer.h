// The level countdown: sits on the in-game screens' timer object, takes the
// level's time from the level controller, counts down only while the game
// state is GameStart, shows minutes and seconds, plays a warning sound in
// the last 10 seconds and moves the game to Revive when the time is up.
//
// While the warning sounds, the clock pulses: `pulse`, an Animator (on the
// timer's object), plays its state "Pulse" (a looping clip, designer-made:
// Anim/TimerPulse), and goes back to "Calm" when the warning stops, the clock
// taking back the colour and size it had before.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Animator;
struct AudioClip;
class AudioSource;
class Text;
}  // namespace engine

namespace game {

class CanvasManager;
class GameHandler;

class Timer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Timer";
  static void Reflect(engine::Reflector<Timer>& r);

  void Update() override;
  void OnDisable() override;

  // Takes the screens and the state machine, the level's time, and shows it.
  void InitTimer();
  void StartTimer(bool canStart) { isInitialized = canStart; }
  // Adds time and goes back to play (without the start action).
  void Revive(float timeBonus);
  // Takes time away (not below a value already under zero), shows the
  // "-00:05" label and vibrates when vibration is on.
  void DeductTime(float timeDeduct);

  // "{minutes}:{seconds}" of `timeToDisplay` + 1 second, two digits each at least.
  static std::string FormatTime(float timeToDisplay);

  engine::Ref<CanvasManager> canvasManager;
  engine::Ref<GameHandler> gameHandler;
  float totalTime = 60;     // seconds
  float remainingTime = 0;  // seconds
  bool isInitialized = false;
  const engine::AudioClip* wrongClickSound = nullptr;  // no operation plays it
  engine::Ref<engine::AudioSource> timerAudio;
  std::vector<engine::Ref<engine::Text>> DeductTimerText;
  engine::Ref<engine::Animator> pulse;  // optional: the low-time pulse

  bool pulsing() const { return pulsing_; }

  // Deduction labels in flight stand in rows under the clock, one row each,
  // so that a storm of penalties stays readable: the row's height in canvas
  // units.
  static constexpr float kDeductRowHeight = 90;

 private:
  void DisplayTime(float timeToDisplay);
  void DeductTtimeAnim();
  void Pulse(bool on);
  void Calm();  // the clock back to how it was before the pulse
  engine::Text* Clock() const;

  std::vector<int> deductRows_;  // the row of each label of DeductTimerText
  bool pulsing_ = false;
  engine::Color calmColor_{1, 1, 1, 1};  // the clock's before the pulse
  engine::Vec3 calmScale_{1, 1, 1};
};

}  // namespace game
