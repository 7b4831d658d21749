// The hint pop-up of a hidden-object or bomb level. Opening it pauses play
// and offers a rewarded video for as long as a fill drains on the video
// button; a video watched to its end grants the hint (15 more seconds, the
// camera zooms out, a pointer travels to the next object to find). Hints
// are paid only by video, and only one runs at a time (`canShowHint_`,
// cleared by the level controller's ShowHint and set again when the
// object's hint display ends).
//
// A video that cannot be had after all (no dispatcher, none loaded) or that
// does not reach its end puts play back in GameStart: the pop-up is gone by
// then, and a paused game with no screen would leave the player stuck.
#pragma once

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace game {

enum class HintStates { OnCash = 0, OnVideoAd = 1 };

class Hints : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Hints";
  static void Reflect(engine::Reflector<Hints>& r);

  static constexpr float kNoticeDelay = 1;  // seconds without a video before the notice shows

  // The in-game hint button: opens the pop-up and pauses play (the state
  // only; no pause screen). Does nothing while a hint is showing.
  void InitHintManager();
  // The pop-up's video button.
  void ShowHintVideoAd();
  // The pop-up's close button: play goes on.
  void Close();
  // Hides the pop-up; the game state stays as it is.
  void DisableHint();

  float availTime = 10;  // seconds the pop-up offers the hint
  engine::Ref<engine::Image> hintVideoAdImage;
  engine::Ref<engine::CanvasGroup> hintVideoAd;
  engine::ObjectRef adNotAvailable;
  bool canShowHint_ = true;  // not a designer value

 private:
  void Hint(HintStates state);
  void MakeOffer();
  engine::Routine CheckForVideoAD();
  engine::Routine HintAvailability(engine::Ref<engine::Image> image, engine::Ref<engine::CanvasGroup> group);
};

}  // namespace game
