// A pulse of size: grows an object's uniform scale from 1 by `cubeSize` and
// back over `completeTime` seconds (half growing, half shrinking), and again
// after each pulse while `loop` is set. Despite the name it moves nothing
// and does not touch the device vibrator.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class VibratoryMotion : public engine::Component {
 public:
  static constexpr const char* kTypeName = "VibratoryMotion";
  static void Reflect(engine::Reflector<VibratoryMotion>& r);

  // Puts the object at rest (scale 1) and starts pulsing.
  void OnEnable() override;
  void OnDisable() override;

  engine::ObjectRef cube;      // the object that pulses
  float cubeSize = 0.2f;       // how much the scale grows at the peak
  float completeTime = 1;      // seconds for one pulse, grow plus shrink
  bool loop = true;            // pulse again after each pulse
  engine::Vec3 starting{1, 1, 1};  // the scale at rest
  engine::Vec3 ending{1, 1, 1};    // the scale at the peak
  float interpolation = 0;     // progress of the current half-pulse

 private:
  engine::Routine Pulse();
  engine::Routine Ease(engine::Vec3 from, engine::Vec3 to);
  engine::RoutineHandle pulse_;
};

}  // namespace game
