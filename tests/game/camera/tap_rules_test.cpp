// What counts as a tap: the tolerance of 2 % of the width and 1.5 % of the
// height, touches spoilt by a second finger or by a frame outside play, and
// a tap whose sphere passes scenery before it reaches a findable object.
#include <gtest/gtest.h>

#include "game/camera/touch_handler.h"
#include "game/hidden/objects_hidden.h"
#include "tests/game/camera/camera_rig.h"

namespace {

using camera_test::Rig;
using camera_test::RigShape;
using engine::TouchPhase;
using engine::Vec2;

Rig& PlayingRig(Rig& rig) {
  rig.StartPlay();
  return rig;
}

RigShape Screen1000x2000() {
  RigShape shape;
  shape.screenWidth = 1000;  // 2 % is 20 pixels
  shape.screenHeight = 2000;  // 1.5 % is 30 pixels
  return shape;
}

game::TouchHandler& Taps(Rig& rig) {
  auto* t = rig.engine().world().FindObjectOfType<game::TouchHandler>();
  EXPECT_NE(t, nullptr);
  return *t;
}

struct ToleranceCase {
  const char* name;
  Vec2 moved;  // from where the touch began to where it ended
  bool tap;
};

class TapTolerance : public testing::TestWithParam<ToleranceCase> {};

TEST_P(TapTolerance, TellsTapsFromDrags) {
  const ToleranceCase& c = GetParam();
  Rig rig(Screen1000x2000());
  PlayingRig(rig);
  const Vec2 start{500, 1000};
  rig.Touch(0, TouchPhase::Began, start);
  rig.Step();
  rig.Touch(0, TouchPhase::Moved, start + c.moved);
  rig.Step();
  rig.Touch(0, TouchPhase::Ended, start + c.moved);
  rig.Step();
  EXPECT_EQ(Taps(rig).clickTimeList.size(), c.tap ? 1u : 0u);  // only a tap counts towards the rule
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TapTolerance,
    testing::Values(ToleranceCase{"Still", {0, 0}, true}, ToleranceCase{"ExactlyTwoPercentAcross", {20, 0}, true},
                    ToleranceCase{"OnePixelMoreAcross", {21, 0}, false},
                    ToleranceCase{"ExactlyOneAndAHalfPercentUp", {0, -30}, true},
                    ToleranceCase{"OnePixelMoreUp", {0, 31}, false}),
    [](const testing::TestParamInfo<ToleranceCase>& i) { return std::string(i.param.name); });

TEST(Taps, ATwoFingerGestureNeverEndsInATapEvenWhenItsLastFingerLiftsAlone) {
  Rig rig;
  PlayingRig(rig);
  rig.Touch(0, TouchPhase::Began, {500, 900});
  rig.Step();
  rig.Touch(1, TouchPhase::Began, {700, 900});
  rig.Step();
  rig.Touch(1, TouchPhase::Ended, {700, 900});
  rig.Step();
  rig.Touch(0, TouchPhase::Ended, {500, 900});
  rig.Step();
  EXPECT_TRUE(Taps(rig).clickTimeList.empty());
}

TEST(Taps, ATouchThatWasDownOutsidePlayIsNoTap) {
  Rig rig;
  PlayingRig(rig);
  game::GameHandler::gameState = game::GameState::GamePaused;
  rig.Touch(0, TouchPhase::Began, {500, 900});
  rig.Step();
  game::GameHandler::gameState = game::GameState::GameStart;  // resumed with the finger still down
  rig.Step();
  rig.Touch(0, TouchPhase::Ended, {500, 900});
  rig.Step();
  EXPECT_TRUE(Taps(rig).clickTimeList.empty());
}

TEST(Taps, TheSphereFindsTheObjectBehindScenery) {
  Rig rig;
  // A wall between the camera and a small findable box, the box offset so
  // that only the swept sphere's edge reaches it past the wall's collider.
  ASSERT_EQ(rig.engine()
                .Load(R"({"objects": [
      {"id": 1, "name": "Wall", "scale": [3, 3, 0.2], "components": [{"type": "BoxCollider"}]},
      {"id": 2, "name": "Cup", "position": [0, 0, 2], "scale": [0.2, 0.2, 0.2],
       "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}, {"type": "BoxCollider"}, {"type": "Objects_Hidden"}]}]})")
                .errors,
            0);
  PlayingRig(rig);
  engine::Camera* cam = engine::Camera::main();
  // Look straight through the wall at the cup.
  rig.controls->canControl = false;
  cam->transform().SetPositionAndRotation({0, 0, -10}, engine::Quat::Euler(0, 0, 0));
  rig.Step(3);  // the cup takes its tap collider
  const engine::Vec3 at = cam->WorldToScreenPoint({0, 0, 2});
  rig.Touch(0, TouchPhase::Began, {at.x, at.y});
  rig.Step();
  rig.Touch(0, TouchPhase::Ended, {at.x, at.y});
  rig.Step();
  auto* cup = rig.engine().world().Find("Cup")->GetComponent<game::Objects_Hidden>();
  EXPECT_TRUE(cup->found());
}

}  // namespace
