// Queries: rays, swept spheres and overlaps see what is in the simulation
// now, honour layer masks (the default one leaves out "Ignore Raycast") and
// report triggers as asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/physics/physics_test_util.h"

namespace {

using engine::Physics::kInfinity;
using engine::QueryTriggerInteraction;
using engine::Ray;
using engine::RaycastHit;
using engine::Vec3;

std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.collider->gameObject().name());
  return out;
}

// Sorted: an overlap has no order.
std::vector<std::string> Names(const std::vector<engine::Collider*>& found) {
  std::vector<std::string> out;
  for (const engine::Collider* c : found) out.push_back(c->gameObject().name());
  std::sort(out.begin(), out.end());
  return out;
}

class PhysicsQueries : public knk_test::PhysicsTest {};

struct MaskCase {
  const char* name;
  int mask;
  const char* expected;  // "" for no hit
};
class PhysicsRayMask : public knk_test::PhysicsTest, public ::testing::WithParamInterface<MaskCase> {};

// Near sits on "Ignore Raycast", Mid on layer 9, Far on the default layer.
TEST_P(PhysicsRayMask, RayHonoursTheLayerMask) {
  LoadFixture("query_row.json");
  RaycastHit hit;
  const bool found = physics().Raycast(Ray({0, 0, 0}, {0, 0, 1}), kInfinity, GetParam().mask, hit);
  const std::string expected = GetParam().expected;
  ASSERT_EQ(found, !expected.empty());
  if (found) {
    EXPECT_EQ(hit.collider->gameObject().name(), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(PhysicsMasks, PhysicsRayMask,
                         ::testing::Values(MaskCase{"DefaultSkipsIgnoreRaycast", engine::kDefaultRaycastLayers, "Mid"},
                                           MaskCase{"AskingForLayer2FindsIt", 1 << 2, "Near"},
                                           MaskCase{"DefaultLayerOnly", 1 << 0, "Far"},
                                           MaskCase{"NothingAskedNothingFound", 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, RayReportsTheNearestOfSeveral) {
  // Made farthest first, and one off the ray's path.
  for (float z : {9.0f, 3.0f, 6.0f}) Make("At" + std::to_string(int(z)), {0, 0, z}).AddComponent<engine::BoxCollider>();
  Make("Beside", {3, 0, 1}).AddComponent<engine::BoxCollider>();
  RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "At3");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_FALSE(engine::Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 2.0f));  // short of it
  EXPECT_EQ(Names(engine::Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}))),
            (std::vector<std::string>{"At3", "At6", "At9"}));
}

struct CastCase {
  const char* name;
  int mask;
  QueryTriggerInteraction triggers;
  std::vector<std::string> expected;
};
class PhysicsSphereCast : public knk_test::PhysicsTest, public ::testing::WithParamInterface<CastCase> {};

