// Renderers: world bounds through the hierarchy, sprites, lines, and the
// fields scene files set on every render component.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/world.h"
#include "tests/engine/render/render_test_util.h"

namespace {

using engine::Vec3;
using render_test::ExpectBounds;
using render_test::ExpectNear;

// Under a parent turned a quarter about y and stretched twice along its own
// x: the parent's x becomes the world's -z, so a box's x extent doubles and
// lands on z.
TEST(RenderBounds, RenderersUnderARotatedAndScaledParent) {
  struct Case {
    const char* name;
    const char* fields;  // the MeshRenderer's
    Vec3 childEuler;
    Vec3 center, extents;
  };
  // Half the diagonal of a unit square, about 0.707. A unit cube turned 45 degrees about z reaches
  // 0.5 * cos 45 + 0.5 * sin 45 = 0.707 from its centre along x and y.
  const float r2 = std::sqrt(2.0f) / 2;
  // Without an offset in the bounds the centre is (1, 2, 1): the child's local (1, 0, 0) is
  // stretched to 2, the turn lays it along -z, and 3 - 2 = 1. In the extents x and z trade places
  // and the old x doubles, so the cube's half sizes of 0.5 give (0.5, 0.5, 1). In the last case
  // the child's own turn comes first: 0.707 along x becomes 1.414 on z, while y stays 0.707.
  const Case cases[] = {
      {"a cube", R"({"mesh": "Cube"})", {0, 0, 0}, {1, 2, 1}, {0.5f, 0.5f, 1}},
      {"a cylinder", R"({"mesh": "Cylinder"})", {0, 0, 0}, {1, 2, 1}, {0.5f, 1, 1}},
      {"given bounds win over the mesh's",
       R"({"mesh": "Sphere", "localBounds": {"center": [0, 0.5, 0], "extents": [0.25, 0.5, 0.25]}})",
       {0, 0, 0},
       {1, 2.5f, 1},
       {0.25f, 0.5f, 0.5f}},
      {"a cube turned on the child, then stretched by the parent", R"({"mesh": "Cube"})", {0, 0, 45}, {1, 2, 1},
       {0.5f, r2, 2 * r2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(render_test::RenderContent());
    eng.Load(std::string(R"({"objects": [{"name": "Parent", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "scale": [2, 1, 1], "children": [{"name": "Child", "position": [1, 0, 0], "components": [
        {"type": "MeshRenderer", "fields": )") +
             c.fields + "}]}]}]}");
    engine::GameObject* child = engine::GameObject::Find("Parent/Child");
    ASSERT_NE(child, nullptr);
    // Set after loading, with no frame run before the check, so bounds() has to answer for the
    // transform as it stands now.
    child->transform().SetLocalEulerAngles(c.childEuler);
    ExpectBounds(child->GetComponent<engine::MeshRenderer>()->bounds(), c.center, c.extents);
    EXPECT_EQ(render_test::Errors(eng.log()), 0u);
  }
}

// Bounds given by game code stay when the mesh changes; bounds left to the
// mesh follow it.
TEST(RenderBounds, LocalBoundsFollowTheMeshUntilGiven) {
  knk_test::TestEngine eng(render_test::RenderContent());
  engine::GameObject& o = eng.world().CreateObject("Thing");
  auto* r = o.AddComponent<engine::MeshRenderer>();
  r->SetMesh("Plane");
  // Nothing has assigned localBounds yet, so it gives the mesh's own box: flat, and 10 units on a
  // side.
  ExpectBounds(r->localBounds, {0, 0, 0}, {5, 0, 5});
  // From this assignment on the box is the caller's. Without that rule the next SetMesh would
  // bring in the cylinder's half sizes of (0.5, 1, 0.5).
  r->localBounds = engine::Bounds{{0, 1, 0}, {2, 2, 2}};
  r->SetMesh("Cylinder");
  ExpectBounds(r->localBounds, {0, 1, 0}, {2, 2, 2});
  // The object has no offset, turn or scale, so its world box equals the local one.
  ExpectBounds(r->bounds(), {0, 1, 0}, {2, 2, 2});
}

// A sprite's rectangle sits on its pivot, sized by its pixels per unit, and
// flips about the pivot.
TEST(RenderBounds, SpriteRectangleAroundItsPivot) {
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [
    {"name": "Star", "position": [0, 0, 4], "scale": [2, 2, 1], "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "Sprites/Star", "color": [1, 1, 0, 0.5]}}]},
    {"name": "Flipped", "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "Sprites/Star", "flipY": true}}]},
    {"name": "Empty", "position": [3, 0, 0], "components": [{"type": "SpriteRenderer"}]}]})");
  auto* star = engine::GameObject::Find("Star")->GetComponent<engine::SpriteRenderer>();
  // Asserted, as the next line reads through the sprite and a missing one would crash the whole
  // run.
  ASSERT_TRUE(star->sprite);
  EXPECT_EQ(star->sprite->texture, "Textures/Stars");
  EXPECT_FLOAT_EQ(star->color.a, 0.5f);
  // 128 x 64 pixels at 64 a unit: 2 x 1, standing on its bottom edge.
  ExpectBounds(star->bounds(), {0, 1, 4}, {2, 1, 0});
  // Unscaled, the rectangle is 2 x 1 with its pivot on the bottom edge. The flip hangs it below
  // the pivot, so the centre goes from y = 0.5 to y = -0.5 and the size stays.
  ExpectBounds(engine::GameObject::Find("Flipped")->GetComponent<engine::SpriteRenderer>()->bounds(), {0, -0.5f, 0},
               {1, 0.5f, 0});
  // With no sprite the box shrinks to a point at the object's position, not at the world origin.
  ExpectBounds(engine::GameObject::Find("Empty")->GetComponent<engine::SpriteRenderer>()->bounds(), {3, 0, 0},
               {0, 0, 0});
  // Both renderers name the same sprite and must hold the same loaded object, not two equal ones.
  EXPECT_EQ(star->sprite.get(), engine::GameObject::Find("Flipped")->GetComponent<engine::SpriteRenderer>()->sprite.get());
}

// The rope stands at x = 10 so that world and local points give different answers. The steps build
// on each other: the points left after growing and after the refused writes are the ones the
// bounds are worked out from.
TEST(RenderLines, PositionsSetCountedAndGuarded) {
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [{"name": "Rope", "position": [10, 0, 0], "components": [
    {"type": "LineRenderer", "fields": {"positions": [[0, 0, 0], [1, 2, 0]], "width": 0.5, "color": "#00FF00"}}]}]})");
  auto* line = engine::GameObject::Find("Rope")->GetComponent<engine::LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  ExpectNear(line->GetPosition(1), {1, 2, 0});

  line->SetPositionCount(4);
  EXPECT_EQ(line->positionCount(), 4);
  {
    SCOPED_TRACE("new points start at the origin");
    ExpectNear(line->GetPosition(3), {0, 0, 0});
  }
  line->SetPosition(3, {0, 0, -2});
  ExpectNear(line->GetPosition(3), {0, 0, -2});
  {
    SCOPED_TRACE("growing keeps the old points");
    ExpectNear(line->GetPosition(1), {1, 2, 0});
  }

  // Out of range: logged, nothing written.
  for (int bad : {-1, 4}) {
    // -1 and 4 are the nearest indices outside 0 to 3, so a guard that is off by one shows up.
    line->SetPosition(bad, {9, 9, 9});
    EXPECT_TRUE(eng.log().Contains("Rope: LineRenderer.SetPosition(" + std::to_string(bad) +
                                   ") is outside its 4 positions"));
  }
  // Reading out of range logs too, and gives the zero vector.
  ExpectNear(line->GetPosition(7), {0, 0, 0});
  EXPECT_TRUE(eng.log().Contains("Rope: LineRenderer.GetPosition(7) is outside its 4 positions"));
  for (int i = 0; i < 4; ++i) EXPECT_NE(line->GetPosition(i), Vec3(9, 9, 9));

  // World points by default; widened by half the width.
  ExpectBounds(line->bounds(), {0.5f, 1, -1}, {0.75f, 1.25f, 1.25f});
  line->useWorldSpace = false;
  ExpectNear(line->WorldPosition(1), {11, 2, 0});
  // The points span x 0 to 1, y 0 to 2 and z -2 to 0, so the half sizes are (0.5, 1, 1), and half
  // of the 0.5 width adds 0.25 to each. Going local moves only the centre, by the object's x of
  // 10.
  ExpectBounds(line->bounds(), {10.5f, 1, -1}, {0.75f, 1.25f, 1.25f});

  line->SetPositionCount(1);
  EXPECT_EQ(line->positionCount(), 1);
  // A negative count is taken as zero.
  line->SetPositionCount(-3);
  EXPECT_EQ(line->positionCount(), 0);
}

// The field names scene files use, read onto every render component.
TEST(RenderScene, ComponentsReadTheirSceneFields) {
  // No frame is stepped in this test, so the values checked are those the load itself put in
  // place.
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {
      "orthographic": true, "orthographicSize": 7, "fieldOfView": 40, "aspect": 0.5, "nearClipPlane": 1,
      "farClipPlane": 50, "backgroundColor": "#102030", "clearFlags": 3, "depth": 2, "cullingMask": 5,
      "rect": {"x": 0.25, "y": 0, "width": 0.5, "height": 1}}}]},
    {"name": "Lamp", "components": [{"type": "Light", "fields": {"type": 2, "color": "#FF0000", "intensity": 2,
      "range": 4, "spotAngle": 50, "cullingMask": 3}}]},
    {"name": "Marked", "components": [{"type": "Outline", "fields": {"color": "#00FF00", "width": 4, "mode": 3}}]},
    {"name": "Plain", "components": [{"type": "Outline"}]},
    {"name": "Sparks", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "duration": 2,
      "looping": true, "startLifetime": 0.5, "startSpeed": 3, "startSize": 0.1, "startColor": "#FFFF00",
      "gravityModifier": 1, "emissionRate": 20, "bursts": [{"time": 0.5, "count": 4}], "maxParticles": 50,
      "shape": 0, "shapeRadius": 0.2, "shapeAngle": 10, "simulationSpace": 1, "sizeOverLifetime": 0,
      "colorOverLifetime": [1, 1, 1, 0], "destroyWhenDone": false, "seed": 3, "materials": ["Wood"],
      "sortingOrder": 2}}]}]})");
  EXPECT_EQ(render_test::Errors(eng.log()), 0u) << ::testing::PrintToString(eng.log().Texts());

  auto* cam = engine::GameObject::Find("Cam")->GetComponent<engine::Camera>();
  EXPECT_TRUE(cam->orthographic);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 7);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.5f);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 1);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 50);
  // Each pair of hex digits is one channel out of 255: 0x10 is 16, 0x20 is 32, 0x30 is 48. With no
  // digits for alpha the colour is opaque.
  render_test::ExpectColor(cam->backgroundColor, {16 / 255.0f, 32 / 255.0f, 48 / 255.0f, 1});
  // Scene files store enums as numbers: 3 means Depth here, as 2 means Point for the light and 3
  // means OutlineAndSilhouette for the outline. Renumbering an enum would change what existing
  // scenes mean.
  EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::Depth);
  EXPECT_FLOAT_EQ(cam->depth, 2);
  EXPECT_EQ(cam->cullingMask, 5);
  // The rect is in fractions of the screen and pixelRect() in pixels: on a screen 1080 wide, 0.25
  // starts at 270 and 0.5 spans 540.
  EXPECT_FLOAT_EQ(cam->pixelRect().x, 270);
  EXPECT_FLOAT_EQ(cam->pixelRect().width, 540);

  auto* light = engine::GameObject::Find("Lamp")->GetComponent<engine::Light>();
  EXPECT_EQ(light->type, engine::LightType::Point);
  EXPECT_FLOAT_EQ(light->intensity, 2);
  EXPECT_FLOAT_EQ(light->range, 4);
  EXPECT_FLOAT_EQ(light->spotAngle, 50);
  EXPECT_EQ(light->cullingMask, 3);

  auto* marked = engine::GameObject::Find("Marked")->GetComponent<engine::Outline>();
  EXPECT_EQ(marked->color, engine::Color::green());
  EXPECT_FLOAT_EQ(marked->width, 4);
  EXPECT_EQ(marked->mode, engine::OutlineMode::OutlineAndSilhouette);
  // An outline given no fields keeps its defaults. They differ from Marked's color, width and
  // mode, so the checks on Marked cannot pass on defaults alone.
  auto* plain = engine::GameObject::Find("Plain")->GetComponent<engine::Outline>();
  EXPECT_EQ(plain->color, engine::Color::white());
  EXPECT_FLOAT_EQ(plain->width, 2);
  EXPECT_EQ(plain->mode, engine::OutlineMode::OutlineAll);

  auto* sparks = engine::GameObject::Find("Sparks")->GetComponent<engine::ParticleSystem>();
  EXPECT_FALSE(sparks->playOnAwake);
  // A particle system plays once it is made unless told otherwise, so this holds only if
  // playOnAwake was read before that moment.
  EXPECT_FALSE(sparks->isPlaying());
  EXPECT_TRUE(sparks->looping);
  EXPECT_FLOAT_EQ(sparks->duration, 2);
  EXPECT_FLOAT_EQ(sparks->startLifetime, 0.5f);
  EXPECT_FLOAT_EQ(sparks->startSpeed, 3);
  EXPECT_FLOAT_EQ(sparks->startSize, 0.1f);
  EXPECT_EQ(sparks->startColor, (engine::Color{1, 1, 0, 1}));
  EXPECT_FLOAT_EQ(sparks->gravityModifier, 1);
  EXPECT_FLOAT_EQ(sparks->emissionRate, 20);
  ASSERT_EQ(sparks->bursts.size(), 1u);
  EXPECT_EQ(sparks->bursts[0].count, 4);
  EXPECT_EQ(sparks->maxParticles, 50);
  EXPECT_EQ(sparks->shape, engine::ParticleShape::Sphere);
  EXPECT_FLOAT_EQ(sparks->shapeRadius, 0.2f);
  EXPECT_FLOAT_EQ(sparks->shapeAngle, 10);
  EXPECT_EQ(sparks->simulationSpace, engine::SimulationSpace::World);
  EXPECT_FLOAT_EQ(sparks->sizeOverLifetime, 0);
  EXPECT_FLOAT_EQ(sparks->colorOverLifetime.a, 0);
  EXPECT_FALSE(sparks->destroyWhenDone);
  EXPECT_EQ(sparks->seed, 3);
  // The scene lists materials by name, and the renderer holds the material found under that name.
  EXPECT_EQ(sparks->sharedMaterial()->name, "Wood");
  EXPECT_EQ(sparks->sortingOrder, 2);
}

}  // namespace
