// Meshes: the primitives' sizes and surfaces, props put together from
// primitives, and one shared mesh per name.
#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/prop.h"
#include "engine/scene/world.h"
#include "tests/engine/render/render_test_util.h"

namespace {

using engine::Quat;
using engine::Vec3;
using render_test::ExpectBounds;

// The sizes the scene files rely on, and a surface the renderer can draw.
TEST(RenderMeshes, PrimitivesHaveTheirSizesAndSoundSurfaces) {
  struct Case {
    const char* name;
    Vec3 extents;
  };
  const Case cases[] = {
      {"Cube", {0.5f, 0.5f, 0.5f}},     {"Sphere", {0.5f, 0.5f, 0.5f}}, {"Cylinder", {0.5f, 1, 0.5f}},
      {"Capsule", {0.5f, 1, 0.5f}},     {"Cone", {0.5f, 0.5f, 0.5f}},   {"Torus", {0.5f, 0.1f, 0.5f}},
      {"Plane", {5, 0, 5}},             {"Quad", {0.5f, 0.5f, 0}},
  };
  ASSERT_EQ(std::size(cases), engine::Meshes::PrimitiveNames().size()) << "a primitive without a case";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = engine::Meshes::Primitive(c.name);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->name, c.name);
    ExpectBounds(mesh->bounds, {0, 0, 0}, c.extents);
    EXPECT_EQ(mesh->subMeshCount(), 1);
    render_test::ExpectSoundSurface(*mesh);
  }
  // Flat ones face the way the game holds them: the plane up, the quad towards -z.
  EXPECT_EQ(engine::Meshes::Primitive("Plane")->normals.front(), Vec3(0, 1, 0));
  EXPECT_EQ(engine::Meshes::Primitive("Quad")->normals.front(), Vec3(0, 0, -1));
  EXPECT_EQ(engine::Meshes::Primitive("Teapot"), nullptr);
  EXPECT_EQ(engine::Meshes::Primitive("cube"), nullptr) << "names are exact";
}

