/*
 * Runs the menu's start-up and the way from Play into a level. InitMainMenu reads the saved cash,
 * counts the visit, settles whether rating is possible and then picks the prompt, an interstitial
 * or nothing, shown through the MainMenuCanvas instance. Play puts up a loading screen, and a
 * coroutine later tells it which scene to load. The saved preferences carry the visit count, the
 * rating state and the chosen skin.
 */
#include "game/menu/main_menu.h"

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/menu/main_menu_canvas.h"
#include "game/menu/player_selection.h"
#include "game/shell/audio_manager.h"

namespace game {

namespace {
constexpr const char* kLoadingScreen = "LoadingScreen";
}  // namespace

void MainMenu::Reflect(engine::Reflector<MainMenu>& r) {
  r.Field("playerSelection", &MainMenu::playerSelection)
      .Field("PlayerCash", &MainMenu::PlayerCash)
      .Field("enableCount", &MainMenu::enableCount)
      .Field("sceneOffset", &MainMenu::sceneOffset)
      .Field("loadingScreen_", &MainMenu::loadingScreen_)
      .Field("rateCanvasGroup", &MainMenu::rateCanvasGroup)
      .Field("canRate", &MainMenu::canRate)
      .Action("Play", &MainMenu::Play)
      .Action("EnablePlayer", &MainMenu::EnablePlayer);
}

// CanRate has to come before InitRatePopUp, which reads canRate, and the visit is counted first so
// that the prompt's threshold includes it.
void MainMenu::InitMainMenu() {
  PlayerCash = Prefs::Get(Constant::playerCash);
  Prefs::Set(Constant::enableCount, engine::Mathf::SaturatingAdd(Prefs::Get(Constant::enableCount), 1));
  CanRate();
  InitRatePopUp();
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(AudioClips::GamePlay);
}

void MainMenu::CanRate() {
  canRate = !Prefs::Get(Constant::rateURL).empty();
  if (engine::CanvasGroup* g = rateCanvasGroup.get()) {
    g->SetAlpha(canRate ? 1.0f : 0.5f);
    g->SetInteractable(canRate);
  }
}

void MainMenu::InitRatePopUp() {
  // The saved count is held against the enableCount field: with the field at 3, a count of 3
  // returns here and 4 goes on.
  if (Prefs::Get(Constant::enableCount) <= enableCount) return;
  MainMenuCanvas* canvas = MainMenuCanvas::instance.get();
  if (IsGameRated() || !canRate) {
    if (canvas) canvas->ShowInterstitial();
  } else if (canvas && canvas->ratePanel) {
    canvas->ratePanel->SetActive(true);
  }
}

bool MainMenu::IsGameRated() const { return Prefs::Get(Constant::rateGame) == 1; }

void MainMenu::Play() {
  engine::GameObject* screen = engine::LoadTemplate(kLoadingScreen);
  if (!screen) return;  // the resources logged why
  loadingScreen_ = engine::ObjectRef(&engine::Instantiate(*screen));
  StartCoroutine(LoadLevelWithDelay(kPlayDelay));
}

engine::Routine MainMenu::LoadLevelWithDelay(float delay) {
  co_await engine::WaitSeconds(delay);
  // The screen may be gone after the wait, so it is tested again. With sceneOffset 1, selected
  // level 2 sends 3.
  if (loadingScreen_) loadingScreen_->SendMessage("LoadLevel", Prefs::SelectedLevel(sceneOffset) + sceneOffset);
}

void MainMenu::EnablePlayer() {
  if (PlayerSelection* ps = playerSelection.get()) {
    ps->InitAllplayers();
    // From the first skin, so that opening the shop a second time lands on
    // the saved skin again rather than as many skins further on.
    ps->currentPlayer = 0;
    ps->EnablePlayer(Prefs::Get(Constant::playerSelected));
  }
}

}  // namespace game

KNK_REFLECTED(game::MainMenu)
