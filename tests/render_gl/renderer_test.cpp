// The OpenGL renderer on small scenes drawn offscreen: what ends up in the
// pixels, and how many draw calls it took.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/light.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "tests/support/offscreen.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Near;
using knk_test::Offscreen;
using knk_test::Rgb;

constexpr int kSize = 64;  // pixels; the camera shows 2 x 2 world units, so 32 px a unit

// A black orthographic view down +z of the square from (-1, -1) to (1, 1).
const std::string kCamera = R"({"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
  "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1,
    "backgroundColor": [0, 0, 0, 1], "clearFlags": 2}}]})";

// The objects are spliced in after the camera and a comma, so the text passed in must be a
// comma-separated list without a comma at its end.
std::string Scene(const std::string& objects) { return R"({"objects": [)" + kCamera + "," + objects + "]}"; }

// Holds one engine with the "picture" content and one offscreen screen of it. Tests load a scene,
// capture it and then read single pixels or the renderer's counts for that capture.
class RendererTest : public testing::Test {
 protected:
  RendererTest() : eng_(knk_test::FixtureContent("picture")), screen_(eng_.engine(), kSize, kSize) {}
  // Checked here and not in the constructor, where gtest's ASSERT macros cannot be used. A fatal
  // failure in SetUp also keeps the test's body from running.
  void SetUp() override { ASSERT_TRUE(screen_.ready()) << screen_.error(); }
  // The scene is stepped once between loading and capturing. Tests that change something
  // afterwards capture again themselves, and renderer settings such as the quality are made before
  // this call.
  void Draw(const std::string& objects) {
    eng_.Load(Scene(objects));
    eng_.Step();
    screen_.Capture();
  }
  // Declared before the screen, which is built from this engine; members are destroyed in reverse,
  // so the screen also goes first.
  knk_test::TestEngine eng_;
  Offscreen screen_;
};

TEST_F(RendererTest, TransparentSurfacesBlendBackToFrontOverOpaqueOnes) {
  // Half-transparent red behind half-transparent blue, listed nearest first,
  // over a green wall that only covers the right half.
  Draw(R"(
    {"name": "Blue", "position": [0, 0, 2], "scale": [1.5, 1.5, 1], "components": [{"type": "MeshRenderer",
      "fields": {"mesh": "Quad", "materials": ["Glass"], "color": [0, 0, 1, 1]}}]},
    {"name": "Red", "position": [0, 0, 4], "scale": [1.5, 1.5, 1], "components": [{"type": "MeshRenderer",
      "fields": {"mesh": "Quad", "materials": ["Glass"], "color": [1, 0, 0, 1]}}]},
    {"name": "Wall", "position": [0.5, 0, 6], "scale": [1, 2, 1], "components": [{"type": "MeshRenderer",
      "fields": {"mesh": "Cube", "materials": ["Paint"], "color": [0, 1, 0, 1]}}]})");
  // Half red over black is (128, 0, 0), and half blue over that is (64, 0, 128). Over the green
  // wall the red step gives (128, 128, 0) and the blue one (64, 64, 128). Blended in the listed
  // order instead, red would come out at 128 and blue at 64. The glass spans pixels 8 to 56 and
  // the wall starts at 32.
  const int c = kSize / 2;
  // Left of the wall: blue over (red over black).
  EXPECT_TRUE(Near(screen_.At(c - 12, c), {64, 0, 128}, 3));
  // On the wall: blue over (red over green).
  EXPECT_TRUE(Near(screen_.At(c + 12, c), {64, 64, 128}, 3));
  // Outside the glass: the wall, and the clear colour.
  EXPECT_TRUE(Near(screen_.At(c + 12, c + 28), {0, 255, 0}, 2));
  // Pixel 2 lies left of both the glass and the wall, so nothing but the clear colour can be
  // there, and no tolerance is needed.
  EXPECT_TRUE(Near(screen_.At(2, 2), {0, 0, 0}, 0));
}

