// Contact hooks: trigger entry and exit, collision entry, once per collider
// pair, to both sides (and to a compound body's object), and safe against
// destroying things from inside a hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using engine::Vec3;
using knk_test::ContactRecorder;
using knk_test::CountIn;
using knk_test::TakeContactLog;
using Lines = std::vector<std::string>;

class PhysicsContacts : public knk_test::PhysicsTest {};

// A ball falling through a zone enters it once and leaves it once, and both
// sides hear each, entry first.
TEST_F(PhysicsContacts, TriggerEnteredAndExitedOnceAsABodyFallsThrough) {
  LoadFixture("trigger_fall.json");
  Steps(100);  // two seconds: in, through and well below
  const Lines log = TakeContactLog();
  EXPECT_EQ(log, (Lines{"Zone.OnTriggerEnter(Ball)", "Ball.OnTriggerEnter(Zone)", "Zone.OnTriggerExit(Ball)",
                        "Ball.OnTriggerExit(Zone)"}));
  EXPECT_LT(Find("Ball").transform().position().y, 0.0f);  // a trigger does not hold anything up
}

// Each touching pair begins once, however long it rests, and both sides hear
// it with the other collider, points, and the speed it came in at.
TEST_F(PhysicsContacts, CollisionEnteredOncePerPair) {
  LoadFixture("stack.json");
  Steps(150);
  const Lines log = TakeContactLog();
  for (const char* line : {"Floor.OnCollisionEnter(A)", "A.OnCollisionEnter(Floor)", "A.OnCollisionEnter(B)",
                           "B.OnCollisionEnter(A)"})
    EXPECT_EQ(CountIn(log, line), 1u) << line;
  EXPECT_EQ(log.size(), 4u);

  const engine::Collision& landing = Get<ContactRecorder>("A").collisions.front();
  EXPECT_EQ(landing.collider, Find("Floor").GetComponent<engine::Collider>());
  EXPECT_EQ(landing.rigidbody, nullptr);
  ASSERT_GT(landing.contactCount(), 0);
  EXPECT_GT(landing.GetContact(0).normal.y, 0.9f);  // pushes A up, off the floor
  // A fell about 0.5 m: the floor comes at it at about 3 m/s.
  EXPECT_NEAR(landing.relativeVelocity.y, 3.1f, 0.4f);
  const engine::Collision& struck = Get<ContactRecorder>("Floor").collisions.front();
  EXPECT_LT(struck.GetContact(0).normal.y, -0.9f);
  EXPECT_EQ(struck.rigidbody, Find("A").GetComponent<engine::Rigidbody>());
}

// The pusher's contact comes and goes from step to step as it shoves the
// crate: it still begins once. A kinematic body and the static floor never
// report anything.
TEST_F(PhysicsContacts, KinematicPusherBeginsOnce) {
  LoadFixture("kinematic_push.json");
  engine::Transform& paddle = Find("Paddle").transform();
  for (int i = 0; i < 150; ++i) {
    paddle.SetPosition(paddle.position() + Vec3{1.0f * knk_test::kStep, 0, 0});
    Steps(1);
  }
  const Lines log = TakeContactLog();
  EXPECT_EQ(CountIn(log, "Paddle.OnCollisionEnter(Crate)"), 1u);
  EXPECT_EQ(CountIn(log, "Crate.OnCollisionEnter(Paddle)"), 1u);
  EXPECT_EQ(CountIn(log, "Paddle.OnCollisionEnter(Floor)"), 0u);
}

// A collider on a child of a body belongs to the body: the child's object and
// the body's object both hear its contacts.
TEST_F(PhysicsContacts, CompoundChildReportsToItsBodyToo) {
  LoadText(R"({"objects": [
    {"id": 1, "name": "Zone", "position": [0, 2, 0], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}}]},
    {"id": 2, "name": "Cart", "position": [0, 5, 0], "components": [
      {"type": "Rigidbody"}, {"type": "TestContactRecorder"}],
     "children": [
      {"id": 3, "name": "Wheel", "position": [0.5, 0, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.2}}, {"type": "TestContactRecorder"}]}]}
  ]})");
  Steps(60);
  const Lines log = TakeContactLog();
  EXPECT_EQ(CountIn(log, "Wheel.OnTriggerEnter(Zone)"), 1u);
  EXPECT_EQ(CountIn(log, "Cart.OnTriggerEnter(Zone)"), 1u);
  EXPECT_EQ(Get<engine::SphereCollider>("Wheel").attachedRigidbody(), Find("Cart").GetComponent<engine::Rigidbody>());
}

// Destroying from inside OnTriggerEnter: the destroyed ball still answers for
// the rest of the frame, then is gone without an exit, and the zone goes on
// working for the next ball. Destroying at once skips what it had left.
struct DestroyCase {
  const char* name;
  bool immediate;
};
class PhysicsDestroyInHook : public knk_test::PhysicsTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(PhysicsDestroyInHook, DestroyingTheOtherObjectInOnTriggerEnterIsSafe) {
  LoadFixture("trigger_fall.json");
  Get<ContactRecorder>("Zone").onTriggerEnter = [&](ContactRecorder&, engine::Collider& other) {
    if (GetParam().immediate) eng_.world().DestroyImmediate(other.gameObject());
    else engine::Destroy(other.gameObject());
  };
  Steps(50);
  const Lines log = TakeContactLog();
  EXPECT_EQ(eng_.world().Find("Ball"), nullptr);
  EXPECT_EQ(CountIn(log, "Zone.OnTriggerEnter(Ball)"), 1u);
  EXPECT_EQ(CountIn(log, "Ball.OnTriggerEnter(Zone)"), GetParam().immediate ? 0u : 1u);
  EXPECT_EQ(CountIn(log, "Zone.OnTriggerExit(Ball)"), 0u);

  engine::GameObject& next = Make("Second", {0, 4, 0});
  next.AddComponent<engine::Rigidbody>();
  next.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
  Steps(40);
  EXPECT_EQ(CountIn(TakeContactLog(), "Zone.OnTriggerEnter(Second)"), 1u);
}

INSTANTIATE_TEST_SUITE_P(PhysicsModes, PhysicsDestroyInHook,
                         ::testing::Values(DestroyCase{"Deferred", false}, DestroyCase{"Immediate", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A collider that becomes a trigger at run time stops holding things up and
// reports the overlap as a trigger.
TEST_F(PhysicsContacts, TriggerFlagChangesAtRunTime) {
  LoadFixture("stack.json");
  Steps(60);
  TakeContactLog();
  Get<engine::BoxCollider>("Floor").SetIsTrigger(true);
  Steps(10);
  const Lines log = TakeContactLog();
  EXPECT_LT(Find("A").transform().position().y, 0.4f);
  EXPECT_EQ(CountIn(log, "Floor.OnTriggerEnter(A)"), 1u);
}

}  // namespace
