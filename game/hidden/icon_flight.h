// A found object's icon flies to its HUD slot. IconFlight sits on the HUD's
// row of icons; when a find lands, the findable object asks it to fly a copy
// of the slot's icon from the tap point on the screen to the slot, eased,
// growing from `startScale` to the slot's size; when it arrives the slot
// fills (takes `filledColor`), and the copy gives a little bounce on top of
// it (`landScale` over `landTime`: outside the row, whose layout a bouncing
// slot would shake) before it goes. Without an IconFlight on
// the row the slot fills at once.
//
// A flight cut short (the HUD hidden by the pause, the scene ending) fills
// its slot at once, so no find is ever left unshown.
#pragma once

#include <string>

#include "engine/core/easing.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Image;
}

namespace game {

class IconFlight : public engine::Component {
 public:
  static constexpr const char* kTypeName = "IconFlight";
  static void Reflect(engine::Reflector<IconFlight>& r);

  float duration = 0.5f;    // seconds of game time
  float startScale = 1.6f;  // of the slot's size, at the tap point
  std::string ease = "easeInOut";
  engine::Color filledColor{1, 1, 1, 1};
  float landScale = 1.25f;  // the bounce's peak, of the slot's size
  float landTime = 0.25f;   // seconds; 0: no bounce

  // Sends a copy of `slot` from `fromScreen` (screen pixels) to it. Fills the
  // slot at once when there is nowhere to fly (no HUD above the row).
  void Fly(engine::Image& slot, engine::Vec2 fromScreen);

  // Fills `slot`: through its row's IconFlight when it has one, else at once
  // in white.
  static void FillSlot(engine::Image& slot, engine::Vec2 fromScreen);
};

// The flying copy; added at run time by IconFlight.
class FlyingIcon : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FlyingIcon";
  static void Reflect(engine::Reflector<FlyingIcon>&);

  void Update() override;
  void OnDisable() override;

  engine::Ref<engine::Image> slot;
  engine::Vec2 from;  // screen pixels
  float duration = 0.5f;
  float startScale = 1.6f;
  engine::Ease curve = engine::Ease::EaseInOut;
  engine::Color filledColor{1, 1, 1, 1};
  float landScale = 1.25f;
  float landTime = 0.25f;

  bool landed() const { return landed_; }
  // Where it is now, in its parent's frame; and the slot's centre there.
  void Place(float u);

 private:
  void Land();
  void Go();
  float elapsed_ = 0;
  bool landed_ = false;
  bool gone_ = false;
};

}  // namespace game
