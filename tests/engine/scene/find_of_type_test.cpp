// Finding the components of a type: the world answers from its index of
// components by type, and must give what a walk of the roots' trees gives,
// in the same order (each object's components before its children, roots
// and siblings in their order, nothing under an inactive object unless asked).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace {

template <class T>
void Walk(engine::GameObject& object, bool includeInactive, std::vector<T*>& out) {
  if (!includeInactive && !object.activeInHierarchy()) return;
  for (const auto& c : object.components())
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (engine::Transform* child : object.transform().children()) Walk(child->gameObject(), includeInactive, out);
}

template <class T>
void ExpectSameAsWalk(engine::World& world, const char* type) {
  for (bool includeInactive : {false, true}) {
    std::vector<T*> walked;
    for (engine::GameObject* root : world.roots()) Walk(*root, includeInactive, walked);
    EXPECT_EQ(world.FindObjectsOfType<T>(includeInactive), walked) << type << ", inactive too: " << includeInactive;
    EXPECT_EQ(world.FindObjectOfType<T>(includeInactive), walked.empty() ? nullptr : walked.front())
        << type << ", inactive too: " << includeInactive;
  }
}

// A seeded tangle: objects under random parents, some inactive, moved among
// their siblings, reparented, with colliders of two kinds and lights, some
// destroyed. Few lights (the index answers), many colliders (the walk does).
TEST(FindOfType, GivesTheWalksComponentsInTheWalksOrder) {
  for (int objects : {12, 40, 300}) {
    knk_test::TestEngine eng;
    engine::World& world = eng.world();
    std::mt19937 rng(static_cast<uint32_t>(objects));
    std::vector<engine::GameObject*> made;
    for (int i = 0; i < objects; ++i) {
      engine::Transform* parent = made.empty() || rng() % 4 == 0 ? nullptr : &made[rng() % made.size()]->transform();
      engine::GameObject& o = world.CreateObject("Object " + std::to_string(i), parent);
      switch (rng() % 5) {
        case 0: o.AddComponent<engine::BoxCollider>(); break;
        case 1: o.AddComponent<engine::SphereCollider>(); break;
        case 2:
          o.AddComponent<engine::SphereCollider>();
          o.AddComponent<engine::BoxCollider>();
          break;
        case 3:
          if (rng() % 3 == 0) o.AddComponent<engine::Light>();
          break;
        default: break;
      }
      if (rng() % 6 == 0) o.SetActive(false);
      if (rng() % 5 == 0) o.transform().SetSiblingIndex(static_cast<int>(rng() % 3));
      made.push_back(&o);
    }
    // Reparent a few (not under their own subtree: only to roots), destroy a few.
    for (int i = 0; i < objects / 10; ++i) made[rng() % made.size()]->transform().SetParent(nullptr, true);
    std::vector<engine::GameObject*> roots = world.roots();
    for (size_t i = 0; i < roots.size(); i += 5) world.Destroy(*roots[i]);
    SCOPED_TRACE(std::to_string(objects) + " objects");
    ExpectSameAsWalk<engine::Light>(world, "Light (queued destroys still there)");
    eng.Step();
    ExpectSameAsWalk<engine::Collider>(world, "Collider");
    ExpectSameAsWalk<engine::BoxCollider>(world, "BoxCollider");
    ExpectSameAsWalk<engine::SphereCollider>(world, "SphereCollider");
    ExpectSameAsWalk<engine::Light>(world, "Light");
    ExpectSameAsWalk<engine::CapsuleCollider>(world, "CapsuleCollider (none)");
  }
}

}  // namespace
