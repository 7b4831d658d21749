// Weak handles (generational) and cloning whole subtrees with Instantiate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Probe;
using knk_test::TakeCalls;
using knk_test::When;
using Lines = std::vector<std::string>;

// Exercises two linked things: handles, which name a slot and a generation, and Instantiate, which
// copies a subtree and redirects the references inside it. Objects come from code, from scene text
// with numeric ids, or from a template, and frames are stepped by hand because a destroy takes
// effect at the frame's end. Probes log their hooks, and TakeCalls returns that log and empties
// it, so a test drains it before the action it wants to observe.
constexpr float kEps = 1e-4f;

void ExpectNear(engine::Vec3 a, engine::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}

class Scene : public ::testing::Test {
 protected:
  Scene() { eng_.engine().time().fixedDeltaTime = 0; }
  // The path must name an object that exists, since the result is dereferenced. EXPECT_NE reports
  // a missing path; gtest's fatal ASSERT macros work only in functions that return void.
  engine::GameObject& Find(const char* path) {
    engine::GameObject* o = eng_.world().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

using Handles = Scene;

TEST_F(Handles, ReferencesReadEmptyOnceTheFrameOfTheDestroyEnds) {
  engine::GameObject& o = engine::GameObject::Create("Cup");
  Probe* p = o.AddComponent<Probe>();
  engine::ObjectRef objectRef = &o;
  engine::Ref<Probe> componentRef = p;
  EXPECT_EQ(objectRef.get(), &o);
  EXPECT_EQ(componentRef.get(), p);
  engine::Destroy(o);
  EXPECT_TRUE(objectRef);  // the object answers until the end of the frame
  EXPECT_TRUE(componentRef);
  eng_.Step();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(objectRef.get(), nullptr);
  EXPECT_EQ(componentRef.get(), nullptr);
  // A handle whose object is gone also compares equal to one that was never set.
  EXPECT_TRUE(objectRef == engine::ObjectRef());
}

TEST_F(Handles, ANewObjectInAFreedSlotIsNotTheOldOne) {
  engine::GameObject& old = engine::GameObject::Create("Old");
  engine::ObjectRef oldRef = &old;
  engine::Ref<Probe> oldProbe = old.AddComponent<Probe>();
  engine::Destroy(old);
  eng_.Step();

  engine::GameObject& fresh = engine::GameObject::Create("Fresh");
  engine::Ref<Probe> freshProbe = fresh.AddComponent<Probe>();
  engine::ObjectRef freshRef = &fresh;
  // Premise of the test: without the same index, the checks below would pass even if generations
  // were ignored. The old handle keeps its id after its object is gone, which is what makes the
  // comparison possible.
  ASSERT_EQ(freshRef.id().index, oldRef.id().index);  // the slot was reused...
  EXPECT_NE(freshRef.id().generation, oldRef.id().generation);
  EXPECT_EQ(freshProbe.id().index, oldProbe.id().index);
  EXPECT_FALSE(oldRef);  // ...and the old handles still read empty
  EXPECT_FALSE(oldProbe);
  EXPECT_FALSE(oldRef == freshRef);
  EXPECT_EQ(freshRef.get(), &fresh);
}

TEST_F(Handles, ReferenceFieldsEmptyWhenTheirTargetGoes) {
  // Field values are ids from the same text: target names object 2 and peer names component 3.
  // Holder comes first, so both refer forward to things defined after it.
  eng_.Load(R"({"objects": [
    {"name": "Holder", "components": [{"type": "TestProbe", "fields": {"target": 2, "peer": 3}}]},
    {"id": 2, "name": "Target", "components": [{"type": "TestProbe", "id": 3}]}
  ]})");
  Probe& holder = *Find("Holder").GetComponent<Probe>();
  ASSERT_TRUE(holder.target);
  ASSERT_TRUE(holder.peer);
  engine::Destroy(*holder.peer);  // the component only
  eng_.Step();
  EXPECT_TRUE(holder.target);
  EXPECT_FALSE(holder.peer);
  engine::Destroy(*holder.target);
  eng_.Step();
  EXPECT_FALSE(holder.target);
}

using Clone = Scene;

