// The revive pop-up: when the countdown of a hidden-object, bomb or match
// level runs out, it offers more time for cash or for a rewarded video.
// Each offer lasts while a fill drains on its button; taking one gives the
// level its revive (25 seconds, 50 in match levels), declining or letting
// every live offer run out fails the level.
//
// A video that cannot be had after all (no dispatcher, none loaded) is
// answered as a declined offer: the pop-up is gone by then, and a level
// left in Revive with no screen would leave the player stuck.
#pragma once

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace game {

enum class ReviveStates { OnCash = 0, OnVideoAd = 1 };

class ReviveManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ReviveManager";
  static void Reflect(engine::Reflector<ReviveManager>& r);

  // Opens the pop-up: called by the level controller when time is up.
  void InitRevive();
  // The cash button.
  void UseStarToRevive();
  // The video button.
  void WatchAdToRevive();
  // The close button: the level is lost.
  void CloseRevive();
  // Hides the pop-up; the game state stays as it is.
  void CloseHint();

  engine::Ref<engine::CanvasGroup> reviveCash;
  engine::Ref<engine::CanvasGroup> reviveVideoAd;
  engine::Ref<engine::Image> reviveCashImage;
  engine::Ref<engine::Image> reviveVideoAdImage;
  float availTime = 5;      // seconds the offer stands
  int reviveStarCost = 50;  // cash

 private:
  void SetButtonsState();
  void Revive(ReviveStates state);
  void RevivePlayer();
  void DisablePopUp();
  engine::Routine ReviveAvaiablity(engine::Ref<engine::Image> image, engine::Ref<engine::CanvasGroup> group);
  engine::Routine WatchVideoBar();
};

}  // namespace game
