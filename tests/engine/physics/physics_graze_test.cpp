// Sweeps that graze a box's edge or corner: the engine's box colliders keep
// within a millimetre of their box, so a sphere cast finds every graze
// deeper than that (every one that Bullet on its own, with its default
// rounding, finds too) and none that clears the box by more.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "engine/physics/reference_world.h"
#include "tests/engine/physics/physics_test_util.h"

namespace {

using engine::Ray;
using engine::Vec3;

enum class Graze { Edge, Corner };

struct GrazeCase {
  const char* name;
  Vec3 half;     // the box's half extents, at the origin
  float radius;  // of the sphere
  Graze graze;
  float depth;  // how far the path reaches into the box (m); below zero, how far it clears it
};
void PrintTo(const GrazeCase& c, std::ostream* os) { *os << c.name; }

// A straight path whose sphere comes nearest the box's +x +y edge (running
// along z) or its +x +y +z corner, at `radius - depth` from it.
struct Path {
  Vec3 from, to;
};
Path PathFor(const GrazeCase& c) {
  const float gap = c.radius - c.depth;
  if (c.graze == Graze::Edge) {
    const float off = gap / std::sqrt(2.0f);
    const Vec3 at{c.half.x + off, c.half.y + off, 0};
    return {at - Vec3{0, 0, 3}, at + Vec3{0, 0, 3}};
  }
  const float off = gap / std::sqrt(3.0f);
  const Vec3 at = c.half + Vec3{off, off, off};
  const Vec3 along = Vec3{1, -1, 0}.normalized() * 3.0f;
  return {at - along, at + along};
}

class PhysicsGraze : public knk_test::PhysicsTest, public ::testing::WithParamInterface<GrazeCase> {};

TEST_P(PhysicsGraze, BoxSweepsFindWhatTheBoxTouches) {
  const GrazeCase& c = GetParam();
  Make("Box", {0, 0, 0}).AddComponent<engine::BoxCollider>()->SetSize(c.half * 2.0f);
  Steps(1);
  engine::ReferenceWorld bullet;
  bullet.AddStaticBox({0, 0, 0}, c.half);
  bullet.Step(knk_test::kStep);

  const Path path = PathFor(c);
  const Vec3 along = path.to - path.from;
  const bool engineHits =
      !physics().SphereCastAll(Ray(path.from, along.normalized()), c.radius, along.magnitude(), engine::kAllLayers)
           .empty();
  const bool bulletHits = bullet.SphereCastAll(path.from, path.to, c.radius) > 0;

  EXPECT_EQ(engineHits, c.depth > 0) << "the exact box says " << (c.depth > 0 ? "hit" : "miss");
  if (bulletHits) {
    EXPECT_TRUE(engineHits) << "Bullet with its own rounding finds this graze";
  }
}

INSTANTIATE_TEST_SUITE_P(
    BoxGrazes, PhysicsGraze,
    ::testing::Values(
        // A 30 cm prop: Bullet rounds it by 15 mm, the old margin by 30 mm.
        GrazeCase{"PropEdge8mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Edge, 0.008f},
        GrazeCase{"PropEdge2mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Edge, 0.002f},
        GrazeCase{"PropEdgeClear2mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Edge, -0.002f},
        GrazeCase{"PropCorner15mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Corner, 0.015f},
        GrazeCase{"PropCorner2mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Corner, 0.002f},
        GrazeCase{"PropCornerClear2mm", {0.15f, 0.15f, 0.15f}, 0.2f, Graze::Corner, -0.002f},
        // A crate: rounded by 40 mm either way.
        GrazeCase{"CrateEdge20mm", {0.5f, 0.5f, 0.5f}, 0.2f, Graze::Edge, 0.02f},
        GrazeCase{"CrateCorner5mm", {0.5f, 0.5f, 0.5f}, 0.2f, Graze::Corner, 0.005f},
        GrazeCase{"CrateCornerClear2mm", {0.5f, 0.5f, 0.5f}, 0.2f, Graze::Corner, -0.002f},
        // A book lying flat (6 cm thick), swept by a small sphere.
        GrazeCase{"BookEdge3mm", {0.2f, 0.03f, 0.15f}, 0.05f, Graze::Edge, 0.003f},
        GrazeCase{"BookCorner4mm", {0.2f, 0.03f, 0.15f}, 0.05f, Graze::Corner, 0.004f},
        GrazeCase{"BookCornerClear2mm", {0.2f, 0.03f, 0.15f}, 0.05f, Graze::Corner, -0.002f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
