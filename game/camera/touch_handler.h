// Tap selection of hidden-object and bomb levels. Every frame it tells taps
// from drags and pinches; a tap sweeps a sphere along the ray under the
// finger and finds the first findable object it hits, even behind scenery.
// Tapping at random is punished: four taps within one second bring the red
// flash, a red cross where the finger was and five seconds off the clock,
// and finds are blocked until the flash has faded.
#pragma once

#include <deque>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class ContinuousTouchHandler;

class TouchHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TouchHandler";
  static void Reflect(engine::Reflector<TouchHandler>& r);

  // Sphere radius of the tap cast, in world units.
  static constexpr float kTapRadius = 0.2f;
  // Taps within one second that bring the penalty, and its cost in seconds.
  static constexpr int kRapidTaps = 4;
  static constexpr float kPenaltySeconds = 5;

  void Update() override;
  // Counts a tap towards the rapid-tap rule and brings the penalty when
  // four lie within the last second.
  void CheckContinuousClick();

  bool isMove = false;
  engine::Vec2 pastPos;       // pixels, where the finger came down
  float clickChecktimer = 0;  // seconds (the tap clock)
  // Tap-clock values of recent taps, oldest first. A penalty does not empty
  // it: while four taps lie within the last second every further tap
  // brings the penalty again.
  std::deque<float> clickTimeList;
  engine::Ref<ContinuousTouchHandler> redBG;
  bool canTouch = true;

 private:
  void SphereCase_Touch(engine::Vec2 screenPosition);
  engine::Vec3 PointerPosition() const;
};

}  // namespace game