// From the player's eye through the shelf board: the key behind it is found,
// with the glint trigger in front of it if asked for; one hit each, nearest first.
TEST_P(PhysicsSphereCast, FindsTheObjectBehindScenery) {
  LoadFixture("hidden_behind.json");
  const auto hits = engine::Physics::SphereCastAll(Ray({0, 1, -10}, {0, 0, 1}), 0.2f, kInfinity, GetParam().mask,
                                                   GetParam().triggers);
  EXPECT_EQ(Names(hits), GetParam().expected);
  for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

INSTANTIATE_TEST_SUITE_P(PhysicsCasts, PhysicsSphereCast,
    ::testing::Values(
        CastCase{"WithTriggers", engine::kAllLayers, QueryTriggerInteraction::Collide, {"Board", "Glint", "Key"}},
        CastCase{"WithoutTriggers", engine::kAllLayers, QueryTriggerInteraction::Ignore, {"Board", "Key"}},
        CastCase{"GlobalDefaultHitsTriggers", engine::kAllLayers, QueryTriggerInteraction::UseGlobal,
                 {"Board", "Glint", "Key"}},
        CastCase{"FindablesOnly", 1 << 8, QueryTriggerInteraction::Ignore, {"Key"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, SphereCastHitsWhereTheSphereTouches) {
  LoadFixture("hidden_behind.json");
  const auto hits = physics().SphereCastAll(Ray({0, 1, -10}, {0, 0, 1}), 0.2f, 20.0f, 1 << 8,
                                            QueryTriggerInteraction::Ignore);
  ASSERT_EQ(hits.size(), 1u);
  // The key's box comes from its mesh bounds: its front face at z = 3.7.
  EXPECT_NEAR(hits[0].distance, 13.7f - 0.2f, 0.02f);
  EXPECT_NEAR(hits[0].point.z, 3.7f, 0.02f);
  EXPECT_NEAR(hits[0].normal.z, -1.0f, 0.01f);
}

// What is switched off is not there for any query, and is back once on.
struct AbsentCase {
  const char* name;
  void (*hide)(engine::GameObject&);
  void (*show)(engine::GameObject&);
};
class PhysicsAbsent : public knk_test::PhysicsTest, public ::testing::WithParamInterface<AbsentCase> {};

TEST_P(PhysicsAbsent, HiddenCollidersAreInvisibleToQueries) {
  LoadFixture("query_row.json");
  engine::GameObject& mid = Find("Mid");
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  GetParam().hide(mid);
  ASSERT_TRUE(engine::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Far");
  EXPECT_EQ(Names(engine::Physics::SphereCastAll(ray, 0.2f)), (std::vector<std::string>{"Far"}));
  EXPECT_TRUE(engine::Physics::OverlapSphere({0, 0, 6}, 0.7f).empty());
  EXPECT_EQ(mid.GetComponent<engine::BoxCollider>()->bounds().extents, Vec3::zero());

  GetParam().show(mid);
  ASSERT_TRUE(engine::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Mid");
}

INSTANTIATE_TEST_SUITE_P(PhysicsWays, PhysicsAbsent,
    ::testing::Values(
        AbsentCase{"DisabledCollider",
                   [](engine::GameObject& o) { o.GetComponent<engine::BoxCollider>()->SetEnabled(false); },
                   [](engine::GameObject& o) { o.GetComponent<engine::BoxCollider>()->SetEnabled(true); }},
        AbsentCase{"InactiveObject", [](engine::GameObject& o) { o.SetActive(false); },
                   [](engine::GameObject& o) { o.SetActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsQueries, OverlapSphereFindsWhatItTouches) {
  Make("Inside", {0, 0, 0}).AddComponent<engine::SphereCollider>()->SetRadius(0.1f);
  Make("Grazed", {2.3f, 0, 0}).AddComponent<engine::BoxCollider>();  // near face at 1.8
  Make("Beyond", {2.7f, 0, 0}).AddComponent<engine::BoxCollider>();  // near face at 2.2
  Make("Layered", {0, 1, 0}, 9).AddComponent<engine::BoxCollider>();
  engine::GameObject& zone = Make("Zone", {0, -1, 0});
  zone.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(engine::Physics::OverlapSphere({0, 0, 0}, 2)), (V{"Grazed", "Inside", "Layered", "Zone"}));
  EXPECT_EQ(Names(engine::Physics::OverlapSphere({0, 0, 0}, 2, ~(1 << 9), QueryTriggerInteraction::Ignore)),
            (V{"Grazed", "Inside"}));
  EXPECT_TRUE(engine::Physics::OverlapSphere({10, 0, 0}, 2).empty());
}

// A capsule that grows is hit where it now reaches, with no step between.
TEST_F(PhysicsQueries, CapsuleGrownAtRunTimeIsHit) {
  auto* capsule = Make("Pillar", {1, 0, 5}).AddComponent<engine::CapsuleCollider>();
  capsule->SetRadius(0.2f);
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  EXPECT_FALSE(engine::Physics::Raycast(ray, hit));
  capsule->SetRadius(1.5f);
  ASSERT_TRUE(engine::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider, capsule);
  // The ray passes 1 m from the axis of a 1.5 m capsule.
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(1.5f * 1.5f - 1.0f), 0.01f);
}

// Colliders on a body's children are hit as themselves, with the body, each
// by its own layer.
TEST_F(PhysicsQueries, CompoundChildrenAreHitAsThemselves) {
  LoadText(R"({"objects": [
    {"id": 1, "name": "Cart", "position": [0, 0, 5], "components": [
      {"type": "Rigidbody", "fields": {"useGravity": false}}],
     "children": [
      {"id": 2, "name": "Front", "layer": 2, "position": [0, 0, -1], "components": [{"type": "BoxCollider"}]},
      {"id": 3, "name": "Back", "position": [0, 0, 1], "components": [{"type": "BoxCollider"}]}]}
  ]})");
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Back");  // Front is on "Ignore Raycast"
  EXPECT_EQ(hit.rigidbody, Find("Cart").GetComponent<engine::Rigidbody>());
  EXPECT_EQ(hit.transform(), &Find("Cart").transform());
  ASSERT_TRUE(engine::Physics::Raycast(ray, kInfinity, engine::kAllLayers, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Front");
  EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

}  // namespace
