// A component reaches the systems of the engine that runs its own world,
// whichever engine is current, and none in a world that no engine runs.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace {

TEST(WorldSystems, AColliderJoinsThePhysicsOfItsOwnWorldsEngine) {
  knk_test::TestEngine first;
  knk_test::TestEngine second;  // current from here on
  const int firstBefore = first.engine().physics().counts().colliders;
  const int secondBefore = second.engine().physics().counts().colliders;

  engine::GameObject& crate = first.world().CreateObject("Crate");
  ASSERT_NE(crate.AddComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(first.engine().physics().counts().colliders, firstBefore + 1);
  EXPECT_EQ(second.engine().physics().counts().colliders, secondBefore);

  first.world().DestroyImmediate(crate);
  EXPECT_EQ(first.engine().physics().counts().colliders, firstBefore);
}

TEST(WorldSystems, AWorldWithoutAnEngineHasNone) {
  knk_test::TestEngine running;
  const int before = running.engine().physics().counts().colliders;
  engine::World bare;
  EXPECT_EQ(bare.system<engine::PhysicsWorld>(), nullptr);
  engine::GameObject& crate = bare.CreateObject("Crate");
  ASSERT_NE(crate.AddComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(running.engine().physics().counts().colliders, before);
  EXPECT_EQ(running.world().system<engine::PhysicsWorld>(), &running.engine().physics());
}

}  // namespace
