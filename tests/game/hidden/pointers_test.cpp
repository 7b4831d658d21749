// The rising line pointer with its camera-facing marker, and the chaser lights.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "game/core/game_handler.h"
#include "game/hidden/line_point_on_object.h"
#include "game/hidden/navigation_flare.h"
#include "tests/support/test_engine.h"

namespace {

using engine::Vec3;

// A pointer rising from y = 1 with height_ 2 per half orthographic size;
// the camera's size 4 gives a full height of 4.
std::string PointerScene(int levelType) {
  // Fields point at other entries by id, and objects and components are numbered in one sequence:
  // linePoint 6 is the LineRenderer component, while startPoint 4 is the Start object. Renumbering
  // an entry means changing the fields that refer to it as well.
  return R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
     "components": [{"type": "Camera", "id": 2, "fields": {"orthographic": true, "orthographicSize": 4}}]},
    {"id": 3, "name": "Level", "components": [{"type": "GameHandler", "fields": {"levelType": )" +
         std::to_string(levelType) + R"(}}]},
    {"id": 4, "name": "Start", "position": [2, 1, 3]},
    {"id": 5, "name": "Pointer", "components": [
      {"type": "LineRenderer", "id": 6},
      {"type": "LinePointOnObject", "fields": {"linePoint": 6, "startPoint": 4, "height_": 2, "speedanim": 2,
        "pointLocation": 7, "lookatpos": 9, "fillImage": 11}}]},
    {"id": 7, "name": "Marker", "active": false, "scale": [0.5, 0.5, 0.5],
     "components": [{"type": "SpriteRenderer", "id": 8, "fields": {"color": [1, 1, 1, 1]}}]},
    {"id": 9, "name": "LookAt"},
    {"id": 10, "name": "Canvas", "children": [{"name": "Fill", "components": [{"type": "Image", "id": 11,
      "fields": {"fillAmount": 0, "fillMethod": 3}}]}]}
  ]})";
}

// Loads the scene for one level type and caches what the tests look at. The cached pointers are
// raw and point into the fixture's own engine, so they are good only while the fixture lives.
struct PointerFixture {
  explicit PointerFixture(int levelType) {
    // An EXPECT, because a fatal ASSERT cannot be used in a constructor. After a bad load the
    // lookups below still run.
    EXPECT_EQ(engine.Load(PointerScene(levelType)).errors, 0) << testing::PrintToString(engine.log().Texts());
    pointer = engine.world().Find("Pointer");
    // The marker is loaded inactive, so this search passes true. The other objects looked up here
    // start active.
    marker = engine.world().FindObjectOfType<engine::SpriteRenderer>(true);
    camera = engine::Camera::main();
    line = pointer->GetComponent<engine::LineRenderer>();
    fill = engine.world().FindObjectOfType<engine::Image>();
  }
  knk_test::TestEngine engine;
  engine::GameObject* pointer;
  engine::SpriteRenderer* marker;
  engine::Camera* camera;
  engine::LineRenderer* line;
  engine::Image* fill;
};

TEST(LinePointer, RisesToAHeightThatFollowsTheZoom) {
  PointerFixture f(0);
  EXPECT_FALSE(f.line->enabled());  // hidden until the rise begins
  f.engine.Step(1);
  // The comparison is exact: the first frame places the pointer on the start point before any rise
  // has been added to its y.
  EXPECT_EQ(f.pointer->transform().position(), (Vec3{2, 1, 3}));  // moved to the start point
  f.engine.Step(10);
  EXPECT_TRUE(f.line->enabled());
  float partway = f.pointer->transform().position().y;
  // Strictly between the base at 1 and the full height at 5, so the rise has to be gradual and not
  // a jump.
  EXPECT_GT(partway, 1.0f);
  EXPECT_LT(partway, 5.0f);
  EXPECT_EQ(f.line->GetPosition(0), (Vec3{2, 1, 3}));
  f.engine.StepSeconds(1);
  EXPECT_NEAR(f.pointer->transform().position().y, 5.0f, 1e-4);  // base 1 + 4 × 0.5 × 2
  EXPECT_EQ(f.line->GetPosition(1), f.pointer->transform().position());
  EXPECT_TRUE(f.marker->gameObject().activeSelf());
  // The marker's own scale is multiplied by half the orthographic size: 0.5 × (4 / 2) = 1 here,
  // and 0.5 × (8 / 2) = 2 after the zoom below.
  EXPECT_NEAR(f.marker->transform().localScale().x, 0.5f * 2, 1e-5);

  // Zooming out after the rise: height and marker follow on the next frames.
  f.camera->orthographicSize = 8;
  f.engine.Step(2);
  // Half of the new size 8 times height_ 2, on the base of 1, gives 9. The rise is already over,
  // so this shows that the height is still worked out from the camera afterwards.
  EXPECT_NEAR(f.pointer->transform().position().y, 1.0f + 4 * 2, 1e-4);
  EXPECT_NEAR(f.marker->transform().localScale().x, 0.5f * 4, 1e-5);
  // The marker's look-at point is level with the line's top, under the camera.
  Vec3 look = f.engine.world().Find("LookAt")->transform().position();
  EXPECT_NEAR(look.x, 0, 1e-5);
  EXPECT_NEAR(look.z, -10, 1e-5);
  // The x and z are the camera's own, 0 and -10. The expected y is half a unit above the pointer,
  // so 9.5 at this zoom.
  EXPECT_NEAR(look.y, f.pointer->transform().position().y + 0.5f, 1e-4);
}