// The reference fields cover the directions a clone must handle. Crate points inward at the lid
// (2) and its probe (11), the lid points outward at the shelf (3) and its probe (12), and the
// hidden child points back up at the root (1).
constexpr const char* kCrate = R"({"objects": [
  {"id": 1, "name": "Crate", "layer": 5, "tag": "Box", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [{"type": "TestProbe", "id": 10, "fields": {
       "number": 42, "ratio": 0.25, "flag": true, "label": "CrateProbe", "list": [9, 8],
       "target": 2, "peer": 11}}],
   "children": [
     {"id": 2, "name": "Lid", "position": [0, 1, 0], "tag": "Lid",
      "components": [{"type": "TestProbe", "id": 11, "fields": {"label": "LidProbe", "target": 3, "peer": 12}}]},
     {"id": 4, "name": "Hidden", "active": false, "layer": 4,
      "components": [{"type": "TestProbe", "enabled": false, "fields": {"label": "HiddenProbe", "target": 1}}]}
   ]},
  {"id": 3, "name": "Shelf", "components": [{"type": "TestProbe", "id": 12, "fields": {"label": "ShelfProbe"}}]}
]})";

TEST_F(Clone, CopiesTheWholeSubtreeWithItsFields) {
  eng_.Load(kCrate);
  engine::GameObject& crate = Find("Crate");
  // Drops the hooks logged while loading, so that the list checked at the end holds only the
  // clone's.
  TakeCalls();
  engine::GameObject& copy = engine::Instantiate(crate);

  EXPECT_EQ(copy.name(), "Crate(Clone)");
  EXPECT_EQ(copy.layer(), 5);
  EXPECT_EQ(copy.tag(), "Box");
  EXPECT_TRUE(copy.activeSelf());
  EXPECT_EQ(copy.transform().parent(), nullptr);
  ExpectNear(copy.transform().localPosition(), {1, 2, 3});
  // Compared as the angle between the two, since a quaternion and its negative are the same
  // rotation.
  EXPECT_NEAR(engine::Quat::Angle(copy.transform().localRotation(), engine::Quat::Euler(0, 90, 0)), 0, 1e-3f);
  ExpectNear(copy.transform().localScale(), {2, 2, 2});
  ASSERT_EQ(copy.transform().childCount(), 2);

  engine::GameObject& lid = copy.transform().GetChild(0)->gameObject();
  engine::GameObject& hidden = copy.transform().GetChild(1)->gameObject();
  EXPECT_EQ(lid.name(), "Lid");
  EXPECT_EQ(lid.tag(), "Lid");
  ExpectNear(lid.transform().position(), crate.transform().GetChild(0)->position());
  EXPECT_EQ(hidden.name(), "Hidden");
  EXPECT_FALSE(hidden.activeSelf());
  EXPECT_EQ(hidden.layer(), 4);

  Probe& p = *copy.GetComponent<Probe>();
  EXPECT_NE(&p, crate.GetComponent<Probe>());
  EXPECT_EQ(p.number, 42);
  EXPECT_FLOAT_EQ(p.ratio, 0.25f);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.label, "CrateProbe");
  EXPECT_EQ(p.list, (std::vector<int>{9, 8}));
  EXPECT_FALSE(hidden.GetComponent<Probe>()->enabled());

  // Inside references point into the clone; outward ones keep their targets.
  Probe& lidProbe = *lid.GetComponent<Probe>();
  EXPECT_EQ(p.target.get(), &lid);
  EXPECT_EQ(p.peer.get(), &lidProbe);
  EXPECT_EQ(lidProbe.target.get(), &Find("Shelf"));
  EXPECT_EQ(lidProbe.peer.get(), Find("Shelf").GetComponent<Probe>());
  // A reference from a child up to the root is redirected as well, to the clone and not to the
  // original crate.
  EXPECT_EQ(hidden.GetComponent<Probe>()->target.get(), &copy);
  // The original is untouched.
  EXPECT_EQ(crate.GetComponent<Probe>()->target.get(), &crate.transform().GetChild(0)->gameObject());
  EXPECT_EQ(crate.name(), "Crate");

  // Awake for the active part of the clone (the hidden child and the disabled probe wait).
  EXPECT_EQ(TakeCalls(), (Lines{"CrateProbe.Awake", "CrateProbe.OnEnable", "LidProbe.Awake", "LidProbe.OnEnable"}));
}

TEST_F(Clone, AwakeRunsWhenTheWholeCloneExists) {
  eng_.Load(kCrate);
  std::vector<bool> seen;
  // Hooked after the load, so the original's Awake has already run; the name check also limits
  // this to the clone. The root's Awake comes before the lid's, so reading the lid here shows that
  // children, links and fields are set before the first hook.
  When("CrateProbe.Awake", [&](Probe& p) {
    if (p.gameObject().name() != "Crate(Clone)") return;
    seen.push_back(p.peer && p.peer->gameObject().transform().parent() == &p.transform());
    // The scene text gives the lid no number, so 7 is the value its probe starts with.
    seen.push_back(p.peer && p.peer->number == 7 && p.peer->label == "LidProbe");
    seen.push_back(p.GetComponent<Probe>() == &p && p.transform().childCount() == 2);
  });
  engine::Instantiate(Find("Crate"));
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
}

