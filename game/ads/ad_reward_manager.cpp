/*
 * Turns the outcome of a rewarded video into a game action, chosen by rewardType. RewardMananger
 * takes the one result flag and goes to Rewared or FaildReward, and each switches on the
 * rewardType set before the video. Objects of the scene are looked up at that moment, and one that
 * is missing is logged, with its part of the action left out.
 */
#include "game/ads/ad_reward_manager.h"

#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/menu/main_menu_canvas.h"

namespace game {
namespace {

Level_Handler* SceneLevelHandler() {
  GameHandler* gh = GameHandler::instance.get();
  if (!gh) {
    engine::Debug::Log("GameHandler is Null");
    return nullptr;
  }
  if (!gh->level_Handler) engine::Debug::Log("Level_Handler is Null");
  // May still be null after the log above, so both callers test the pointer before they use it.
  return gh->level_Handler.get();
}

}  // namespace

void AdRewardManager::Reflect(engine::Reflector<AdRewardManager>& r) {
  r.Field("rewardType", &AdRewardManager::rewardType)
      .Action("RewardMananger", &AdRewardManager::RewardMananger)
      .Action("Rewared", &AdRewardManager::Rewared)
      .Action("FaildReward", &AdRewardManager::FaildReward);
}

void AdRewardManager::Awake() {
  if (!RM) RM = this;
}

void AdRewardManager::RewardMananger(bool Rewardstate) {
  if (Rewardstate) Rewared();
  else FaildReward();
}

void AdRewardManager::Rewared() {
  switch (rewardType) {
    case RewardType::CoinReward:
      if (MainMenuCanvas* menu = MainMenuCanvas::instance.get()) menu->AdReward_Cash();
      else engine::Debug::Log("MainMenuCanvas is Null");
      break;
    case RewardType::Hint:
      if (Level_Handler* lh = SceneLevelHandler()) lh->ShowHint();
      break;
    case RewardType::Revive:
      GameHandler::ReviveLevel();
      break;
    default:
      break;
  }
}

void AdRewardManager::FaildReward() {
  switch (rewardType) {
    case RewardType::Hint:
      if (Level_Handler* lh = SceneLevelHandler()) lh->DisableHintPopup();
      break;
    case RewardType::Revive:
      // The state is set before StateManager runs, so the handler finds LevelFailed already in
      // place.
      GameHandler::gameState = GameState::LevelFailed;
      if (GameHandler* gh = GameHandler::instance.get()) gh->StateManager();
      else engine::Debug::Log("GameHandler is Null");
      break;
    default:
      break;
  }
  // Runs for CoinReward too, which has no refusal of its own; a second refusal in a row then falls
  // to default and does nothing.
  rewardType = RewardType::None;
}

}  // namespace game

KNK_REFLECTED(game::AdRewardManager)
