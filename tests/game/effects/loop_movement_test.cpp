// The bob: positions at given physics steps, per axis, inverted, and the
// y-axis wave with a preset phase.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/world.h"
#include "game/effects/loop_movement.h"
#include "tests/support/test_engine.h"

namespace {

// Small JSON scenes are loaded, the engine is advanced by whole frames, and the world position is
// compared with a sine computed here from the number of physics steps. The first frame only starts
// the component, so the expected phase counts just the steps after it. Three tests use a frame as
// long as one physics step, so that frames and steps match; the other runs two steps a frame to
// tell the two apart.
constexpr float kStep = 0.02f;  // the engine's physics step

// With the frame time equal to the physics step, Step(n) runs n physics steps, so tests can pass
// step counts straight to it.
knk_test::TestEngineOptions OneStepAFrame() {
  knk_test::TestEngineOptions o;
  o.dt = kStep;
  return o;
}

// The name must exist in the loaded scene, since the result of Find is dereferenced directly.
engine::Vec3 PositionOf(knk_test::TestEngine& eng, const char* name) {
  return eng.world().Find(name)->transform().position();
}

TEST(LoopMovement, BobsAlongItsAxisAroundTheStartAtEachPhysicsStep) {
  struct Case {
    int axis;
    bool inverse;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{0, true}, Case{1, true}, Case{2, true}}) {
    SCOPED_TRACE("axis " + std::to_string(c.axis) + (c.inverse ? " inverse" : ""));
    knk_test::TestEngine eng(OneStepAFrame());
    ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Holder", "position": [10, 0, 0], "children": [
        {"name": "Bob", "position": [1, 2, 3], "components": [{"type": "loopMovement", "fields":
         {"movementAxis": )" + std::to_string(c.axis) + R"(, "delta": 0.5, "speed": 3, "isInverse": )" +
                       (c.inverse ? "true" : "false") + "}}]}]}]}")
                  .errors,
              0);
    // Frame 1 starts the component after that frame's physics step; each
    // later frame of 0.02 s is one step.
    eng.Step(1);
    // Holder's (10, 0, 0) plus Bob's local (1, 2, 3). The parent's offset shows up a bob written
    // to the wrong space.
    const engine::Vec3 start{11, 2, 3};  // world position
    EXPECT_EQ(PositionOf(eng, "Bob"), start);
    int steps = 0;
    for (int target : {1, 2, 10, 26, 100}) {
      // Targets are totals since the start, so only the difference is stepped: 1, 1, 8, 16, then
      // 74.
      eng.Step(target - steps);
      steps = target;
      SCOPED_TRACE("after " + std::to_string(steps) + " steps");
      // At 26 steps the phase is 26 * 0.02 * 3 = 1.56 rad, close to the peak, so the offset is
      // nearly the full 0.5; at 100 steps it is 6 rad and the offset has changed sign, about
      // -0.14.
      const float offset = (c.inverse ? -0.5f : 0.5f) * std::sin(steps * kStep * 3.0f);
      engine::Vec3 want = start;
      want[c.axis] += offset;
      engine::Vec3 got = PositionOf(eng, "Bob");
      // The two other axes are checked too, so a bob that leaks off its axis fails.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2e-5f) << "component " << i;
    }
  }
}

TEST(LoopMovement, CountsPhysicsStepsNotFrames) {
  knk_test::TestEngineOptions o;
  o.dt = 0.04f;  // two physics steps a frame
  knk_test::TestEngine eng(o);
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Bob", "components": [{"type": "loopMovement",
      "fields": {"movementAxis": 1, "delta": 1, "speed": 2}}]}]})")
                .errors,
            0);
  eng.Step(6);  // frame 1 starts it; frames 2 to 6 run ten steps
  auto* bob = eng.world().Find("Bob")->GetComponent<game::loopMovement>();
  // Ten steps give 0.2 s; counting the five frames as steps would give 0.1 s.
  EXPECT_NEAR(bob->currentTime, 10 * kStep, 1e-5f);
  EXPECT_NEAR(PositionOf(eng, "Bob").y, std::sin(10 * kStep * 2.0f), 2e-5f);
  EXPECT_EQ(bob->startPos, engine::Vec3::zero());
}

TEST(LoopMovement, AWavePresetByHalfAPeriodRunsOppositeAndIgnoresInverse) {
  knk_test::TestEngine eng(OneStepAFrame());
  const float speed = 2.5f;
  // sin(speed * (t + pi / speed)) equals -sin(speed * t), so this head start alone mirrors the
  // swing.
  const float halfPeriod = engine::kPi / speed;
  ASSERT_EQ(eng.Load(R"({"objects": [
      {"name": "Plain", "components": [{"type": "loopMovement",
        "fields": {"movementAxis": 1, "delta": 0.8, "speed": 2.5, "isWave": true}}]},
      {"name": "Ahead", "position": [4, 0, 0], "components": [{"type": "loopMovement",
        "fields": {"movementAxis": 1, "delta": 0.8, "speed": 2.5, "isWave": true, "isInverse": true,
                   "waveValue": )" + std::to_string(halfPeriod) +
                     "}}]}]}")
                .errors,
            0);
  eng.Step(1);
  auto* ahead = eng.world().Find("Ahead")->GetComponent<game::loopMovement>();
  for (int steps = 1; steps <= 120; ++steps) {
    eng.Step(1);
    SCOPED_TRACE("after " + std::to_string(steps) + " steps");
    const float plain = 0.8f * std::sin(steps * kStep * speed);
    EXPECT_NEAR(PositionOf(eng, "Plain").y, plain, 5e-5f);
    // Ahead also has isInverse set. If that applied to a wave, the two sign changes would cancel
    // and Ahead would match Plain.
    EXPECT_NEAR(PositionOf(eng, "Ahead").y, -plain, 5e-5f);  // half a period ahead: the opposite swing
    EXPECT_EQ(PositionOf(eng, "Ahead").x, 4.0f);
    // Stops at the first bad step instead of repeating the failure for the rest of the 120.
    if (HasFailure()) return;
  }
  // About 1.257 + 2.4 = 3.657, which is beyond the full period of 2.513: the value keeps growing
  // and is not wrapped.
  EXPECT_NEAR(ahead->waveValue, halfPeriod + 120 * kStep, 1e-4f);
}

TEST(LoopMovement, TheWaveOnlyAppliesToTheYAxis) {
  knk_test::TestEngine eng(OneStepAFrame());
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Bob", "components": [{"type": "loopMovement",
      "fields": {"movementAxis": 0, "isWave": true, "isInverse": true, "waveValue": 1}}]}]})")
                .errors,
            0);
  eng.Step(11);  // ten steps with the defaults: delta 1.5, speed 2
  auto* bob = eng.world().Find("Bob")->GetComponent<game::loopMovement>();
  // The minus sign shows that isInverse still counts on this axis, and the phase starts from zero
  // rather than from the preset 1.
  EXPECT_NEAR(PositionOf(eng, "Bob").x, -1.5f * std::sin(10 * kStep * 2.0f), 2e-5f);
  EXPECT_EQ(bob->waveValue, 1.0f);
}

}  // namespace