TEST_F(RendererTest, DrawCallsGrowWithMeshesAndMaterialsNotObjects) {
  std::string objects;
  for (int i = 0; i < 40; ++i) {
    // Two rows of twenty boxes, x running from -0.95 to 0 in steps of 0.05. A box is 0.04 wide, so
    // neighbours do not overlap. Each gets its own red value, which shows that a differing colour
    // does not cost a draw call.
    const float x = -0.95f + 0.05f * static_cast<float>(i % 20), y = i < 20 ? 0.5f : -0.5f;
    objects += R"({"name": "Box", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
               R"(, 0], "scale": [0.04, 0.3, 0.04], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube",
               "materials": ["Paint"], "color": [)" + std::to_string(0.02 * i) + ", 0.5, 1, 1]}}]},";
  }
  for (int i = 0; i < 10; ++i)
    objects += R"({"name": "Ball", "position": [)" + std::to_string(-0.9 + 0.2 * i) +
               R"(, 0, 0], "scale": [0.15, 0.15, 0.15], "components": [{"type": "MeshRenderer",
               "fields": {"mesh": "Sphere", "materials": ["Paint"]}}]},)";
  // The pane has another mesh and another material, and it is transparent in front of the boxes
  // and balls, so it has to be drawn after them. As the last object it ends without a comma.
  objects += R"({"name": "Pane", "position": [0, 0, -1], "components": [{"type": "MeshRenderer",
    "fields": {"mesh": "Quad", "materials": ["Glass"], "color": [1, 1, 0, 1]}}]})";
  // At low quality: at high, where the context does not multisample (or is
  // a software rasterizer), the edge filter's pass is one more.
  screen_.renderer().SetQuality(gl::Quality::Low);
  Draw(objects);
  // 40 boxes, 10 balls and 1 pane.
  EXPECT_EQ(screen_.renderer().stats().objects, 51);
  EXPECT_EQ(screen_.renderer().stats().drawCalls, 3);  // boxes, balls, the pane
  // Kept as a copy, because the next capture gives the screen new rows.
  const std::vector<uint8_t> batched = screen_.rows();

  // The scene is not stepped again, so batching is the one thing that differs between the two
  // captures, and the pictures are compared byte for byte.
  screen_.renderer().SetBatching(false);
  screen_.Capture();
  EXPECT_EQ(screen_.renderer().stats().drawCalls, 51);
  EXPECT_TRUE(screen_.rows() == batched) << "one draw per object draws a different picture";
}

TEST_F(RendererTest, TheDirectionalLightsIntensityDimsLitSurfaces) {
  Draw(R"(
    {"name": "Sun", "rotation": [0, 0, 0], "components": [{"type": "Light", "fields": {"type": 1, "intensity": 1}}]},
    {"name": "Board", "scale": [1.5, 1.5, 0.1], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}]})");
  // The light is changed in place and the scene captured again without a step, so each capture has
  // to read the intensity afresh.
  auto* sun = eng_.world().Find("Sun")->GetComponent<engine::Light>();
  // Above the largest value a channel can have, so the first comparison passes and the later ones
  // demand a strictly darker board each time.
  int last = 256;
  for (float intensity : {1.0f, 0.5f, 0.0f}) {
    sun->intensity = intensity;
    screen_.Capture();
    const Rgb lit = screen_.At(kSize / 2, kSize / 2);
    EXPECT_LT(lit.g, last) << "at intensity " << intensity;
    // At intensity 0 the sun adds nothing, so what remains there is the ambient part alone.
    EXPECT_GT(lit.g, 60) << "ambient light keeps an unlit face visible";
    last = lit.g;
  }
}

TEST_F(RendererTest, AnOutlineRingsItsObjectEvenBehindAnother) {
  // One sample a pixel: the ring's pixels exactly (multisampling softens its outer edge).
  screen_.renderer().SetQuality(gl::Quality::Low);
  Draw(R"(
    {"name": "Cup", "scale": [0.8, 0.8, 0.8], "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "Cube", "materials": ["Paint"], "color": [0, 0, 1, 1]}},
      {"type": "Outline", "fields": {"width": 0.7, "color": [1, 1, 0, 1], "mode": 0}}]},
    {"name": "Cover", "position": [-0.6, 0, -2], "scale": [0.8, 2, 0.1], "components": [
      {"type": "MeshRenderer", "fields": {"mesh": "Cube", "materials": ["Paint"], "color": [1, 0, 0, 1]}}]})");
  // The cube spans pixels 19.2 to 44.8; the outline is a pixel and a half wide around it.
  const int c = kSize / 2, edge = 12;
  // The cover reaches from pixel 0 to 25.6 and lies nearer to the camera, so it hides the cube's
  // left edge but not its middle at 32.
  EXPECT_TRUE(Near(screen_.At(c, c), {0, 0, 255}, 2));
  // Pixel 45 lies wholly between the cube's side at 44.8 and the outline's end at about 46.3. On
  // the left, pixel 18 sits the same way between 17.7 and 19.2.
  EXPECT_TRUE(Near(screen_.At(c + edge + 1, c), {255, 255, 0}, 2)) << "just outside the cube";
  EXPECT_TRUE(Near(screen_.At(c + edge + 8, c), {0, 0, 0}, 0)) << "well outside it";
  // On the cover, where the cube's left edge is behind it: the outline shows through.
  EXPECT_TRUE(Near(screen_.At(c - edge - 2, c), {255, 255, 0}, 2));
}