TEST_F(Clone, WithAParentOrAPose) {
  eng_.Load(kCrate);
  engine::GameObject& crate = Find("Crate");
  engine::GameObject& shelf = Find("Shelf");
  shelf.transform().SetLocalPosition({10, 0, 0});

  engine::GameObject& under = engine::Instantiate(crate, &shelf.transform());
  EXPECT_EQ(under.transform().parent(), &shelf.transform());
  ExpectNear(under.transform().localPosition(), {1, 2, 3});  // the original's pose, now under the parent
  ExpectNear(under.transform().position(), {11, 2, 3});
  EXPECT_EQ(eng_.world().Find("Shelf/Crate(Clone)/Lid"), &under.transform().GetChild(0)->gameObject());

  // The given pose replaces the original's position and rotation, while its scale of 2 is kept.
  engine::GameObject& placed = engine::Instantiate(crate, {0, 5, 0}, engine::Quat::Euler(0, 0, 90));
  ExpectNear(placed.transform().position(), {0, 5, 0});
  EXPECT_NEAR(engine::Quat::Angle(placed.transform().rotation(), engine::Quat::Euler(0, 0, 90)), 0, 1e-3f);
  ExpectNear(placed.transform().lossyScale(), {2, 2, 2});
}

// A spawner that copies itself under itself (a splitting blob, a fractal
// shelf) gets one copy of its subtree as it was, not a copy of the copy.
TEST_F(Clone, AnObjectClonedUnderItselfOrItsChild) {
  eng_.Load(kCrate);
  engine::GameObject& crate = Find("Crate");
  engine::GameObject& copy = engine::Instantiate(crate, &crate.transform());
  // Lid, Hidden and the new copy. The copy itself has two children, so it was made from the tree
  // as it stood before the copy was attached.
  ASSERT_EQ(crate.transform().childCount(), 3);
  EXPECT_EQ(crate.transform().GetChild(2), &copy.transform());
  EXPECT_EQ(copy.transform().childCount(), 2);
  EXPECT_EQ(copy.transform().GetChild(0)->childCount(), 0);

  engine::GameObject& lid = crate.transform().GetChild(0)->gameObject();
  // The new parent now lies inside the subtree being copied, and the crate already holds the first
  // copy, so the result has three children, the last with two of its own.
  engine::GameObject& deep = engine::Instantiate(crate, &lid.transform());
  EXPECT_EQ(deep.transform().parent(), &lid.transform());
  EXPECT_EQ(deep.transform().childCount(), 3);  // Lid, Hidden, and the first copy
  EXPECT_EQ(deep.transform().GetChild(0)->childCount(), 0);  // this Lid had no child yet
  EXPECT_EQ(deep.transform().GetChild(2)->childCount(), 2);
}

TEST_F(Clone, ATemplateIsNeverTickedOrFoundButItsClonesAre) {
  engine::GameObject* cup = engine::LoadTemplate("Cup");
  ASSERT_NE(cup, nullptr) << ::testing::PrintToString(eng_.log().Texts());
  EXPECT_EQ(engine::LoadTemplate("Cup"), cup);  // loaded once
  EXPECT_EQ(eng_.world().Find("Cup"), nullptr);
  EXPECT_TRUE(TakeCalls().empty());  // no hooks for the template itself
  eng_.Step();
  EXPECT_TRUE(TakeCalls().empty());

  engine::GameObject& one = engine::Instantiate(*cup);
  EXPECT_EQ(eng_.world().Find("Cup(Clone)"), &one);
  EXPECT_EQ(eng_.world().Find("Cup(Clone)/Handle"), &one.transform().GetChild(0)->gameObject());
  Probe& probe = *one.GetComponent<Probe>();
  EXPECT_EQ(probe.number, 3);
  // The template's inner reference now points at this clone's own child, not at the template's.
  EXPECT_EQ(probe.target.get(), &one.transform().GetChild(0)->gameObject());
  eng_.Step();
  // Nothing was drained since Instantiate, so the list starts with Awake and OnEnable from the
  // cloning and goes on with the hooks of the first frame.
  EXPECT_EQ(TakeCalls(), (Lines{"CupProbe.Awake", "CupProbe.OnEnable", "CupProbe.Start", "CupProbe.Update",
                                "CupProbe.LateUpdate"}));
}

}  // namespace
