// The drag joint: a crate held by springs (100 N/m, 15 N·s/m) to a handle.
// It hangs m·g/k below the handle, follows the handle when dragged with a
// springy lag, and comes to rest without jitter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using engine::ConfigurableJoint;
using engine::JointDrive;
using engine::Rigidbody;
using engine::Vec3;
using knk_test::kStep;

constexpr float kSag = 9.81f / 100.0f;  // m·g/k for 1 kg on 100 N/m

class PhysicsJoint : public knk_test::PhysicsTest {
 protected:
  PhysicsJoint() { LoadFixture("drag_handle.json"); }
  Vec3 Crate() { return Find("Crate").transform().position(); }
  Vec3 RestPoint() { return Find("Handle").transform().position() - Vec3{0, kSag, 0}; }
};

struct AnchorCase {
  const char* name;
  bool toWorld;  // no connected body: held to where its anchor was
};
class PhysicsJointAnchor : public PhysicsJoint, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(PhysicsJointAnchor, CrateHangsBelowItsAnchor) {
  ConfigurableJoint& joint = Get<ConfigurableJoint>("Crate");
  if (GetParam().toWorld) joint.SetConnectedBody(nullptr);
  Steps(150);
  EXPECT_TRUE(joint.isConnected());
  EXPECT_NEAR(Crate().x, 0, 1e-4f);
  EXPECT_NEAR(Crate().y, 3 - kSag, 2e-3f);
  EXPECT_LT(Get<Rigidbody>("Crate").velocity().magnitude(), 1e-3f);
  // The connected anchor was put where the anchor was.
  EXPECT_EQ(joint.connectedAnchor(), GetParam().toWorld ? (Vec3{0, 3, 0}) : Vec3::zero());
}

INSTANTIATE_TEST_SUITE_P(PhysicsAnchors, PhysicsJointAnchor,
                         ::testing::Values(AnchorCase{"KinematicHandle", false}, AnchorCase{"World", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsJoint, CrateFollowsADraggedHandleAndSettles) {
  Steps(100);  // hanging still
  engine::Transform& handle = Find("Handle").transform();
  // Dragged for a second at 2 m/s to the side and 0.5 m/s up.
  const Vec3 drag{2, 0.5f, 0};
  float mostLag = 0, lastLag = 0;
  for (int i = 0; i < 50; ++i) {
    handle.SetPosition(handle.position() + drag * kStep);
    Steps(1);
    lastLag = RestPoint().x - Crate().x;
    mostLag = std::max(mostLag, lastLag);
  }
  // It trails the handle at first (a damped spring taking up 2 m/s: some
  // 6 cm at most at this step), then keeps up with it, never running ahead.
  EXPECT_GT(mostLag, 0.04f);
  EXPECT_LT(mostLag, 0.1f);
  EXPECT_LT(std::abs(lastLag), 0.005f);
  EXPECT_NEAR(Get<Rigidbody>("Crate").velocity().x, 2.0f, 0.05f);

  // Let go: within a second it is at its rest point under the handle.
  Steps(50);
  EXPECT_LT(Vec3::Distance(Crate(), RestPoint()), 0.02f);

  // And there it stays, still: no drift, no jitter.
  Steps(75);
  std::vector<Vec3> last;
  for (int i = 0; i < 25; ++i) {
    Steps(1);
    last.push_back(Crate());
  }
  Vec3 mean;
  for (const Vec3& p : last) mean += p / static_cast<float>(last.size());
  float variance = 0;
  for (const Vec3& p : last) variance += (p - mean).sqrMagnitude() / static_cast<float>(last.size());
  EXPECT_LT(Vec3::Distance(mean, RestPoint()), 2e-3f);
  EXPECT_LT(variance, 1e-8f);
  EXPECT_LT(Get<Rigidbody>("Crate").velocity().magnitude(), 5e-3f);
  // The slerp drive held it upright all along.
  EXPECT_LT(engine::Quat::Angle(Find("Crate").transform().rotation(), engine::Quat::identity()), 1.0f);
}

struct CapCase {
  const char* name;
  float maximumForce;
  bool holds;
};
class PhysicsJointCap : public PhysicsJoint, public ::testing::WithParamInterface<CapCase> {};

// A drive capped below the crate's weight (9.81 N) lets it go; one above holds it.
TEST_P(PhysicsJointCap, MaximumForceCapsTheDrive) {
  ConfigurableJoint& joint = Get<ConfigurableJoint>("Crate");
  JointDrive drive = joint.yDrive();
  drive.maximumForce = GetParam().maximumForce;
  joint.SetYDrive(drive);
  Steps(100);
  const float drop = 3 - Crate().y;
  if (GetParam().holds) EXPECT_NEAR(drop, kSag, 2e-3f);
  else EXPECT_GT(drop, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(PhysicsCaps, PhysicsJointCap,
                         ::testing::Values(CapCase{"BelowTheWeight", 5, false}, CapCase{"AboveTheWeight", 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsJoint, JointWithoutARigidbodyWaitsAndSaysWhy) {
  engine::GameObject& loose = Make("Loose", {0, 0, 0});
  auto* joint = loose.AddComponent<ConfigurableJoint>();
  Steps(1);
  EXPECT_FALSE(joint->isConnected());
  EXPECT_TRUE(eng_.log().Contains("ConfigurableJoint on Loose needs a Rigidbody on the same object"));
}

}  // namespace
