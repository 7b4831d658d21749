// The menu's screens and buttons: the cash label, the settings panel, the
// rating stars and links, the cash video, the skin screen and the
// environment buttons. `instance` is the current menu's.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

class ModeSelection;

class MainMenuCanvas : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MainMenuCanvas";
  static void Reflect(engine::Reflector<MainMenuCanvas>& r);

  // Cash a watched menu video pays.
  static constexpr int kVideoCash = 200;
  // Seconds from a rating star to the store.
  static constexpr float kRateDelay = 1;

  static inline engine::Ref<MainMenuCanvas> instance;

  void Awake() override;
  // Runs the menu's start-up and shows the cash.
  void Start() override;

  void SettingsToggle();
  void Settings();
  void RateUs(int index);
  void RateUs();
  void PrivacyPolicy();
  void FacebookLike();
  void WatchVideo_CashRewarded();
  void SelectionToMenu() {}
  void Play();
  void Env1Button();
  void Env2Button();
  void ButtonOnClickAudio();
  void UpdatePlayerCash(const std::string& cash);
  void AdReward_Cash();
  void ShowInterstitial();
  // The free-cash button: a rewarded video whose reward is cash.
  void WatchVideoForCash();
  void MoveObject(engine::ObjectRef target, engine::Vec3 startPos, engine::Vec3 endPos, float completion);

  engine::ObjectRef settingsPanel;
  engine::ObjectRef mainMenu;          // carries MainMenu
  engine::ObjectRef playerSelection;   // the skin screen's panel
  engine::ObjectRef ratePanel;
  engine::ObjectRef watchVideo;
  engine::ObjectRef lockedMode;
  engine::Ref<engine::Text> playerCashText;
  engine::Ref<engine::Button> env1btn;
  engine::Ref<engine::Button> env2btn;
  std::vector<engine::Ref<engine::Button>> rateButtons;
  engine::Ref<engine::Button> playButton;
  engine::Ref<ModeSelection> modeSelection;
  engine::Color rateBtnColor{1, 0.8f, 0.1f, 1};

 private:
  engine::Routine RateRoutine();
  engine::Routine MoveObjectSmooth(engine::ObjectRef target, engine::Vec3 startPos, engine::Vec3 endPos,
                                   float completion);
  void ToggleSettings();
  void OpenRateLink();
};

}  // namespace game
