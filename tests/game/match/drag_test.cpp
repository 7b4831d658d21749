// Dragging a physical object with a finger: the camera-plane geometry the
// drag holds the object on, the grab's attachment point and its spring, the
// short pull-free time, the follow and the release.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/match/camera_plane.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_camera.h"
#include "tests/support/test_engine.h"

namespace {

using engine::Vec3;
using game::CameraPlane;
using game::DragRigidbody;

// A camera looking down at 60° on a floor with a crate and a plain block.
constexpr const char* kScene = R"({"objects": [
  {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 6, -3], "rotation": [60, 0, 0],
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60}},
                  {"type": "MatchCamera", "fields": {"isCamActive": true}}]},
  {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider"}]},
  {"id": 2, "name": "Crate", "position": [0, 0.25, 0.5], "scale": [0.5, 0.5, 0.5],
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "DragRigidbody"}]},
  {"name": "Block", "position": [1.5, 0.25, 0.5], "scale": [0.5, 0.5, 0.5],
   "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}
]})";

// Loads the scene, runs one frame and caches the crate's parts and the camera. The pointers are
// raw and belong to the engine held here.
struct DragScene {
  DragScene() {
    EXPECT_EQ(e.Load(kScene).errors, 0);
    e.Step(1);
    crate = e.world().Find("Crate");
    drag = crate->GetComponent<DragRigidbody>();
    body = crate->GetComponent<engine::Rigidbody>();
    cam = engine::Camera::main();
  }
  // Queues one touch event and runs one frame, so each call also moves time on. Positions are
  // screen pixels, as OnScreen returns them.
  void Finger(engine::TouchPhase phase, engine::Vec2 at) {
    engine::InputEvent t;
    t.kind = engine::InputEvent::Kind::Touch;
    t.phase = phase;
    t.position = at;
    e.engine().input().Queue(t);
    e.Step(1);
  }
  engine::Vec2 OnScreen(Vec3 world) const {
    const Vec3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // Looked up by name on each call because the point exists only during a grab. It is null when
  // nothing is held.
  engine::GameObject* Point() { return e.world().Find("Attachment Point"); }
  knk_test::TestEngine e;
  engine::GameObject* crate = nullptr;
  DragRigidbody* drag = nullptr;
  engine::Rigidbody* body = nullptr;
  engine::Camera* cam = nullptr;
};

// A round trip: a pixel and a depth become a world point, which must give back the same depth and
// project onto the same pixel.
TEST(CameraPlane, APlanePointLiesOnThePickRayAtItsDepth) {
  DragScene s;
  const struct {
    float x, y, depth;
  } cases[] = {{540, 960, 3.5f}, {0, 0, 3.5f}, {1080, 1920, 2}, {100, 1700, 8}, {900, 300, 0.5f}};
  for (const auto& c : cases) {
    const Vec3 p = CameraPlane::ScreenToWorldPlanePoint(*s.cam, c.depth, {c.x, c.y, 0});
    EXPECT_NEAR(CameraPlane::CameraToPointDepth(*s.cam, p), c.depth, 1e-4f);
    const Vec3 screen = s.cam->WorldToScreenPoint(p);
    EXPECT_NEAR(screen.x, c.x, 0.05f) << c.x << "," << c.y;
    EXPECT_NEAR(screen.y, c.y, 0.05f) << c.x << "," << c.y;
  }
  // The angle whose tangent is the given share of the first one's: atan(0.5 × tan 45°) = atan(0.5)
  // = 26.565°, not half of 45°.
  EXPECT_NEAR(CameraPlane::AngleProportion(45, 0.5f), 26.5651f, 1e-3f);
}

// Follows one drag through press, move, hold and release. The joint hangs the crate from a
// separate point, so the crate trails the finger on a spring and is not placed directly.
TEST(Drag, AGrabHangsTheObjectOnAKinematicSpringThatFollowsTheFingerAtHoldUp) {
  DragScene s;
  const engine::Vec2 grab = s.OnScreen(s.crate->transform().position());
  s.Finger(engine::TouchPhase::Began, grab);
  engine::GameObject* point = s.Point();
  ASSERT_NE(point, nullptr);
  auto* anchor = point->GetComponent<engine::Rigidbody>();
  ASSERT_NE(anchor, nullptr);
  // Kinematic, so the crate's weight on the spring cannot drag the point away from the finger.
  EXPECT_TRUE(anchor->isKinematic());
  auto* joint = point->GetComponent<engine::ConfigurableJoint>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->connectedBody(), s.body);
  for (const engine::JointDrive* d : {&joint->xDrive(), &joint->yDrive(), &joint->zDrive(), &joint->slerpDrive()}) {
    EXPECT_EQ(d->positionSpring, 100);
    EXPECT_EQ(d->positionDamper, 15);
  }
  EXPECT_EQ(joint->rotationDriveMode(), engine::RotationDriveMode::Slerp);
  EXPECT_EQ(s.body->collisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
  const Vec3 grabbedAt = point->transform().position();
  // The ray towards the crate's centre enters through its top, 0.25 above that centre. Along the
  // slanted ray this is about 0.25 × 1.17 = 0.293, just inside the limit.
  EXPECT_LT((grabbedAt - s.crate->transform().position()).magnitude(), 0.3f) << "on the crate's face";
  EXPECT_NEAR(s.drag->dragDepth, CameraPlane::CameraToPointDepth(*s.cam, grabbedAt), 1e-4f);
  EXPECT_TRUE(s.drag->colliders[0]->isTrigger()) << "pulls free of its neighbours";

  // The press frame did not move the point; the next one does, to holdUp.
  const engine::Vec2 to{grab.x + 150, grab.y + 250};
  s.Finger(engine::TouchPhase::Moved, to);
  // The expected depth is 3.5, not the depth of the grab, which was about 6.4 along the view. The
  // crate is therefore lifted towards the camera as well as moved sideways.
  const Vec3 target = CameraPlane::ScreenToWorldPlanePoint(*s.cam, 3.5f, {to.x, to.y, 0});
  s.e.StepSeconds(0.12f);
  EXPECT_FALSE(s.drag->colliders[0]->isTrigger()) << "solid again after 0.1 s";
  EXPECT_LT((s.Point()->transform().position() - target).magnitude(), 1e-3f);
  s.e.StepSeconds(1.5f);
  // The grabbed spot hangs a little under the point (m·g/k = 0.098) and has come to rest there.
  const Vec3 spot = s.crate->transform().TransformPoint(joint->connectedAnchor());
  EXPECT_NEAR(spot.y, target.y - 0.098f, 0.03f);
  // The limit is the sag of 0.098 plus the 0.03 allowed above, so there is almost no room for
  // sideways drift.
  EXPECT_LT((spot - target).magnitude(), 0.13f);
  EXPECT_LT(s.body->velocity().magnitude(), 0.05f);

  // Let go: the point goes and the crate falls back to the floor.
  s.Finger(engine::TouchPhase::Ended, to);
  // The point is checked one frame after the frame that handled the release.
  s.e.Step(1);
  EXPECT_EQ(s.Point(), nullptr);
  s.e.StepSeconds(2);
  // The floor's top is at y = 0 and the crate is 0.5 high, so its centre rests at 0.25.
  EXPECT_NEAR(s.crate->transform().position().y, 0.25f, 0.05f);
}

// Calls the drag component directly, without a touch. No frame runs between setting the velocities
// and reading them, so gravity and contacts cannot blur the division by three.
TEST(Drag, ReleaseKeepsAThirdOfTheSpeedAndAPushReplacesIt) {
  DragScene s;
  s.body->SetVelocity({3, 6, -9});
  s.body->SetAngularVelocity({0, 3, 0});
  s.drag->HandleInputEnd();
  EXPECT_NEAR((s.body->velocity() - Vec3{1, 2, -3}).magnitude(), 0, 1e-4f);
  EXPECT_NEAR(s.body->angularVelocity().y, 1, 1e-4f);
  // A push with its velocities zeroed first: one physics step of force.
  s.drag->AddForce({0, 2, 1}, true, 150);
  s.e.Step(2);
  // The direction's z is 1 and is not normalised, so one 0.02 s step adds 150 × 0.02 = 3. The
  // release left a z speed of -3, and without the zeroing the sum would be about 0.
  EXPECT_NEAR(s.body->velocity().z, 150 * 0.02f, 0.2f);
}

// Each press is ended before the next, so one case does not run into another. The inactive case
// comes last because control is not switched back on.
TEST(Drag, PressesThatMissOrHitANonDraggableOrComeWhileInactivePickNothing) {
  DragScene s;
  auto* mc = s.cam->GetComponent<game::MatchCamera>();
  s.Finger(engine::TouchPhase::Began, {5, 5});  // the far corner: the floor only
  EXPECT_EQ(mc->objectSelected.get(), nullptr);
  s.Finger(engine::TouchPhase::Ended, {5, 5});
  s.e.Step(1);
  // The block has a collider and a Rigidbody like the crate but no DragRigidbody, so being movable
  // is not enough to be picked.
  s.Finger(engine::TouchPhase::Began, s.OnScreen(s.e.world().Find("Block")->transform().position()));
  EXPECT_EQ(mc->objectSelected.get(), nullptr);
  EXPECT_EQ(s.Point(), nullptr);
  s.Finger(engine::TouchPhase::Ended, {5, 5});
  s.e.Step(1);
  mc->CanControl(false);
  // The same press on the crate starts a grab in the test above, so here only the lost control can
  // explain the missing point.
  s.Finger(engine::TouchPhase::Began, s.OnScreen(s.crate->transform().position()));
  EXPECT_EQ(s.Point(), nullptr);
}

}  // namespace