TEST_F(RendererTest, LinesSpritesAndParticlesFaceTheCamera) {
  // Seen from the side a camera-facing quad would vanish: look along +x.
  eng_.Load(R"({"objects": [
    {"name": "Camera", "tag": "MainCamera", "position": [-10, 0, 0], "rotation": [0, 90, 0], "components": [
      {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1, "backgroundColor": [0, 0, 0, 1]}}]},
    {"name": "Line", "components": [{"type": "LineRenderer", "fields": {"positions": [[0, 0.5, -2], [0, 0.5, 2]],
      "width": 0.2, "color": [1, 0, 0, 1], "materials": ["Paint"]}}]},
    {"name": "Sprite", "position": [0, -0.5, 0], "rotation": [0, 0, 0], "components": [
      {"type": "SpriteRenderer", "fields": {"sprite": "Sprites/Dot", "color": [0, 1, 0, 1]}}]},
    {"name": "Spark", "position": [0, -0.5, 0.6], "components": [{"type": "ParticleSystem", "fields": {
      "startSpeed": 0, "startSize": 0.3, "startLifetime": 10, "emissionRate": 0, "startColor": [0, 0, 1, 1],
      "bursts": [{"time": 0, "count": 1}], "shapeRadius": 0, "materials": ["Paint"]}}]}]})");
  // This scene brings its own camera, so it is loaded without Scene() and Draw(). The particle
  // comes from a burst while the engine steps; with no speed and no spread it stays at its place,
  // and its 10 seconds outlast the two steps.
  eng_.Step(2);
  screen_.Capture();
  // The camera's right is world -z here: z = 0.6 is 19 pixels left of the middle.
  EXPECT_TRUE(Near(screen_.At(32, 48), {255, 0, 0}, 2)) << "the line, a strip 6 pixels wide";
  // The line's middle is at pixel 48 and its width of 0.2 is 6.4 pixels, so it ends at 44.8, above
  // this probe.
  EXPECT_TRUE(Near(screen_.At(32, 42), {0, 0, 0}, 0)) << "and no wider";
  // Centred on pixel 16 and 12.8 pixels high, the sprite ends at 22.4 and cannot touch the line.
  EXPECT_TRUE(Near(screen_.At(32, 16), {0, 255, 0}, 2)) << "the sprite, 0.4 units square";
  // 32 - 0.6 * 32 is 12.8, hence pixel 13. The wide tolerance allows for a spot that fades from
  // its centre.
  EXPECT_TRUE(Near(screen_.At(13, 16), {0, 0, 255}, 40)) << "the particle's soft spot, at its centre";
  EXPECT_TRUE(Near(screen_.At(13, 24), {0, 0, 0}, 2)) << "round, not a square: its corner is empty";
  // The line, the sprite and the particle system; the camera does not count as a drawn object.
  EXPECT_EQ(screen_.renderer().stats().objects, 3);
}

