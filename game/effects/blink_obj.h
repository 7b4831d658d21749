// BlinkObj: makes its object flicker by switching it on and off.
//
// The first switch comes 0.1 s after start; each switch schedules the next
// through the timed callback "BlinkObject". With a `timer` above 0 the object
// switches every `timer` seconds. Otherwise a shown object vanishes for 0.1 s
// and a hidden one comes back after a random 0 to 3 s, so it stays shown
// most of the time. Timed callbacks go on while an object is inactive, which
// is what brings a hidden object back.
#pragma once

#include "engine/scene/component.h"

namespace game {

class BlinkObj : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BlinkObj";
  static void Reflect(engine::Reflector<BlinkObj>& r);

  static constexpr float kFirstDelay = 0.1f;  // seconds from start to the first switch
  static constexpr float kHiddenTime = 0.1f;  // random timing: how long it stays hidden
  static constexpr float kMaxShownTime = 3.0f;  // random timing: the longest it stays shown

  void Start() override;
  // Switches the object on or off and schedules the next switch.
  void BlinkObject();

  float timer = -1;  // seconds between switches; 0 or less: the random timing
};

}  // namespace game
