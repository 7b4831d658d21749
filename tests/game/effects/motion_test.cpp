// Per-frame effects: the spin and the breathing light change by a fixed
// amount each frame whatever the frame time; the glide moves at speed × dt
// toward a target stepped by the A and D keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/light.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "game/effects/light_breath_effect.h"
#include "game/effects/move.h"
#include "tests/support/test_engine.h"

namespace {

knk_test::TestEngineOptions FrameTime(float dt) {
  knk_test::TestEngineOptions o;
  o.dt = dt;
  return o;
}

TEST(Rotate, TurnsByTheSameAngleEveryFrameAboutItsOwnAxes) {
  for (float dt : {1.0f / 60.0f, 1.0f / 20.0f}) {
    SCOPED_TRACE("dt " + std::to_string(dt));
    knk_test::TestEngine eng(FrameTime(dt));
    // The second one is tipped forward: "about its own axes" turns it about
    // its tipped y axis, not the world's.
    ASSERT_EQ(eng.Load(R"({"objects": [
        {"name": "Spinner", "components": [{"type": "Rotate", "fields": {"rotateDirection": [0, 1, 0], "speed": 2}}]},
        {"name": "Tipped", "rotation": [90, 0, 0], "components": [
          {"type": "Rotate", "fields": {"rotateDirection": [0, 1, 0], "speed": 3}}]}]})")
                  .errors,
              0);
    eng.Step(10);
    const engine::Quat spinner = eng.world().Find("Spinner")->transform().rotation();
    EXPECT_LT(engine::Quat::Angle(spinner, engine::Quat::Euler(0, 20, 0)), 0.01f);
    const engine::Quat tipped = eng.world().Find("Tipped")->transform().rotation();
    const engine::Quat ownAxis = engine::Quat::Euler(90, 0, 0) * engine::Quat::AngleAxis(30, engine::Vec3::up());
    EXPECT_LT(engine::Quat::Angle(tipped, ownAxis), 0.01f);
    const engine::Quat worldAxis = engine::Quat::AngleAxis(30, engine::Vec3::up()) * engine::Quat::Euler(90, 0, 0);
    EXPECT_GT(engine::Quat::Angle(tipped, worldAxis), 1.0f);
  }
}

TEST(LightBreathEffect, ChangesTheIntensityByTheSineEveryFrameUnscaled) {
  for (float dt : {1.0f / 60.0f, 1.0f / 20.0f}) {
    SCOPED_TRACE("dt " + std::to_string(dt));
    knk_test::TestEngine eng(FrameTime(dt));
    // The light sits on another object than the effect, as in a level.
    ASSERT_EQ(eng.Load(R"({"objects": [
        {"name": "Sun", "components": [{"type": "Light", "id": 3, "fields": {"intensity": 1.2}}]},
        {"name": "Breath", "components": [{"type": "LightBreathEffect",
          "fields": {"light": 3, "breathSpeed": 2, "delta": 0.01}}]},
        {"name": "NoLight", "components": [{"type": "LightBreathEffect", "fields": {"breathSpeed": 2, "delta": 1}}]}]})")
                  .errors,
              0);
    auto* sun = eng.world().Find("Sun")->GetComponent<engine::Light>();
    float before = sun->intensity;
    float clock = 0;
    for (int frame = 1; frame <= 90; ++frame) {
      eng.Step(1);
      clock += dt;
      const float change = sun->intensity - before;
      before = sun->intensity;
      EXPECT_NEAR(change, 0.01f * std::sin(clock * 2.0f), 1e-5f) << "frame " << frame;
      if (HasFailure()) return;
    }
    EXPECT_NEAR(eng.world().Find("NoLight")->GetComponent<game::LightBreathEffect>()->currentTime, 90 * dt, 1e-4f);
  }
}

void Press(knk_test::TestEngine& eng, engine::KeyCode key, bool down) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Key;
  e.key = key;
  e.down = down;
  eng.engine().input().Queue(e);
}

TEST(Move, KeysStepTheTargetAndTheObjectGlidesAtSpeedTimesFrameTime) {
  knk_test::TestEngine eng;  // 1/60 s frames
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Glider", "position": [2, 1, -1], "components": [
      {"type": "Move", "fields": {"speed": 1.5, "spacing": 1}}]}]})")
                .errors,
            0);
  engine::Transform& glider = eng.world().Find("Glider")->transform();
  auto* move = glider.gameObject().GetComponent<game::Move>();
  eng.Step(5);
  EXPECT_EQ(move->pos, engine::Vec3(2, 1, -1));  // no key: it holds its start
  EXPECT_EQ(glider.position(), engine::Vec3(2, 1, -1));

  // D steps the target toward -x once per press, however long it is held.
  Press(eng, engine::KeyCode::D, true);
  const float perFrame = 1.5f / 60.0f;
  for (int frame = 1; frame <= 20; ++frame) {
    eng.Step(1);
    EXPECT_NEAR(glider.position().x, 2.0f - perFrame * frame, 1e-5f) << "frame " << frame;
  }
  EXPECT_EQ(move->pos.x, 1.0f);
  EXPECT_EQ(glider.position().y, 1.0f);
  EXPECT_EQ(glider.position().z, -1.0f);
  eng.Step(30);  // 40 frames at 1.5 units a second cover the 1 unit
  EXPECT_EQ(glider.position(), engine::Vec3(1, 1, -1));

  // A steps it toward +x: two presses, two units.
  Press(eng, engine::KeyCode::D, false);
  Press(eng, engine::KeyCode::A, true);
  eng.Step(1);
  Press(eng, engine::KeyCode::A, false);
  eng.Step(1);
  Press(eng, engine::KeyCode::A, true);
  eng.Step(1);
  EXPECT_EQ(move->pos.x, 3.0f);
  EXPECT_NEAR(glider.position().x, 1.0f + 3 * perFrame, 1e-5f);
  eng.Step(120);
  EXPECT_EQ(glider.position(), engine::Vec3(3, 1, -1));
}

}  // namespace
