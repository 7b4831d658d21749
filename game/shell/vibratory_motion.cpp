#include "game/shell/vibratory_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/transform.h"

namespace game {

void VibratoryMotion::Reflect(engine::Reflector<VibratoryMotion>& r) {
  r.Field("cube", &VibratoryMotion::cube)
      .Field("cubeSize", &VibratoryMotion::cubeSize)
      .Field("completeTime", &VibratoryMotion::completeTime)
      .Field("loop", &VibratoryMotion::loop)
      .Field("starting", &VibratoryMotion::starting)
      .Field("ending", &VibratoryMotion::ending)
      .Field("interpolation", &VibratoryMotion::interpolation);
}

void VibratoryMotion::OnEnable() {
  engine::GameObject* target = cube.get();
  if (!target) return;  // nothing to pulse
  target->transform().SetLocalScale({1, 1, 1});
  starting = target->transform().localScale();
  ending = engine::Vec3{1, 1, 1} * (starting.x + cubeSize);
  // A pulse cut off by a disable starts afresh, not from the middle.
  interpolation = 0;
  pulse_ = StartCoroutine(Pulse());
}

void VibratoryMotion::OnDisable() {
  // Disabling the component alone would leave its routine running, and
  // enabling it again would start a second one on the same object.
  if (!pulse_.null()) StopCoroutine(pulse_);
  pulse_ = {};
}

engine::Routine VibratoryMotion::Pulse() {
  do {
    co_await Ease(starting, ending);
    co_await Ease(ending, starting);
    interpolation = 0;
  } while (loop && cube);
}

engine::Routine VibratoryMotion::Ease(engine::Vec3 from, engine::Vec3 to) {
  while (interpolation <= 1) {
    const float half = completeTime * 0.5f;
    // A pulse of no length jumps straight to its end.
    if (half > 0) interpolation += engine::Time::deltaTime() / half;
    else interpolation = std::nextafter(1.0f, 2.0f);
    engine::GameObject* target = cube.get();
    if (!target) co_return;
    target->transform().SetLocalScale(from + (to - from) * std::min(interpolation, 1.0f));
    co_await engine::EndOfFrame();
  }
  interpolation = 0;
}

}  // namespace game

KNK_REFLECTED(game::VibratoryMotion)