// Runs the same scene twice with only levelType changed, so a difference in the fill or the
// marker's colour comes from the level type alone.
TEST(LinePointer, FillsAndTurnsGreenOnlyInABombLevel) {
  for (int levelType : {0, 1}) {
    PointerFixture f(levelType);
    f.engine.StepSeconds(4);
    bool bomb = levelType == 1;
    EXPECT_EQ(f.fill->fillAmount(), bomb ? 1.0f : 0.0f) << levelType;
    // Compares two booleans, so level type 0 is checked too: there the marker must not have turned
    // green.
    EXPECT_EQ(f.marker->color == (engine::Color{0, 1, 0, 1}), bomb) << levelType;
  }
}

// Start has y 0, height_ is 1 and the camera size is 2, so the full height is 0 + 2 × 0.5 × 1 = 1.
TEST(LinePointer, ObjectFoundRestartsTheRiseAndLeavesTheParent) {
  knk_test::TestEngine e;
  ASSERT_EQ(e.Load(R"({"objects": [
    {"id": 1, "name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 2}}]},
    {"id": 5, "name": "Start", "position": [5, 0, -1]},
    {"id": 2, "name": "Shelf", "position": [5, 0, 0], "rotation": [0, 90, 0], "children": [
      {"id": 3, "name": "Pointer", "position": [1, 0, 0], "components": [
        {"type": "LineRenderer", "id": 4},
        {"type": "LinePointOnObject", "fields": {"linePoint": 4, "startPoint": 5, "height_": 1, "speedanim": 1}}]}]}
  ]})").errors,
            0);
  // Lets the first rise gain height, so that a restart from the bottom shows up as a lower y
  // further down.
  e.StepSeconds(2);
  engine::GameObject* pointer = e.world().Find("Pointer");
  Vec3 before = pointer->transform().position();
  pointer->GetComponent<game::LinePointOnObject>()->ObjectFoundStartAnim();
  EXPECT_EQ(pointer->transform().parent(), nullptr);
  // No frame runs between the call and these checks, so the detaching is immediate. The world
  // position must survive it: keeping the local position instead would make the pointer jump, as
  // the shelf is both moved and turned.
  EXPECT_NEAR((pointer->transform().position() - before).magnitude(), 0, 1e-4);
  e.Step(3);  // the new rise starts from the bottom again
  EXPECT_LT(pointer->transform().position().y, before.y);
}

std::string FlareScene(bool withSecondRowColour) {
  // The fragment begins with its own comma because it is spliced in straight after B0's id.
  std::string second = withSecondRowColour ? R"(, "fields": {"color": [0, 0, 1, 1]})" : "";
  return R"({"objects": [
    {"id": 1, "name": "A0", "components": [{"type": "MeshRenderer", "id": 11}]},
    {"id": 2, "name": "A1", "components": [{"type": "MeshRenderer", "id": 12}]},
    {"id": 3, "name": "B0", "components": [{"type": "MeshRenderer", "id": 13)" + second + R"(}]},
    {"id": 4, "name": "B1", "components": [{"type": "MeshRenderer", "id": 14}]},
    {"id": 5, "name": "Flare", "components": [{"type": "NavigationFlare", "fields": {
      "navRow": [11, 12], "navRow2": [13, 14], "transitionDelay": 0.5, "transitionColor": [1, 0, 0, 1]}}]}
  ]})";
}

