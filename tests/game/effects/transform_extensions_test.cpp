// EncapsulateBounds: the world box of a hierarchy's renderers, grown from the
// origin.
#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "game/effects/transform_extensions.h"
#include "tests/support/test_engine.h"

namespace {

using engine::Vec3;

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(EncapsulateBounds, HoldsTheOriginAndEveryRendererBelowTheObject) {
  knk_test::TestEngine eng;
  // Unit cubes (half size 0.5). The scaled child doubles its box; the hidden
  // grandchild still counts; "Elsewhere" is outside the hierarchy.
  ASSERT_EQ(eng.Load(R"({"objects": [
      {"name": "Shelf", "position": [5, 1, 0], "components": [{"type": "MeshRenderer"}], "children": [
        {"name": "Jar", "position": [0, 2, 0], "scale": [2, 2, 2], "components": [{"type": "MeshRenderer"}]},
        {"name": "Empty", "position": [0, 0, 3], "children": [
          {"name": "Hidden", "active": false, "position": [0, 0, 1], "components": [{"type": "MeshRenderer"}]}]}]},
      {"name": "Elsewhere", "position": [-20, 0, 0], "components": [{"type": "MeshRenderer"}]},
      {"name": "Bare", "position": [3, 3, 3]}]})")
                .errors,
            0);
  eng.Step(1);
  engine::Bounds box = game::TransformExtensions::EncapsulateBounds(eng.world().Find("Shelf")->transform());
  // x: origin to 5.5 (shelf and jar); y: origin to 1 + 2 + 1 (jar); z: -1 (jar) to 4.5 (hidden).
  ExpectNear(box.min(), Vec3(0, 0, -1));
  ExpectNear(box.max(), Vec3(6, 4, 4.5f));
  EXPECT_TRUE(box.Contains(Vec3::zero()));

  // Nothing to draw: the empty box at the origin.
  engine::Bounds bare = game::TransformExtensions::EncapsulateBounds(eng.world().Find("Bare")->transform());
  EXPECT_EQ(bare.center, Vec3::zero());
  EXPECT_EQ(bare.extents, Vec3::zero());
}

}  // namespace
