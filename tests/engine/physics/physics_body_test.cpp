// Rigid bodies: forces and their modes, explosions, frozen axes, kinematic
// bodies moved by their transforms, continuous collision, layers, compound
// shapes, scale, sleep, and bodies taken out at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using engine::ForceMode;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using engine::Vec3;
using knk_test::kStep;

class PhysicsBodies : public knk_test::PhysicsTest {
 protected:
  // A floating box: no gravity, so velocities read as forces left them.
  Rigidbody& Floating(std::string name, Vec3 at, float mass = 1) {
    engine::GameObject& o = Make(std::move(name), at);
    auto* rb = o.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(mass);
    rb->SetAngularDrag(0);
    o.AddComponent<engine::BoxCollider>();
    return *rb;
  }
  void Floor(float y = 0, int layer = 0) {
    engine::GameObject& floor = Make("Floor", {0, y - 0.5f, 0}, layer);
    floor.AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
  }
};

struct ModeCase {
  const char* name;
  ForceMode mode;
  float expectedSpeed;  // after one step, for 10 units on 2 kg
};
class PhysicsForceMode : public PhysicsBodies, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(PhysicsForceMode, EachModeChangesVelocityByItsRule) {
  Rigidbody& rb = Floating("Box", {0, 0, 0}, 2);
  rb.AddForce({10, 0, 0}, GetParam().mode);
  Steps(1);
  EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-4f);
  Steps(1);  // a force lasts one step; the rest keeps its speed
  EXPECT_NEAR(rb.velocity().x, GetParam().expectedSpeed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(PhysicsModes, PhysicsForceMode,
                         ::testing::Values(ModeCase{"Force", ForceMode::Force, 10.0f / 2 * kStep},
                                           ModeCase{"Acceleration", ForceMode::Acceleration, 10.0f * kStep},
                                           ModeCase{"Impulse", ForceMode::Impulse, 10.0f / 2},
                                           ModeCase{"VelocityChange", ForceMode::VelocityChange, 10.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A blast throws what is near it away from its centre, less the farther
// off, and leaves what is beyond its radius alone.
TEST_F(PhysicsBodies, ExplosionThrowsNearbyBodiesAndNotFarOnes) {
  Rigidbody& near = Floating("Near", {1, 0, 0});
  Rigidbody& mid = Floating("Mid", {0, 0, -3});
  Rigidbody& far = Floating("Far", {0, 6, 0});
  for (Rigidbody* rb : {&near, &mid, &far}) rb->AddExplosionForce(10, {0, 0, 0}, 5, 0, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(near.velocity().x, 10 * (1 - 1.0f / 5), 1e-3f);
  EXPECT_NEAR(near.velocity().y, 0, 1e-3f);
  EXPECT_NEAR(mid.velocity().z, -10 * (1 - 3.0f / 5), 1e-3f);
  EXPECT_EQ(far.velocity(), Vec3::zero());
}

TEST_F(PhysicsBodies, ExplosionUpwardsModifierLifts) {
  Rigidbody& level = Floating("Level", {2, 0, 0});
  level.AddExplosionForce(10, {0, 0, 0}, 5, 2, ForceMode::Impulse);
  Steps(1);
  const Vec3 v = level.velocity();
  EXPECT_GT(v.y, 0.5f);  // from a centre 2 m lower: up and out
  EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(2.0f, 2.0f), 1e-3f);
  EXPECT_NEAR(v.magnitude(), 10 * (1 - 2.0f / 5), 1e-3f);  // the reach is from the real centre
}

struct FreezeCase {
  const char* name;
  RigidbodyConstraints freeze;
  int axis;
  bool rotation;
};
class PhysicsFreeze : public PhysicsBodies, public ::testing::WithParamInterface<FreezeCase> {};

// Pushed and spun on every axis at once, a body keeps still on the frozen one
// and moves on the others.
TEST_P(PhysicsFreeze, FrozenAxisStaysStill) {
  Rigidbody& rb = Floating("Box", {0, 0, 0});
  rb.SetConstraints(GetParam().freeze);
  rb.SetUseGravity(true);
  rb.AddForce({1, 2, 3}, ForceMode::VelocityChange);
  rb.AddTorque({1, 2, 3}, ForceMode::VelocityChange);
  Steps(25);
  const int axis = GetParam().axis;
  const Vec3 pos = rb.transform().position();
  const Vec3 turn = rb.angularVelocity();
  const Vec3 moved = GetParam().rotation ? turn : pos;
  const Vec3 other = GetParam().rotation ? pos : turn;
  EXPECT_NEAR(moved[axis], 0, 1e-5f);
  for (int i = 0; i < 3; ++i) {
    if (i != axis) {
      EXPECT_GT(std::abs(moved[i]), 0.1f) << i;
    }
    EXPECT_GT(std::abs(other[i]), 0.1f) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(PhysicsAxes, PhysicsFreeze,
    ::testing::Values(FreezeCase{"PositionX", RigidbodyConstraints::FreezePositionX, 0, false},
                      FreezeCase{"PositionY", RigidbodyConstraints::FreezePositionY, 1, false},
                      FreezeCase{"PositionZ", RigidbodyConstraints::FreezePositionZ, 2, false},
                      FreezeCase{"RotationX", RigidbodyConstraints::FreezeRotationX, 0, true},
                      FreezeCase{"RotationY", RigidbodyConstraints::FreezeRotationY, 1, true},
                      FreezeCase{"RotationZ", RigidbodyConstraints::FreezeRotationZ, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsBodies, FreezeAllHoldsAgainstEverything) {
  Rigidbody& rb = Floating("Box", {0, 2, 0});
  rb.SetUseGravity(true);
  rb.SetConstraints(RigidbodyConstraints::FreezeAll);
  rb.AddForce({5, 5, 5}, ForceMode::VelocityChange);
  rb.SetAngularVelocity({3, 3, 3});
  Steps(20);
  EXPECT_EQ(rb.transform().position(), (Vec3{0, 2, 0}));
  EXPECT_EQ(rb.velocity(), Vec3::zero());
}

TEST_F(PhysicsBodies, KinematicBodyMovedByItsTransformPushesADynamicOne) {
  LoadFixture("kinematic_push.json");
  engine::Transform& paddle = Find("Paddle").transform();
  const Vec3 start = Find("Crate").transform().position();
  for (int i = 0; i < 150; ++i) {
    paddle.SetPosition(paddle.position() + Vec3{1.0f * kStep, 0, 0});
    Steps(1);
  }
  // The paddle's front reaches 3.25: the crate goes ahead of it.
  const Vec3 end = Find("Crate").transform().position();
  EXPECT_GT(end.x, 3.6f);
  EXPECT_NEAR(end.y, start.y, 0.05f);
  EXPECT_NEAR(paddle.position().x, 3.0f, 1e-3f);  // the physics never moves a kinematic body itself
  EXPECT_NEAR(Find("Paddle").GetComponent<Rigidbody>()->velocity().x, 1.0f, 1e-3f);
}

// Removing the Rigidbody takes the crate out of the simulation: it stays
// where it was, and its collider, now static, holds up what falls on it.
TEST_F(PhysicsBodies, RemovingTheRigidbodyAtRunTimeLeavesAStaticCollider) {
  engine::GameObject& crate = Make("Crate", {0, 10, 0});
  auto* rb = crate.AddComponent<Rigidbody>();
  crate.AddComponent<engine::BoxCollider>();
  Steps(30);
  engine::Destroy(*rb);
  Steps(1);
  ASSERT_EQ(crate.GetComponent<Rigidbody>(), nullptr);
  const Vec3 left = crate.transform().position();
  EXPECT_LT(left.y, 9.0f);
  EXPECT_EQ(physics().counts().bodies, 0);

  engine::GameObject& ball = Make("Ball", left + Vec3{0, 3, 0});
  ball.AddComponent<Rigidbody>();
  ball.AddComponent<engine::SphereCollider>()->SetRadius(0.25f);
  Steps(100);
  EXPECT_EQ(crate.transform().position(), left);
  EXPECT_NEAR(ball.transform().position().y, left.y + 0.75f, 0.05f);
  EXPECT_EQ(crate.GetComponent<engine::BoxCollider>()->attachedRigidbody(), nullptr);
}

struct CcdCase {
  const char* name;
  engine::CollisionDetectionMode mode;
  bool stopped;
};
class PhysicsContinuous : public PhysicsBodies, public ::testing::WithParamInterface<CcdCase> {};

// A marble at 100 m/s (2 m a step) against a 10 cm wall.
TEST_P(PhysicsContinuous, FastBodyAndThinWall) {
  Make("Wall", {0, 0, 5}).AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.1f});
  engine::GameObject& marble = Make("Marble", {0, 0, 0});
  auto* rb = marble.AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetCollisionDetectionMode(GetParam().mode);
  marble.AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  rb->SetVelocity({0, 0, 100});
  Steps(10);
  EXPECT_EQ(marble.transform().position().z < 5, GetParam().stopped) << marble.transform().position().z;
}

INSTANTIATE_TEST_SUITE_P(PhysicsModes, PhysicsContinuous,
                         ::testing::Values(CcdCase{"Discrete", engine::CollisionDetectionMode::Discrete, false},
                                           CcdCase{"Continuous", engine::CollisionDetectionMode::Continuous, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layer matrix decides what lands on what, both ways round.
TEST_F(PhysicsBodies, IgnoredLayersPassThroughEachOther) {
  Floor(0, 9);
  for (int layer : {8, 10}) {
    engine::GameObject& box = Make("Box" + std::to_string(layer), {layer == 8 ? -2.0f : 2.0f, 2, 0}, layer);
    box.AddComponent<Rigidbody>();
    box.AddComponent<engine::BoxCollider>();
  }
  engine::Physics::IgnoreLayerCollision(9, 8);
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(8, 10));
  Steps(60);
  EXPECT_LT(Find("Box8").transform().position().y, -2.0f);
  EXPECT_NEAR(Find("Box10").transform().position().y, 0.5f, 0.05f);

  // Colliding again: a new layer-8 box lands.
  engine::Physics::IgnoreLayerCollision(8, 9, false);
  engine::GameObject& again = Make("Again", {-2, 2, 0}, 8);
  again.AddComponent<Rigidbody>();
  again.AddComponent<engine::BoxCollider>();
  Steps(60);
  EXPECT_NEAR(again.transform().position().y, 0.5f, 0.05f);
}

// Colliders on a body's children make one body about their common centre of
// mass; the body object's transform is what moves.
TEST_F(PhysicsBodies, ChildCollidersFormOneBody) {
  Floor();
  LoadText(R"({"objects": [
    {"id": 1, "name": "Dumbbell", "position": [0, 3, 0], "components": [{"type": "Rigidbody"}],
     "children": [
      {"id": 2, "name": "Left", "position": [-1, 0, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}}]},
      {"id": 3, "name": "Right", "position": [1, 0, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}}]}]}
  ]})");
  Rigidbody& rb = Get<Rigidbody>("Dumbbell");
  EXPECT_NEAR(rb.worldCenterOfMass().x, 0, 1e-4f);
  Steps(100);
  EXPECT_NEAR(Find("Dumbbell").transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(Find("Left").transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(Find("Right").transform().position().x, 1.0f, 0.03f);
  EXPECT_EQ(physics().counts().bodies, 1);
}

// Shapes follow the object's scale: a unit box scaled by two rests 1 m up.
TEST_F(PhysicsBodies, CollidersScaleWithTheObject) {
  Floor();
  engine::GameObject& big = Make("Big", {0, 3, 0});
  big.transform().SetLocalScale({2, 2, 2});
  big.AddComponent<Rigidbody>();
  auto* box = big.AddComponent<engine::BoxCollider>();
  Steps(80);
  EXPECT_NEAR(big.transform().position().y, 1.0f, 0.03f);
  EXPECT_NEAR(box->bounds().extents.x, 1.0f, 1e-3f);
}

// Setting a dynamic body's transform puts it there; velocity goes on.
TEST_F(PhysicsBodies, SettingTheTransformTeleportsADynamicBody) {
  Rigidbody& rb = Floating("Box", {0, 0, 0});
  rb.SetVelocity({1, 0, 0});
  Steps(5);
  rb.transform().SetPosition({10, 0, 0});
  Steps(1);
  EXPECT_NEAR(rb.transform().position().x, 10 + kStep, 1e-4f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-4f);
}

// A body at rest falls asleep, unless told to stay awake; a push wakes it.
TEST_F(PhysicsBodies, RestingBodiesSleep) {
  Floor();
  for (float threshold : {0.1f, 0.0f}) {
    engine::GameObject& box = Make(threshold > 0 ? "Sleepy" : "Awake", {threshold > 0 ? -2.0f : 2.0f, 0.5f, 0});
    box.AddComponent<Rigidbody>()->SetSleepThreshold(threshold);
    box.AddComponent<engine::BoxCollider>();
  }
  Steps(200);
  Rigidbody& sleepy = Get<Rigidbody>("Sleepy");
  EXPECT_TRUE(sleepy.IsSleeping());
  EXPECT_FALSE(Get<Rigidbody>("Awake").IsSleeping());
  EXPECT_EQ(physics().counts().awakeBodies, 1);
  sleepy.AddForce({0, 5, 0}, ForceMode::VelocityChange);
  EXPECT_FALSE(sleepy.IsSleeping());
  Steps(10);
  EXPECT_GT(sleepy.transform().position().y, 1.0f);
}

}  // namespace