// A prop's bounds are the union of its parts as placed: scaled, then turned,
// then moved.
TEST(RenderProps, BoundsAreTheUnionOfThePlacedParts) {
  auto part = [](const char* mesh, Vec3 pos, Vec3 euler, Vec3 scale, int slot = 0) {
    engine::PropPart p;
    p.mesh = mesh;
    p.position = pos;
    p.rotation = Quat::Euler(euler);
    p.scale = scale;
    p.material = slot;
    return p;
  };
  const float r2 = std::sqrt(2.0f) / 2;
  struct Case {
    const char* name;
    std::vector<engine::PropPart> parts;
    Vec3 center, extents;
  };
  const Case cases[] = {
      {"a stretched cube turned 45 degrees about y",
       {part("Cube", {0, 0, 0}, {0, 45, 0}, {2, 1, 1})},
       {0, 0, 0},
       {1.5f * r2, 0.5f, 1.5f * r2}},
      {"scaled before it is turned: a tall cube tipped onto its side",
       {part("Cube", {0, 0, 0}, {90, 0, 0}, {1, 3, 1})},
       {0, 0, 0},
       {0.5f, 0.5f, 1.5f}},
      {"a cylinder lying along x beside a raised cube",
       {part("Cylinder", {3, 0, 0}, {0, 0, 90}, {1, 1, 1}), part("Cube", {-1, 1, 0}, {0, 0, 0}, {1, 1, 1}, 1)},
       {1.25f, 0.5f, 0},
       {2.75f, 1, 0.5f}},
      {"mirrored parts",
       {part("Cone", {0, 2, 0}, {0, 0, 0}, {-1, 1, 1}), part("Sphere", {0, 0, 0}, {0, 0, 0}, {1, -2, 1})},
       {0, 0.75f, 0},
       {0.5f, 1.75f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = engine::BuildPropMesh(c.parts, c.name);
    ExpectBounds(mesh->bounds, c.center, c.extents);
    render_test::ExpectSoundSurface(*mesh);
  }
}

// Parts drawn with the same material slot share a sub-mesh; a slot no part
// uses is an empty sub-mesh; a part naming no primitive is logged and left out.
TEST(RenderProps, PartsGoToTheirMaterialSlots) {
  engine::LogCapture log;
  auto cube = engine::Meshes::Primitive("Cube");
  auto sphere = engine::Meshes::Primitive("Sphere");
  engine::PropPart a, b, c, bad;
  a.mesh = "Cube";
  a.material = 2;
  b.mesh = "Sphere";
  b.material = 0;
  c.mesh = "Cube";
  c.position = {0, 2, 0};
  c.material = 2;
  bad.mesh = "Teapot";
  auto mesh = engine::BuildPropMesh({a, b, bad, c}, "Shelf");

  ASSERT_EQ(mesh->subMeshCount(), 3);
  EXPECT_EQ(mesh->subMeshes[0].indexCount, sphere->indices.size());
  EXPECT_EQ(mesh->subMeshes[1].indexCount, 0u);
  EXPECT_EQ(mesh->subMeshes[2].indexCount, 2 * cube->indices.size());
  EXPECT_EQ(mesh->vertices.size(), 2 * cube->vertices.size() + sphere->vertices.size());
  // Slot 2 holds both cubes: the one at the origin and the one moved up.
  const engine::SubMesh& s2 = mesh->subMeshes[2];
  float lo = 1e9f, hi = -1e9f;
  for (uint32_t i = s2.indexStart; i < s2.indexStart + s2.indexCount; ++i) {
    lo = std::min(lo, mesh->vertices[mesh->indices[i]].y);
    hi = std::max(hi, mesh->vertices[mesh->indices[i]].y);
  }
  EXPECT_FLOAT_EQ(lo, -0.5f);
  EXPECT_FLOAT_EQ(hi, 2.5f);
  EXPECT_TRUE(render_test::Logged(log, "Prop \"Shelf\": part 2 names no primitive (\"Teapot\")"));
  render_test::ExpectSoundSurface(*mesh);
}

// A renderer names a primitive or a prop by path; every renderer naming it
// draws the same mesh, built once.
TEST(RenderProps, RenderersShareOneMeshPerName) {
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [
    {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Props/Lamp"}}]},
    {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Props/Lamp"}}]},
    {"name": "C", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]},
    {"name": "D", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Sphere"}}]}]})");
  auto* a = engine::GameObject::Find("A")->GetComponent<engine::MeshRenderer>();
  auto* b = engine::GameObject::Find("B")->GetComponent<engine::MeshRenderer>();
  auto* c = engine::GameObject::Find("C")->GetComponent<engine::MeshRenderer>();
  auto* d = engine::GameObject::Find("D")->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(a->sharedMesh(), nullptr);
  EXPECT_EQ(a->sharedMesh(), b->sharedMesh());
  EXPECT_EQ(c->sharedMesh(), d->sharedMesh());
  EXPECT_EQ(c->sharedMesh(), engine::Meshes::Primitive("Sphere").get());

  // The lamp: a base, a pole and an upturned shade, two material slots.
  const engine::Mesh& lamp = *a->sharedMesh();
  EXPECT_EQ(lamp.subMeshCount(), 2);
  ExpectBounds(lamp.bounds, {0, 0.85f, 0}, {0.6f, 0.85f, 0.6f});
  // Bounds the scene did not give follow the mesh once the renderer is awake.
  ExpectBounds(a->localBounds, {0, 0.85f, 0}, {0.6f, 0.85f, 0.6f});
  EXPECT_EQ(render_test::Errors(eng.log()), 0u);
}

// A mesh name that is neither a primitive nor a prop is logged once, draws
// nothing, and the renderer keeps the bounds it was given.
TEST(RenderProps, UnknownMeshIsLoggedOnceAndKeepsItsBounds) {
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [
    {"name": "Odd", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Props/NoSuchTeapot",
      "localBounds": {"center": [0, 1, 0], "extents": [1, 1, 1]}}}]},
    {"name": "Half", "components": [{"type": "MeshRenderer", "fields": {"mesh": "Props/Broken"}}]}]})");
  auto* odd = engine::GameObject::Find("Odd")->GetComponent<engine::MeshRenderer>();
  EXPECT_EQ(odd->sharedMesh(), nullptr);
  ExpectBounds(odd->bounds(), {0, 1, 0}, {1, 1, 1});
  EXPECT_EQ(render_test::Logged(eng.log(), "Odd: MeshRenderer: \"Props/NoSuchTeapot\" is neither a primitive nor a prop"), 1u);

  // A prop with a bad part keeps its good ones.
  auto* half = engine::GameObject::Find("Half")->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(half->sharedMesh(), nullptr);
  ExpectBounds(half->bounds(), {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
  EXPECT_TRUE(render_test::Logged(eng.log(), "Prop \"Props/Broken\": part 0 names no primitive (\"Teapot\")"));
}

}  // namespace
