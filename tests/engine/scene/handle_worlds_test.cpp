// A class-wide reference kept from an earlier world (a previous test, or a
// world torn down and made again) must read empty, not find whatever the new
// world put in the same slot.
#include <gtest/gtest.h>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace {

TEST(HandlesAcrossWorlds, AReferenceFromAnEarlierWorldReadsEmptyInTheNext) {
  engine::Ref<engine::Light> kept;
  engine::ObjectRef keptObject;
  {
    knk_test::TestEngine first;
    engine::GameObject& o = first.world().CreateObject("Sun");
    kept = o.AddComponent<engine::Light>();
    keptObject = &o;
    ASSERT_TRUE(kept);
  }
  knk_test::TestEngine second;
  // The same slots, filled again in the new world.
  engine::GameObject& o = second.world().CreateObject("Crate");
  auto* renderer = o.AddComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(kept.id().index, renderer->handle().index);
  EXPECT_FALSE(kept);
  EXPECT_EQ(kept.get(), nullptr);
  EXPECT_FALSE(keptObject);
}

}  // namespace
