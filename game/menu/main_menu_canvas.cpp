/*
 * Carries out the menu's button presses: it switches panels, opens links, plays the click and
 * keeps the cash label in step with the saved cash. Awake publishes the instance that MainMenu and
 * ModeSelection look up, and Start then has MainMenu do its start-up, which may come back here for
 * the rating panel or an interstitial. Star ratings and object moves run as coroutines; ads go
 * through AdsManager and environment choices through ModeSelection. Panels and managers are tested
 * before use, so a scene may leave them unset.
 */
#include "game/menu/main_menu_canvas.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "game/ads/ad_reward_manager.h"
#include "game/ads/ads_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/menu/main_menu.h"
#include "game/menu/mode_selection.h"
#include "game/shell/audio_manager.h"
#include "services/services.h"

namespace game {

namespace {
void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

// RateUs has two overloads, so each is picked by a cast and bound under its own name: RateUs takes
// the star number, RateUsDirect takes nothing.
void MainMenuCanvas::Reflect(engine::Reflector<MainMenuCanvas>& r) {
  r.Field("settingsPanel", &MainMenuCanvas::settingsPanel)
      .Field("mainMenu", &MainMenuCanvas::mainMenu)
      .Field("playerSelection", &MainMenuCanvas::playerSelection)
      .Field("ratePanel", &MainMenuCanvas::ratePanel)
      .Field("watchVideo", &MainMenuCanvas::watchVideo)
      .Field("lockedMode", &MainMenuCanvas::lockedMode)
      .Field("playerCashText", &MainMenuCanvas::playerCashText)
      .Field("env1btn", &MainMenuCanvas::env1btn)
      .Field("env2btn", &MainMenuCanvas::env2btn)
      .Field("rateButtons", &MainMenuCanvas::rateButtons)
      .Field("playButton", &MainMenuCanvas::playButton)
      .Field("modeSelection", &MainMenuCanvas::modeSelection)
      .Field("rateBtnColor", &MainMenuCanvas::rateBtnColor)
      .Action("SettingsToggle", &MainMenuCanvas::SettingsToggle)
      .Action("Settings", &MainMenuCanvas::Settings)
      .Action("RateUs", static_cast<void (MainMenuCanvas::*)(int)>(&MainMenuCanvas::RateUs))
      .Action("RateUsDirect", static_cast<void (MainMenuCanvas::*)()>(&MainMenuCanvas::RateUs))
      .Action("PrivacyPolicy", &MainMenuCanvas::PrivacyPolicy)
      .Action("FacebookLike", &MainMenuCanvas::FacebookLike)
      .Action("WatchVideo_CashRewarded", &MainMenuCanvas::WatchVideo_CashRewarded)
      .Action("SelectionToMenu", &MainMenuCanvas::SelectionToMenu)
      .Action("Play", &MainMenuCanvas::Play)
      .Action("Env1Button", &MainMenuCanvas::Env1Button)
      .Action("Env2Button", &MainMenuCanvas::Env2Button)
      .Action("ButtonOnClickAudio", &MainMenuCanvas::ButtonOnClickAudio)
      .Action("UpdatePlayerCash", &MainMenuCanvas::UpdatePlayerCash)
      .Action("AdReward_Cash", &MainMenuCanvas::AdReward_Cash)
      .Action("ShowInterstitial", &MainMenuCanvas::ShowInterstitial)
      .Action("WatchVideoForCash", &MainMenuCanvas::WatchVideoForCash);
}

// Set in Awake so that the start-up run from Start already finds it; a later menu's Awake replaces
// it.
void MainMenuCanvas::Awake() { instance = this; }

void MainMenuCanvas::Start() {
  if (mainMenu)
    if (MainMenu* menu = mainMenu->GetComponent<MainMenu>()) menu->InitMainMenu();
  // The label shows the saved cash from the first frame, not only once the
  // skin screen has been opened.
  UpdatePlayerCash(std::to_string(Prefs::Get(Constant::playerCash)));
}

void MainMenuCanvas::ToggleSettings() {
  if (settingsPanel) settingsPanel->SetActive(!settingsPanel->activeSelf());
}

void MainMenuCanvas::SettingsToggle() {
  ButtonOnClickAudio();
  ToggleSettings();
}

void MainMenuCanvas::Settings() {
  ToggleSettings();
  ButtonOnClickAudio();
}

// Colours as many buttons as index says, so 3 of 5 colours buttons 0 to 2. The clamp keeps the
// loop inside rateButtons: with 5 buttons, 9 becomes 5 and -1 becomes 0, and the link still opens
// after the delay.
void MainMenuCanvas::RateUs(int index) {
  ButtonOnClickAudio();
  const int stars = std::clamp(index, 0, static_cast<int>(rateButtons.size()));
  for (int i = 0; i < stars; ++i)
    if (rateButtons[i])
      if (auto* image = rateButtons[i]->gameObject().GetComponent<engine::Image>()) image->color = rateBtnColor;
  StartCoroutine(RateRoutine());
}

engine::Routine MainMenuCanvas::RateRoutine() {
  co_await engine::WaitSeconds(kRateDelay);
  SetActive(ratePanel, false);
  OpenRateLink();
}

void MainMenuCanvas::RateUs() {
  ButtonOnClickAudio();
  OpenRateLink();
}

// Marks the game rated as soon as the link is opened, whatever the player does there.
// MainMenu::IsGameRated looks for this 1, which turns later prompts into interstitials.
void MainMenuCanvas::OpenRateLink() {
  services::Of(engine()).links().OpenURL(Prefs::Get(Constant::rateURL));
  Prefs::Set(Constant::rateGame, 1);
}

void MainMenuCanvas::PrivacyPolicy() {
  ButtonOnClickAudio();
  services::Of(engine()).links().OpenURL(Constant::m_PrivacyPolicy);
}

void MainMenuCanvas::FacebookLike() {
  ButtonOnClickAudio();
  services::Of(engine()).links().OpenURL(Constant::m_FacebookLike);
}

void MainMenuCanvas::WatchVideo_CashRewarded() { SetActive(watchVideo, false); }

void MainMenuCanvas::Play() {
  ButtonOnClickAudio();
  SetActive(mainMenu, false);
  SetActive(playerSelection, true);
}

// The locked panel is set even when Modemanager returns early because this environment is already
// chosen.
void MainMenuCanvas::Env1Button() {
  if (ModeSelection* mode = modeSelection.get()) mode->Modemanager(ModeType::EnvOne);
  SetActive(lockedMode, false);
}

void MainMenuCanvas::Env2Button() {
  if (ModeSelection* mode = modeSelection.get()) mode->Modemanager(ModeType::EnvTwo);
  SetActive(lockedMode, true);
}

void MainMenuCanvas::ButtonOnClickAudio() {
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(AudioClips::Button);
}

void MainMenuCanvas::UpdatePlayerCash(const std::string& cash) {
  if (engine::Text* label = playerCashText.get()) label->text = "$ " + cash;
}

// The sum saturates, so cash near the int limit stays there rather than wrapping to a negative.
// From 1500 the saved cash becomes 1700, and the label, read back from it, "$ 1700".
void MainMenuCanvas::AdReward_Cash() {
  Prefs::Set(Constant::playerCash, engine::Mathf::SaturatingAdd(Prefs::Get(Constant::playerCash), kVideoCash));
  UpdatePlayerCash(std::to_string(Prefs::Get(Constant::playerCash)));
}

void MainMenuCanvas::ShowInterstitial() {
  AdsManager* ads = AdsManager::instance.get();
  if (!ads) {
    engine::Debug::Log("Adsmanager is Null");
    return;
  }
  ads->ShowInterstitial();
}

// Both managers are needed before rewardType is touched, so a press without them leaves it as it
// was. With both missing, the log names AdRewardManager.
void MainMenuCanvas::WatchVideoForCash() {
  AdRewardManager* rewards = AdRewardManager::RM.get();
  AdsManager* ads = AdsManager::instance.get();
  if (!rewards || !ads) {
    engine::Debug::Log(rewards ? "Adsmanager is Null" : "AdRewardManager is Null");
    return;
  }
  rewards->rewardType = RewardType::CoinReward;
  ads->ShowRewardedVideo();
}

void MainMenuCanvas::MoveObject(engine::ObjectRef target, engine::Vec3 startPos, engine::Vec3 endPos,
                                float completion) {
  StartCoroutine(MoveObjectSmooth(target, startPos, endPos, completion));
}

engine::Routine MainMenuCanvas::MoveObjectSmooth(engine::ObjectRef target, engine::Vec3 startPos, engine::Vec3 endPos,
                                                 float completion) {
  float t = 0;
  // The test precedes the step, so the last pass has t above 1: with a completion of 1 and steps
  // of 0.25 it runs five times, ending on 1.25. The stop at endPos rests on Lerp holding there. A
  // completion of 0 or less adds 2 and finishes in one pass.
  while (t <= 1) {
    t += completion > 0 ? engine::Time::deltaTime() / completion : 2;
    // Checked on each pass, since the target may be destroyed while the routine waits.
    if (!target) co_return;
    target->transform().SetPosition(engine::Vec3::Lerp(startPos, endPos, t));
    co_await engine::NextFixedStep();
  }
}

}  // namespace game

KNK_REFLECTED(game::MainMenuCanvas)
