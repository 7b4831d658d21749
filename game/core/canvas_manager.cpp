/*
 * Drives the buttons of a level's screens and the two animation callbacks. Pause and Resume test
 * the shared GameHandler::gameState, then hand over to the state dispatch or to the scene's level
 * controller. Restart, Next and Home share one way out: set loadPending_, clone the loading
 * screen, wait one second in a coroutine, then send the clone "LoadLevel" with a build index.
 * Nothing here clears loadPending_, so the first of these presses wins for the rest of the
 * component's life.
 */
#include "game/core/canvas_manager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "game/ads/ads_manager.h"
#include "game/ads/google_mobile_ads_mediation_script.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/core/level_controller.h"
#include "game/core/prefs.h"
#include "game/hidden/level_handler.h"

namespace game {

void AnimationObject::Reflect(engine::Reflector<AnimationObject>& r) {
  r.Action("ObjectiveAnimComplete", &AnimationObject::ObjectiveAnimComplete);
}

void AnimatorEvents_UI::Reflect(engine::Reflector<AnimatorEvents_UI>& r) {
  r.Action("GameObjects_Disable", &AnimatorEvents_UI::GameObjects_Disable);
}

namespace {
// Falls back to GenericLevel when there is no GameHandler, so SceneController() then logs
// "Level_Handler is Null".
LevelType SceneLevelType() {
  return GameHandler::instance ? GameHandler::instance->levelType : LevelType::GenericLevel;
}

// The scene's level controller, or null with the line its level type logs.
LevelController* SceneController() {
  LevelController* controller = GameHandler::SceneController();
  if (!controller) engine::Debug::Log(GameHandler::MissingControllerLine(SceneLevelType()));
  return controller;
}
}  // namespace

void CanvasManager::Reflect(engine::Reflector<CanvasManager>& r) {
  // Reflection knows the members by these strings, not by their C++ names, so a renamed member can
  // keep its string while a changed string no longer matches data that uses the old one.
  r.Field("levelComplete", &CanvasManager::levelComplete)
      .Field("levelFailed", &CanvasManager::levelFailed)
      .Field("pausePanel", &CanvasManager::pausePanel)
      .Field("TimerObj", &CanvasManager::TimerObj)
      .Field("settings", &CanvasManager::settings)
      .Field("hUD", &CanvasManager::hUD)
      .Field("guide", &CanvasManager::guide)
      .Field("objective", &CanvasManager::objective)
      .Field("revive", &CanvasManager::revive)
      .Field("senstivityBar", &CanvasManager::senstivityBar)
      .Field("hintParent", &CanvasManager::hintParent)
      .Field("progressBar", &CanvasManager::progressBar)
      .Field("hintPopup", &CanvasManager::hintPopup)
      .Field("timerText", &CanvasManager::timerText)
      .Field("objectiveText", &CanvasManager::objectiveText)
      .Field("playerCash", &CanvasManager::playerCash)
      .Field("objectMatchTarget_Text", &CanvasManager::objectMatchTarget_Text)
      .Field("debugBoxCollider", &CanvasManager::debugBoxCollider)
      .Field("hintButton", &CanvasManager::hintButton)
      .Field("objectiveIcon", &CanvasManager::objectiveIcon)
      .Field("senstivityHandle", &CanvasManager::senstivityHandle)
      .Field("hintPointer", &CanvasManager::hintPointer)
      .Field("loadingScreen", &CanvasManager::loadingScreen)
      .Field("sceneOffset", &CanvasManager::sceneOffset)
      .Field("inputField", &CanvasManager::inputField)
      .Action("RestartScene", &CanvasManager::RestartScene)
      .Action("NextLevel", &CanvasManager::NextLevel)
      .Action("Home", &CanvasManager::Home)
      .Action("Resume", &CanvasManager::Resume)
      .Action("GamePause", &CanvasManager::GamePause)
      .Action("SettingToggle", &CanvasManager::SettingToggle)
      .Action("ShowInterstitial", &CanvasManager::ShowInterstitial);
}

void CanvasManager::Awake() { instance = this; }

bool CanvasManager::CanPause() const {
  switch (GameHandler::gameState) {
    case GameState::GameStart: return true;
    // activeInHierarchy() is also false when a parent of the panel is hidden, and an empty revive
    // reference counts as no offer on screen. In both cases the pause is allowed.
    case GameState::Revive: return !(revive && revive->activeInHierarchy());
    default: return false;
  }
}

// Once a button has started leaving the scene, the screens' buttons do
// nothing more: a second Restart on the win panel would undo the win twice.
bool CanvasManager::LoadPending() const {
  if (loadPending_) engine::Debug::Log("A scene is already loading; the press is ignored");
  return loadPending_;
}

void CanvasManager::GamePause() {
  if (LoadPending()) return;
  if (!CanPause()) {
    engine::Debug::Log("Game Is Not Playing , You can not Pause");
    return;
  }
  ShowInterstitial();
  // The state has to be set before the call below, because StateManager() picks the entry action
  // from gameState and takes no argument.
  GameHandler::gameState = GameState::GamePaused;
  if (GameHandler::instance) GameHandler::instance->StateManager();
}

// Leaves gameState alone and does not call StateManager(): the controller's ResumePlay() takes the
// level out of the pause, and a dispatch with GameStart would start the level a second time.
void CanvasManager::Resume() {
  if (LoadPending()) return;
  if (GameHandler::gameState != GameState::GamePaused) {
    engine::Debug::Log("Game Is Not Paused , You can not Resume");
    return;
  }
  if (LevelController* controller = SceneController()) controller->ResumePlay();
}

void CanvasManager::RestartScene() {
  if (LoadPending()) return;
  // Example: winning level 7 leaves LevelSelected at 8, so level becomes 7 and LevelVariant7 drops
  // by one, say from 3 to 2. With 40 levels, winning level 40 leaves 1; 1 - 1 = 0 is below 1, so
  // level becomes 40. In other states the saved number is still the level being played and is
  // loaded unchanged.
  if (GameHandler::gameState == GameState::LevelComplete) {
    // Undo the win's advance, so the level just won loads again with the
    // variant just played; both keys change in one commit.
    int level = Prefs::SelectedLevel(sceneOffset) - 1;
    // The win of the last level wrapped the level number to 1: the level
    // just won is the last one.
    if (level < 1) level = Prefs::LevelCount(sceneOffset);
    // Must be committed before the coroutine's wait ends, since LoadLevelWithDelay reads the
    // selected level from the prefs. The saturating add keeps a stored variant at the lowest int
    // from overflowing.
    Prefs::Batch()
        .Set(Constant::levelSelected, level)
        .Set(Constant::levelVariant, level, engine::Mathf::SaturatingAdd(Prefs::Get(Constant::levelVariant, level), -1))
        .Commit();
  }
  // Set before the one-second wait starts, so that further presses during the wait are turned away
  // by LoadPending().
  loadPending_ = true;
  CloneLoadingScreen();
  StartCoroutine(LoadLevelWithDelay(1));
}

// Does no arithmetic of its own: the win has already advanced LevelSelected, so loading the saved
// level is enough.
void CanvasManager::NextLevel() {
  if (LoadPending()) return;
  loadPending_ = true;
  CloneLoadingScreen();
  StartCoroutine(LoadLevelWithDelay(1));
}

void CanvasManager::Home() {
  if (LoadPending()) return;
  loadPending_ = true;
  CloneLoadingScreen();
  // Index 0 selects the overload that ignores the saved level. With the default sceneOffset of 1
  // it loads build index 0 + 1 = 1, the scene just before level 1.
  StartCoroutine(LoadLevelWithDelay(1, 0));
}

void CanvasManager::SettingToggle() {
  if (settings) settings->SetActive(!settings->activeSelf());
}

// A missing facade or service is only logged, so GamePause() goes on to pause the level without an
// ad.
void CanvasManager::ShowInterstitial() {
  AdsManager* ads = AdsManager::instance.get();
  if (!ads) {
    engine::Debug::Log("Adsmanager is Null");
    return;
  }
  if (GoogleMobileAdsMediationScript* service = ads->admobscript.get()) service->ShowInterstitial();
  else engine::Debug::Log("admobscript is Null");
}

// The clone replaces whatever loadingScreen held before, and SendLoadLevel() addresses it through
// that field once the delay is over.
void CanvasManager::CloneLoadingScreen() {
  engine::GameObject* tmpl = engine::LoadTemplate("LoadingScreen");
  if (!tmpl) {
    engine::Debug::Log("LoadingScreen is missing");
    return;
  }
  loadingScreen = &engine::Instantiate(*tmpl);
}

engine::Routine CanvasManager::LoadLevelWithDelay(float delay) {
  co_await engine::WaitSeconds(delay);
  // The saved level is read after the wait, not at the press. Level 5 with an offset of 1 gives
  // build index 6.
  SendLoadLevel(Prefs::SelectedLevel(sceneOffset) + sceneOffset);
}

engine::Routine CanvasManager::LoadLevelWithDelay(float delay, int index) {
  co_await engine::WaitSeconds(delay);
  SendLoadLevel(index + sceneOffset);
}

void CanvasManager::SendLoadLevel(int buildIndex) {
  if (!loadingScreen) {
    engine::Debug::Log("LoadingScreen is missing");
    return;
  }
  // The message goes by name, so this class needs no type from the loading screen; the text must
  // match the name the receiver answers to.
  loadingScreen->SendMessage("LoadLevel", buildIndex);
}

// Passes the end of the objective animation to the controller's BeginPlay(). Without a controller
// only the log line from SceneController() comes out and play does not begin.
void AnimationObject::ObjectiveAnimComplete() {
  if (SceneLevelType() == LevelType::SortObjects) return;  // a sort level starts itself
  if (LevelController* controller = SceneController()) controller->BeginPlay();
}

// Switches off the object that carries this component, so the component has to sit on the animated
// element itself.
void AnimatorEvents_UI::GameObjects_Disable() { gameObject().SetActive(false); }

}  // namespace game

KNK_REFLECTED(game::AnimationObject)
KNK_REFLECTED(game::AnimatorEvents_UI)
KNK_REFLECTED(game::CanvasManager)
