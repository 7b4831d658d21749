// The menu panel's start-up and Play: counts the player's visits, greets a
// returning player with the rating prompt (while the game is unrated and a
// rating link is known) or an interstitial, and starts the current level
// through the loading screen.
#pragma once

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class PlayerSelection;

class MainMenu : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MainMenu";
  static void Reflect(engine::Reflector<MainMenu>& r);

  // Seconds from Play to the loading screen's load.
  static constexpr float kPlayDelay = 1;

  void InitMainMenu();
  void CanRate();
  void InitRatePopUp();
  bool IsGameRated() const;
  void Play();
  // Opens the skin carousel at the saved skin.
  void EnablePlayer();

  engine::Ref<PlayerSelection> playerSelection;
  int PlayerCash = 0;     // read at start-up; shown nowhere
  int enableCount = 3;    // visits before the prompts begin
  int sceneOffset = 1;    // level n is build index n + sceneOffset
  engine::ObjectRef loadingScreen_;
  engine::Ref<engine::CanvasGroup> rateCanvasGroup;
  bool canRate = false;

 private:
  engine::Routine LoadLevelWithDelay(float delay);
};

}  // namespace game
