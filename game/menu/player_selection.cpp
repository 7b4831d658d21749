/*
 * Keeps three things in step: the saved prefs, the copies of them in members, and the widgets that
 * show one skin. ReadSaved brings cash and choice in; EnablePlayer moves currentPlayer and hands
 * it to InitPlayerValues, which redraws the buttons, the price and the model. SelectPlayer and
 * BuyPlayer then act on currentPlayer and write the prefs back. Widget references and the menu
 * canvas are tested before use, so an unset one is skipped.
 */
#include "game/menu/player_selection.h"

#include <algorithm>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/menu/main_menu_canvas.h"
#include "game/shell/audio_manager.h"

namespace game {

void PlayerData::Reflect(engine::Reflector<PlayerData>& r) {
  r.Field("player", &PlayerData::player)
      .Field("price", &PlayerData::price)
      .Field("isPurchased", &PlayerData::isPurchased);
}

namespace {

// Switches the group's whole game object on or off, not just its alpha.
void Show(const engine::Ref<engine::CanvasGroup>& group, bool shown) {
  if (group) group->gameObject().SetActive(shown);
}
void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

// currentPlayer, previousPlayer, selectedPlayer and playerCash are not registered: they start from
// the header's defaults, and ReadSaved then fills the last two.
void PlayerSelection::Reflect(engine::Reflector<PlayerSelection>& r) {
  r.Field("selectButton", &PlayerSelection::selectButton)
      .Field("buyButton", &PlayerSelection::buyButton)
      .Field("previousPlayerBtn", &PlayerSelection::previousPlayerBtn)
      .Field("nextPlayerBtn", &PlayerSelection::nextPlayerBtn)
      .Field("txtPlayerPrice", &PlayerSelection::txtPlayerPrice)
      .Field("xOffset", &PlayerSelection::xOffset)
      .Field("playerInfos", &PlayerSelection::playerInfos)
      .Action("InitAllplayers", &PlayerSelection::InitAllplayers)
      .Action("EnablePlayer", &PlayerSelection::EnablePlayer)
      .Action("SelectPlayer", &PlayerSelection::SelectPlayer)
      .Action("BuyPlayer", &PlayerSelection::BuyPlayer);
}

// Leaves currentPlayer alone, so reloading the saved choice does not move the carousel.
void PlayerSelection::ReadSaved() {
  selectedPlayer = Prefs::Get(Constant::playerSelected);
  playerCash = Prefs::Get(Constant::playerCash);
}

void PlayerSelection::OnEnable() {
  ReadSaved();
  if (MainMenuCanvas* canvas = MainMenuCanvas::instance.get()) canvas->UpdatePlayerCash(std::to_string(playerCash));
}

void PlayerSelection::InitAllplayers() { ReadSaved(); }

void PlayerSelection::EnablePlayer(int playerIndex) {
  // With no skins, last would be -1, and std::clamp needs its lower bound not to exceed the upper
  // one.
  if (playerInfos.empty()) return;
  const int last = static_cast<int>(playerInfos.size()) - 1;
  // The argument is a step, not an index. With 5 skins, standing at 4 and stepping by 1 gives 5,
  // clamped back to 4; a step of 0 redraws the current skin.
  currentPlayer = std::clamp(currentPlayer + playerIndex, 0, last);
  if (previousPlayerBtn) previousPlayerBtn->SetInteractable(currentPlayer != 0);
  if (nextPlayerBtn) nextPlayerBtn->SetInteractable(currentPlayer != last);
  InitPlayerValues(currentPlayer);
}

// Expects currentPlayer as its argument, as both callers here pass: the buttons and price follow
// playerIndex, while the model switched on is currentPlayer's.
void PlayerSelection::InitPlayerValues(int playerIndex) {
  if (playerIndex < 0 || playerIndex >= static_cast<int>(playerInfos.size())) return;
  if (IsPurchased(playerIndex)) {
    Show(selectButton, true);
    Show(buyButton, false);
    if (txtPlayerPrice) txtPlayerPrice->text = "Owned";
  } else {
    Show(selectButton, false);
    Show(buyButton, true);
    // Compares with the playerCash member, so that has to be up to date before the redraw.
    const bool affordable = CanPurchase(playerIndex);
    if (buyButton) {
      buyButton->SetAlpha(affordable ? 1.0f : 0.75f);
      buyButton->SetInteractable(affordable);
    }
    if (txtPlayerPrice) txtPlayerPrice->text = "$ " + std::to_string(playerInfos[playerIndex].price);
  }
  // The old model goes off before the new one comes on. After a purchase both are the same skin,
  // and the opposite order would leave it hidden.
  if (previousPlayer >= 0 && previousPlayer < static_cast<int>(playerInfos.size()))
    SetActive(playerInfos[previousPlayer].player, false);
  SetActive(playerInfos[currentPlayer].player, true);
  previousPlayer = playerIndex;
}

// The saved key is asked first, so a skin bought earlier is owned even if its isPurchased flag is
// false. Only the list read needs the range check.
bool PlayerSelection::IsPurchased(int PlayerIndex) const {
  if (Prefs::Get(Constant::playerUnlocked, PlayerIndex) == 1) return true;
  return PlayerIndex >= 0 && PlayerIndex < static_cast<int>(playerInfos.size()) &&
         playerInfos[PlayerIndex].isPurchased;
}

// Cash equal to the price is enough: 500 buys a skin at 500. An index outside the list is never
// affordable.
bool PlayerSelection::CanPurchase(int playerIndex) const {
  return playerIndex >= 0 && playerIndex < static_cast<int>(playerInfos.size()) &&
         playerCash >= playerInfos[playerIndex].price;
}

// Takes currentPlayer as it stands; InitPlayerValues has decided ownership by showing the select
// button only for an owned skin.
void PlayerSelection::SelectPlayer() {
  Prefs::Set(Constant::playerSelected, currentPlayer);
  selectedPlayer = currentPlayer;
  PlayButtonSound();
  if (MainMenuCanvas* canvas = MainMenuCanvas::instance.get()) {
    SetActive(canvas->mainMenu, true);
    SetActive(canvas->playerSelection, false);
  }
}

void PlayerSelection::BuyPlayer() {
  const int index = currentPlayer;
  if (index >= 0 && index < static_cast<int>(playerInfos.size())) {
    // A reference, so the isPurchased mark set below stays in playerInfos.
    PlayerData& skin = playerInfos[index];
    // A skin bought in an earlier run reads as owned from its key alone.
    if (playerCash >= skin.price && !skin.isPurchased && !IsPurchased(index)) {
      // The member is lowered first because SavePurchase writes playerCash as it finds it.
      playerCash -= skin.price;
      skin.isPurchased = true;
      SavePurchase(index);
      selectedPlayer = index;
      if (MainMenuCanvas* canvas = MainMenuCanvas::instance.get()) canvas->UpdatePlayerCash(std::to_string(playerCash));
      // Redrawn only once the skin is marked and saved, so IsPurchased now answers true and the
      // price turns to "Owned".
      InitPlayerValues(index);
      LogSkinPurchasedEvent(index);
    }
  }
  // Stands outside the checks, so a press that buys nothing still sounds.
  PlayButtonSound();
}

// Call it with the price already taken off playerCash. The unlocked count is read from the prefs
// and raised by a saturating add, so it stops at the top of its range instead of wrapping.
void PlayerSelection::SavePurchase(int index) {
  // The cash, the ownership, the choice and the count land together, so a
  // kill can never leave the cash spent and the skin not owned.
  Prefs::Batch()
      .Set(Constant::playerUnlocked, index, 1)
      .Set(Constant::playerSelected, index)
      .Set(Constant::playerCash, playerCash)
      .Set(Constant::totalPlayerUnlocked, engine::Mathf::SaturatingAdd(Prefs::Get(Constant::totalPlayerUnlocked), 1))
      .Commit();
}

void PlayerSelection::LogSkinPurchasedEvent(int skin) {
  AnalyticsManager::LogFbEvent(analytics_events::kSkinPurchased, analytics_events::kSkinKey, skin);
}

void PlayerSelection::PlayButtonSound() {
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(AudioClips::Button);
}

}  // namespace game

KNK_REFLECTED(game::PlayerData)
KNK_REFLECTED(game::PlayerSelection)