TEST_F(RendererTest, CanvasImagesFillsGroupsAndButtonLooks) {
  struct Case {
    const char* what;
    std::string element;  // one UI element (and its parents) on a full-screen canvas
    int x, y;             // probe, pixels from the bottom left
    Rgb expected;
  };
  // Builds an element with an image, stretched over its whole parent. `extra` goes straight behind
  // the image in the component list, so it has to begin with a comma.
  auto element = [](const std::string& fields, const std::string& extra = "") {
    return R"({"name": "E", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0],
      "anchorMax": [1, 1], "size": [0, 0]}}, {"type": "Image", "fields": )" + fields + "}" + extra + "]}";
  };
  // A quarter turn clockwise from the top sweeps exactly the top right quadrant. The probes at 16
  // and 48 are the middles of the quadrants, well away from the fill's edges.
  const std::string quarter = element(R"({"color": [1, 1, 1, 1], "fillMethod": 3, "fillOrigin": 2,
    "fillClockwise": true, "fillAmount": 0.25})");
  // The expected colours are what is left over a black background: white at half alpha, for
  // example, is 255 * 0.5, rounded to 128.
  const Case cases[] = {
      {"an image in its colour", element(R"({"color": [0, 1, 0, 1]})"), 32, 32, {0, 255, 0}},
      {"a radial fill from the top, clockwise, a quarter: the top right", quarter, 48, 48, {255, 255, 255}},
      {"... and not the top left", quarter, 16, 48, {0, 0, 0}},
      {"... nor the bottom right", quarter, 48, 16, {0, 0, 0}},
      {"a canvas group at half alpha",
       R"({"name": "G", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1],
         "size": [0, 0]}}, {"type": "CanvasGroup", "fields": {"alpha": 0.5}}], "children": [)" +
           element(R"({"color": [1, 1, 1, 1]})") + "]}",
       32, 32, {128, 128, 128}},
      {"a button that cannot be pressed is dimmed",
       element(R"({"color": [1, 1, 1, 1]})", R"(, {"type": "Button", "fields": {"interactable": false}})"), 32, 32,
       {99, 99, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine and screen for each case, in place of the fixture's own, so no element or
    // renderer state carries over to the next one.
    knk_test::TestEngine eng(knk_test::FixtureContent("picture"));
    Offscreen screen(eng.engine(), kSize, kSize);
    ASSERT_TRUE(screen.ready()) << screen.error();
    // The canvas is added here, so a case describes only what hangs below it.
    eng.Load(Scene(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" + c.element + "]}"));
    eng.Step();
    screen.Capture();
    EXPECT_TRUE(Near(screen.At(c.x, c.y), c.expected, 3));
  }
}

TEST_F(RendererTest, AHeldPointerShowsAButtonPressed) {
  Draw(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Play", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
    {"type": "Image", "fields": {"color": [1, 1, 1, 1]}}, {"type": "Button"}]}]})");
  // The button at rest shows its image's plain white, which makes the darker value below the work
  // of the press.
  EXPECT_TRUE(Near(screen_.At(32, 32), {255, 255, 255}, 0));
  engine::InputEvent touch;
  touch.kind = engine::InputEvent::Kind::Touch;
  touch.position = {32, 32};
  // Queued input takes effect in the Step that follows, so the capture comes after it. No end of
  // the touch is queued, and the pointer is therefore still down when the picture is taken.
  eng_.engine().input().Queue(touch);
  eng_.Step();
  screen_.Capture();
  EXPECT_TRUE(Near(screen_.At(32, 32), {199, 199, 199}, 2));
}

TEST_F(RendererTest, TextIsDrawnAndRenderedOnlyWhenItChanges) {
  Draw(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Label", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
    {"type": "Text", "fields": {"text": "88", "fontSize": 900, "alignment": 4, "color": [1, 0, 0, 1]}}]}]})");
  // The count is for one capture, not a running total: 1 for the first picture, 0 when the same
  // text is drawn again and 1 after the text has changed.
  EXPECT_EQ(screen_.renderer().stats().textsRendered, 1);
  int red = 0;
  // Counts pixels that are strongly red with little green. Faint edge pixels fall below 200 and
  // are left out.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) red += screen_.At(x, y).r > 200 && screen_.At(x, y).g < 50;
  EXPECT_GT(red, 100) << "the glyphs are drawn in the text's colour";
  // The upper bound, 4096 - 100 = 3996 pixels, would catch a solid red rectangle drawn in place of
  // glyphs.
  EXPECT_LT(red, kSize * kSize - 100) << "and only where the glyphs are";

  screen_.Capture();
  EXPECT_EQ(screen_.renderer().stats().textsRendered, 0);
  // The new text has as many characters as the old one, so a check of the length alone would not
  // notice the change.
  eng_.world().Find("Canvas/Label")->GetComponent<engine::Text>()->SetText("12");
  screen_.Capture();
  EXPECT_EQ(screen_.renderer().stats().textsRendered, 1);
}

}  // namespace
