// Transforms and the hierarchy: world pose through parents, reparenting,
// Euler angles, and finding objects by name or path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using engine::Quat;
using engine::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

void ExpectSameRotation(Quat a, Quat b) { EXPECT_LT(Quat::Angle(a, b), 1e-2f); }

void ExpectSameMatrix(const engine::Mat4& a, const engine::Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a.m[c][r], b.m[c][r], 1e-4f) << "column " << c << " row " << r;
}

class Hierarchy : public ::testing::Test {
 protected:
  engine::GameObject& Make(const char* name, Vec3 pos, Vec3 euler, Vec3 scale, engine::Transform* parent = nullptr) {
    engine::GameObject& o = eng_.world().CreateObject(name, parent);
    o.transform().SetLocalPosition(pos);
    o.transform().SetLocalEulerAngles(euler);
    o.transform().SetLocalScale(scale);
    return o;
  }

  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

// Reparenting with the world pose kept: the child's whole local-to-world
// matrix (position, rotation and scale) is the same before and after. Each
// case is one the local position, rotation and scale can express exactly.
TEST_F(Hierarchy, SetParentKeepsTheWorldPoseThroughRotatedAndScaledParents) {
  struct Pose {
    Vec3 pos, euler, scale;
  };
  struct Case {
    const char* name;
    Pose parent, grandparent, child;
  };
  const Pose none{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  const Case cases[] = {
      {"uniform scale, any rotation", {{1, 2, 3}, {30, 45, 10}, {2, 2, 2}}, none, {{4, -1, 2}, {10, 20, 30}, {1, 3, 0.5f}}},
      {"uneven scale turned a quarter", {{0, 0, 5}, {0, 90, 0}, {2, 1, 1}}, none, {{1, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
      {"uneven scale, child turned with it", {{0, 0, 0}, {0, 0, 90}, {1, 3, 1}}, none, {{1, 1, 0}, {0, 0, 90}, {2, 1, 1}}},
      {"through a grandparent", {{1, 0, 0}, {0, 90, 0}, {1, 1, 1}}, {{0, 3, 0}, {90, 0, 0}, {1, 2, 4}},
       {{2, 2, 2}, {0, 0, 0}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject& gp = Make("Grandparent", c.grandparent.pos, c.grandparent.euler, c.grandparent.scale);
    engine::GameObject& parent = Make("Parent", c.parent.pos, c.parent.euler, c.parent.scale, &gp.transform());
    engine::GameObject& child = Make("Child", c.child.pos, c.child.euler, c.child.scale);
    engine::Transform& t = child.transform();
    const engine::Mat4 before = t.localToWorldMatrix();
    const Vec3 lossy = t.lossyScale();

    t.SetParent(&parent.transform());
    EXPECT_EQ(t.parent(), &parent.transform());
    ExpectSameMatrix(t.localToWorldMatrix(), before);
    ExpectNear(t.position(), c.child.pos);
    ExpectSameRotation(t.rotation(), Quat::Euler(c.child.euler));
    ExpectNear(t.lossyScale(), lossy);

    t.SetParent(nullptr);  // and back out again
    ExpectSameMatrix(t.localToWorldMatrix(), before);
    ExpectNear(t.localPosition(), c.child.pos);
    ExpectNear(t.localScale(), c.child.scale);
    eng_.world().DestroyImmediate(gp);
    eng_.world().DestroyImmediate(child);
  }
}

TEST_F(Hierarchy, LossyScaleFollowsTheParentsAxesNotTheChilds) {
  engine::GameObject& parent = Make("Parent", {0, 0, 0}, {0, 0, 0}, {2, 1, 1});
  engine::GameObject& child = Make("Child", {0, 0, 0}, {0, 90, 0}, {1, 1, 1}, &parent.transform());
  // The child's own x axis lies along the parent's z, which is not stretched.
  ExpectNear(child.transform().lossyScale(), {1, 1, 2});
}

TEST_F(Hierarchy, SetParentWithoutKeepingTheWorldPoseKeepsTheLocalOne) {
  engine::GameObject& parent = Make("Parent", {5, 0, 0}, {0, 90, 0}, {2, 2, 2});
  engine::GameObject& child = Make("Child", {1, 0, 0}, {0, 0, 0}, {1, 1, 1});
  child.transform().SetParent(&parent.transform(), false);
  ExpectNear(child.transform().localPosition(), {1, 0, 0});
  ExpectNear(child.transform().position(), {5, 0, -2});
  ExpectNear(child.transform().lossyScale(), {2, 2, 2});
}

TEST_F(Hierarchy, SetParentRefusesCycles) {
  engine::GameObject& a = Make("A", {}, {}, {1, 1, 1});
  engine::GameObject& b = Make("B", {}, {}, {1, 1, 1}, &a.transform());
  engine::GameObject& c = Make("C", {}, {}, {1, 1, 1}, &b.transform());
  eng_.log().Clear();
  a.transform().SetParent(&c.transform());
  EXPECT_TRUE(eng_.log().Contains("Cannot parent A under its own descendant C"));
  a.transform().SetParent(&a.transform());
  EXPECT_EQ(eng_.log().lines().size(), 2u);
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(c.transform().parent(), &b.transform());
  EXPECT_EQ(&c.transform().root(), &a.transform());
  EXPECT_EQ(eng_.world().Find("A/B/C"), &c);
}

TEST_F(Hierarchy, WorldAndLocalRoundTrips) {
  engine::GameObject& gp = Make("Gp", {1, 2, 3}, {10, 20, 30}, {2, 2, 2});
  engine::GameObject& p = Make("P", {-1, 0, 4}, {0, 45, 0}, {1, 1, 1}, &gp.transform());
  engine::GameObject& c = Make("C", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, &p.transform());
  engine::Transform& t = c.transform();

  const Vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.5f, 10}};
  for (Vec3 w : points) {
    ExpectNear(t.TransformPoint(t.InverseTransformPoint(w)), w);
    t.SetPosition(w);
    ExpectNear(t.position(), w);
    ExpectNear(p.transform().TransformPoint(t.localPosition()), w);
  }
  const Quat q = Quat::Euler(15, 250, -40);
  t.SetRotation(q);
  ExpectSameRotation(t.rotation(), q);
  ExpectNear(t.forward(), q * Vec3::forward());
  ExpectNear(t.InverseTransformDirection(t.TransformDirection({0.3f, -2, 1})), {0.3f, -2, 1});
  t.SetLocalPosition({0, 0, 1});
  const Vec3 inParent = {-1 + std::sqrt(0.5f), 0, 4 + std::sqrt(0.5f)};  // turned 45 degrees about y
  ExpectNear(t.position(), gp.transform().TransformPoint(inParent));
  ExpectNear(t.position(), p.transform().TransformPoint({0, 0, 1}));
}

// Euler angles are applied z, then x, then y, and read back as the same
// angles (each in [0, 360)) away from looking straight up or down.
TEST_F(Hierarchy, EulerAnglesRoundTripInZThenXThenYOrder) {
  ExpectNear(Quat::Euler(0, 90, 90) * Vec3::up(), {0, 0, 1});  // y after z: (-1,0,0) turned to +z
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
  ExpectNear(Quat::Euler(90, 90, 0) * Vec3::right(), {0, 0, -1});
  ExpectNear(Quat::Euler(30, 40, 50) * Vec3{1, 2, 3},
             Quat::AngleAxis(40, Vec3::up()) * (Quat::AngleAxis(30, Vec3::right()) * (Quat::AngleAxis(50, Vec3::forward()) * Vec3{1, 2, 3})));

  const Vec3 angles[] = {{0, 0, 0},     {10, 20, 30},  {45, 0, 0},   {0, 270, 0},  {300, 10, 350},
                         {89, 180, 5},  {271, 359, 1}, {0, 0, 180},  {60, 200, 120}};
  for (Vec3 e : angles) {
    SCOPED_TRACE(::testing::Message() << e.x << "," << e.y << "," << e.z);
    ExpectNear(Quat::Euler(e).eulerAngles(), e, 2e-3f);
  }
  // Out-of-range input comes back in [0, 360) as the same rotation.
  Vec3 back = Quat::Euler(-30, 400, 190).eulerAngles();
  ExpectNear(back, {330, 40, 190}, 2e-3f);
  // Straight up or down, or nearly: any angles, as long as they give back the
  // same rotation (compared by where they turn the axes).
  for (float x : {88.5f, 89.3f, 89.5f, 89.9f, 90.0f, 269.6f, 270.5f, 271.0f}) {
    for (float z : {0.0f, 20.0f, 95.0f, 170.0f}) {
      SCOPED_TRACE(::testing::Message() << "pitch " << x << ", roll " << z);
      const Quat q = Quat::Euler(x, 30, z);
      const Quat back = Quat::Euler(q.eulerAngles());
      for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) ExpectNear(back * axis, q * axis, 2e-3f);
    }
  }

  engine::GameObject& o = Make("O", {}, {}, {1, 1, 1});
  o.transform().SetLocalEulerAngles({20, 30, 40});
  ExpectNear(o.transform().localEulerAngles(), {20, 30, 40}, 2e-3f);
  o.transform().SetEulerAngles({5, 6, 7});
  ExpectNear(o.transform().eulerAngles(), {5, 6, 7}, 2e-3f);
}

TEST_F(Hierarchy, FindSeesActiveObjectsOnlyByNameOrPath) {
  eng_.Load(R"({"objects": [
    {"name": "Canvas", "children": [
      {"name": "Hud", "children": [{"name": "Timer", "tag": "Clock"}, {"name": "Off", "active": false}]},
      {"name": "Pause", "active": false, "children": [{"name": "Resume"}]}]},
    {"name": "Timer", "tag": "Clock"}
  ]})");
  engine::GameObject* hudTimer = engine::GameObject::Find("Canvas/Hud/Timer");
  ASSERT_NE(hudTimer, nullptr);
  EXPECT_EQ(hudTimer->Path(), "Canvas/Hud/Timer");
  EXPECT_EQ(engine::GameObject::Find("/Canvas/Hud/Timer"), hudTimer);
  EXPECT_EQ(engine::GameObject::Find("Timer"), hudTimer);  // the first in scene order
  EXPECT_EQ(engine::GameObject::Find("Hud/Timer"), nullptr);  // a path starts at a root
  EXPECT_EQ(engine::GameObject::Find("Off"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Canvas/Hud/Off"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Resume"), nullptr);  // its parent is inactive
  EXPECT_EQ(engine::GameObject::Find("Canvas/Pause/Resume"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Nothing"), nullptr);
  EXPECT_EQ(engine::GameObject::FindGameObjectsWithTag("Clock").size(), 2u);

  engine::GameObject& canvas = *engine::GameObject::Find("Canvas");
  canvas.transform().Find("Pause")->gameObject().SetActive(true);
  EXPECT_NE(engine::GameObject::Find("Canvas/Pause/Resume"), nullptr);
  canvas.SetActive(false);
  EXPECT_EQ(engine::GameObject::Find("Canvas"), nullptr);
  EXPECT_NE(engine::GameObject::Find("Timer"), nullptr);  // the root one
  EXPECT_EQ(engine::GameObject::FindWithTag("Clock")->transform().parent(), nullptr);
}

// Objects leave their parent's children and the world's roots without
// disturbing the order of the rest: children, sibling indices, roots and
// what Find returns first all read as if each had been erased on its own.
TEST_F(Hierarchy, RemovingObjectsKeepsTheOrderOfTheRest) {
  engine::World& world = eng_.world();
  auto childNames = [](const engine::GameObject& o) {
    std::string out;
    for (const engine::Transform* t : o.transform().children()) out += t->gameObject().name();
    return out;
  };
  auto rootNames = [&world] {
    std::string out;
    for (const engine::GameObject* r : world.roots()) out += r->name();
    return out;
  };

  engine::GameObject& shelf = Make("S", {}, {}, {1, 1, 1});
  std::vector<engine::GameObject*> kids, roots;
  for (char c : std::string("abcdefgh")) kids.push_back(&world.CreateObject(std::string(1, c), &shelf.transform()));
  for (char c : std::string("ABCDEF")) roots.push_back(&world.CreateObject(std::string(1, c)));

  // Every other child and root destroyed in one frame, one more at once.
  for (size_t i = 0; i < kids.size(); i += 2) world.Destroy(*kids[i]);
  for (size_t i = 1; i < roots.size(); i += 2) world.Destroy(*roots[i]);
  world.DestroyImmediate(*roots[0]);
  eng_.Step();
  EXPECT_EQ(childNames(shelf), "bdfh");
  EXPECT_EQ(rootNames(), "SCE");
  EXPECT_EQ(shelf.transform().childCount(), 4);
  EXPECT_EQ(shelf.transform().GetChild(2), &kids[5]->transform());
  EXPECT_EQ(kids[7]->transform().GetSiblingIndex(), 3);

  // Reparenting out of one list and into the end of another, and moving
  // within a list, after those holes.
  kids[3]->transform().SetParent(nullptr);
  roots[2]->transform().SetParent(&shelf.transform());
  EXPECT_EQ(childNames(shelf), "bfhC");
  EXPECT_EQ(rootNames(), "SEd");
  roots[2]->transform().SetAsFirstSibling();
  kids[1]->transform().SetSiblingIndex(2);
  EXPECT_EQ(childNames(shelf), "Cfbh");
  for (int i = 0; i < shelf.transform().childCount(); ++i)
    EXPECT_EQ(shelf.transform().GetChild(i)->GetSiblingIndex(), i);
  EXPECT_EQ(engine::GameObject::Find("S/h"), kids[7]);
  EXPECT_EQ(engine::GameObject::Find("d"), kids[3]);
}

}  // namespace
