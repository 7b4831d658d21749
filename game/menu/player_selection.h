// The skin shop: a carousel of player models with prices in cash. An owned
// skin shows "Owned" and a select button, any other its price and a buy
// button that works only with enough cash. Buying spends the cash, marks the
// skin owned for good and selects it, in one write.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Button;
class CanvasGroup;
class Text;
}  // namespace engine

namespace game {

struct PlayerData {
  static constexpr const char* kTypeName = "PlayerData";
  static void Reflect(engine::Reflector<PlayerData>& r);
  engine::ObjectRef player;   // the model shown in the carousel
  int price = 0;              // cash
  bool isPurchased = false;   // owned from the start; also set once bought
};

class PlayerSelection : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerSelection";
  static void Reflect(engine::Reflector<PlayerSelection>& r);

  // Reloads the cash and the saved choice, and shows the cash.
  void OnEnable() override;

  void InitAllplayers();
  // Steps the carousel by `playerIndex` (clamped to the skins there are).
  void EnablePlayer(int playerIndex);
  void InitPlayerValues(int playerIndex);
  bool IsPurchased(int PlayerIndex) const;
  bool CanPurchase(int playerIndex) const;
  void SelectPlayer();
  void BuyPlayer();
  void LogSkinPurchasedEvent(int skin);

  engine::Ref<engine::CanvasGroup> selectButton;
  engine::Ref<engine::CanvasGroup> buyButton;
  engine::Ref<engine::Button> previousPlayerBtn;
  engine::Ref<engine::Button> nextPlayerBtn;
  engine::Ref<engine::Text> txtPlayerPrice;
  float xOffset = 6.8f;  // nothing reads it
  int previousPlayer = 0;
  int selectedPlayer = 0;
  int currentPlayer = 0;
  int playerCash = 0;
  std::vector<PlayerData> playerInfos;

 private:
  void ReadSaved();
  void SavePurchase(int index);
  void PlayButtonSound();
};

}  // namespace game