// The name must belong to an object with a MeshRenderer, since neither lookup is checked for null.
engine::Color Lit(knk_test::TestEngine& e, const char* name) {
  return e.world().Find(name)->GetComponent<engine::MeshRenderer>()->material().color;
}

TEST(NavigationFlare, StepsThroughBothRowsAndWrapsAround) {
  knk_test::TestEngine e;
  ASSERT_EQ(e.Load(FlareScene(false)).errors, 0);
  const engine::Color red{1, 0, 0, 1}, white = engine::Color::white();
  e.Step(1);
  EXPECT_EQ(Lit(e, "A0"), red);
  EXPECT_EQ(Lit(e, "B0"), red);
  EXPECT_EQ(Lit(e, "A1"), white);
  e.StepSeconds(0.5f);
  EXPECT_EQ(Lit(e, "A0"), white);
  EXPECT_EQ(Lit(e, "A1"), red);
  EXPECT_EQ(Lit(e, "B1"), red);
  e.StepSeconds(0.5f);
  EXPECT_EQ(Lit(e, "A0"), red);  // back to the first index
  EXPECT_EQ(Lit(e, "A1"), white);
}

TEST(NavigationFlare, SwitchedOffWhileLitRestoresThenEnds) {
  knk_test::TestEngine e;
  ASSERT_EQ(e.Load(FlareScene(true)).errors, 0);
  e.Step(1);
  // Clearing the flag recolours nothing by itself. The lit pair keeps its highlight until the
  // current 0.5 s delay runs out, and is then restored.
  e.world().FindObjectOfType<game::NavigationFlare>()->flareActive = false;
  EXPECT_EQ(Lit(e, "A0"), (engine::Color{1, 0, 0, 1}));
  e.StepSeconds(0.5f);
  EXPECT_EQ(Lit(e, "A0"), engine::Color::white());
  // The second row's own blue is replaced by the first row's colour.
  EXPECT_EQ(Lit(e, "B0"), engine::Color::white());
  // By now 2.5 s have passed, which is five delays. With two lights a row an odd number of steps
  // lands on A1, so a chaser still running would show it red at this moment.
  e.StepSeconds(2);
  EXPECT_EQ(Lit(e, "A1"), engine::Color::white());  // the chaser ended
  EXPECT_EQ(e.world().routines().running(), 0u);
}

}  // namespace

namespace {

// The shipped demo scene, loaded from the content folder as the game does.
TEST(PointersScene, LineRisesWithTheZoomAndTheChaserSteps) {
  knk_test::TestEngineOptions options;
  options.contentDir = KNK_CONTENT_DIR;
  knk_test::TestEngine e(options);
  ASSERT_TRUE(e.engine().scenes().LoadSceneFileNow(std::string(KNK_CONTENT_DIR) + "/scenes/Pointers.json"));
  // Stricter than a check for errors: a log line of any level fails it.
  EXPECT_EQ(e.log().lines().size(), 0u) << testing::PrintToString(e.log().Texts());
  e.StepSeconds(2);
  engine::GameObject* pointer = e.world().Find("Pointer");
  float start = e.world().Find("Pointer Start")->transform().position().y;
  // The same formula as in the built scene, with a height of 1.5: the rise is 4 × 0.5 × 1.5 = 3
  // here and 6 × 0.5 × 1.5 = 4.5 after the zoom.
  EXPECT_NEAR(pointer->transform().position().y, start + 4 * 0.5f * 1.5f, 1e-4);
  engine::Camera::main()->orthographicSize = 6;
  e.Step(2);
  EXPECT_NEAR(pointer->transform().position().y, start + 6 * 0.5f * 1.5f, 1e-4);

  // Matches the highlight colour exactly, so a new highlight colour in the scene file has to be
  // repeated here.
  auto lit = [&](const char* name) {
    return e.world().Find(std::string("Runway/") + name)->GetComponent<engine::MeshRenderer>()->material().color ==
           engine::Color{1, 0.2f, 0.1f, 1};
  };
  int litLeft = 0;
  for (const char* n : {"Left 0", "Left 1", "Left 2"}) litLeft += lit(n);
  EXPECT_EQ(litLeft, 1);
  // Which light is lit after two seconds is not assumed. The test notes the one it finds and only
  // asks that it has gone dark after the next wait.
  std::string first = lit("Left 0") ? "Left 0" : lit("Left 1") ? "Left 1" : "Left 2";
  e.StepSeconds(0.25f);
  EXPECT_FALSE(lit(first.c_str()));  // the highlight moved on
}

}  // namespace
