// How the renderer's qualities look on small scenes drawn offscreen: shadows
// and smoothed edges at high and not at low, the 3D scene at its own
// resolution under a full-resolution UI, and frames that would show the same
// picture skipped.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/graphic.h"
#include "tests/support/offscreen.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Near;
using knk_test::Offscreen;
using knk_test::Rgb;

constexpr int kSize = 64;  // the camera shows 2 x 2 world units: 32 px a unit

const std::string kCamera = R"({"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
  "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 1,
    "backgroundColor": [0, 0, 0, 1], "clearFlags": 2}}]})";

std::string Scene(const std::string& objects) { return R"({"objects": [)" + kCamera + "," + objects + "]}"; }

// A lit board across the view and a small box in front of it, the sun
// shining past the box from the left onto the board.
const std::string kBoxBeforeABoard = R"(
  {"name": "Sun", "rotation": [0, 20, 0], "components": [{"type": "Light", "fields": {"type": 1, "intensity": 1}}]},
  {"name": "Board", "position": [0, 0, 1], "scale": [4, 4, 0.1], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}]},
  {"name": "Box", "position": [0, 0, -1], "scale": [0.5, 0.5, 0.5], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}]})";

// A white square turned 30 degrees, drawn flat on black.
const std::string kTurnedSquare = R"(
  {"name": "Square", "rotation": [0, 0, 30], "components": [{"type": "MeshRenderer",
    "fields": {"mesh": "Quad", "materials": ["Paint"], "color": [1, 1, 1, 1]}}]})";

int Brightness(Rgb c) { return c.r + c.g + c.b; }

// Pixels neither black nor white: the grey steps of smoothed edges.
int GreyPixels(const Offscreen& screen) {
  int n = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int b = Brightness(screen.At(x, y));
      if (b > 30 && b < 735) ++n;
    }
  return n;
}

class RenderLook : public testing::Test {
 protected:
  RenderLook() : eng_(knk_test::FixtureContent("picture")), screen_(eng_.engine(), kSize, kSize) {}
  void SetUp() override { ASSERT_TRUE(screen_.ready()) << screen_.error(); }
  void Load(const std::string& objects) {
    eng_.Load(Scene(objects));
    eng_.Step();
  }
  void Capture(gl::Quality quality) {
    screen_.renderer().SetQuality(quality);
    screen_.Capture();
  }
  knk_test::TestEngine eng_;
  Offscreen screen_;
};

TEST_F(RenderLook, TheBoxCastsAShadowOnTheBoardAtHighQualityOnly) {
  Load(kBoxBeforeABoard);
  // The box covers pixels 24 to 40; its shadow falls about 23 pixels to its right.
  const int inShadow = 55, open = 8, row = kSize / 2;
  Capture(gl::Quality::Low);
  const Rgb lowShadow = screen_.At(inShadow, row), lowOpen = screen_.At(open, row);
  EXPECT_TRUE(Near(lowShadow, lowOpen, 2)) << "no shadows at low quality";
  Capture(gl::Quality::High);
  const Rgb highShadow = screen_.At(inShadow, row), highOpen = screen_.At(open, row);
  EXPECT_TRUE(Near(highOpen, lowOpen, 2)) << "open board lit the same at both qualities";
  EXPECT_LT(Brightness(highShadow), Brightness(highOpen) - 90) << "the shadow darkens the board";
  EXPECT_GT(highShadow.g, 40) << "sky and ground light keep the shadow from going black";
  // The shadow's edge is soft: between the box's right side and the shadow, a step of greys.
  int steps = 0;
  for (int x = 42; x < inShadow; ++x) {
    const int b = Brightness(screen_.At(x, row));
    if (b < Brightness(highOpen) - 10 && b > Brightness(highShadow) + 10) ++steps;
  }
  EXPECT_GE(steps, 1) << "a hard shadow edge";
}

TEST_F(RenderLook, HighQualitySmoothsEdgesWithOrWithoutMultisampling) {
  Load(kTurnedSquare);
  Capture(gl::Quality::Low);
  EXPECT_EQ(GreyPixels(screen_), 0) << "low quality draws hard edges";
  // The renderer's own choice first: samples on a GPU, the filter on a
  // software rasterizer, where samples cost more than the rest of the frame.
  // Drawn smaller and without samples, the scene is smoothed by its scaling up alone.
  struct Case {
    const char* what;
    std::optional<bool> multisampling;
    float scale = 1;
  } cases[] = {{"the renderer's own choice", std::nullopt},
               {"multisampled", true},
               {"the post filter", false},
               {"scaled up", false, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gl::Renderer& r = screen_.renderer();
    if (c.multisampling) r.SetMultisampling(*c.multisampling);
    r.SetResolutionScale(c.scale);
    Capture(gl::Quality::High);
    EXPECT_EQ(r.stats().samples > 0, c.multisampling.value_or(!r.softwareRasterizer()) && r.multisamplingAvailable());
    EXPECT_GT(GreyPixels(screen_), 40) << "the square's edges stay jagged";
    EXPECT_TRUE(Near(screen_.At(32, 32), {255, 255, 255}, 0)) << "inside the square: untouched";
    EXPECT_TRUE(Near(screen_.At(2, 2), {0, 0, 0}, 0)) << "away from it: untouched";
  }
}

TEST_F(RenderLook, TheSceneDrawnSmallerLeavesTheUiSharp) {
  // The square, and a green UI bar over the left half of the screen's lower quarter.
  Load(kTurnedSquare + R"(, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 0.25],
      "size": [0, 0]}}, {"type": "Image", "fields": {"color": [0, 1, 0, 1]}}]}]})");
  screen_.renderer().SetResolutionScale(0.5f);
  Capture(gl::Quality::Low);
  EXPECT_EQ(screen_.renderer().stats().sceneWidth, kSize / 2);
  EXPECT_EQ(screen_.renderer().stats().sceneHeight, kSize / 2);
  EXPECT_GT(GreyPixels(screen_), 20) << "the scene is scaled up, filtered";
  EXPECT_TRUE(Near(screen_.At(31, 8), {0, 255, 0}, 0)) << "the bar's last pixel";
  EXPECT_TRUE(Near(screen_.At(32, 8), {0, 0, 0}, 0)) << "and the next one: a sharp edge";
  EXPECT_TRUE(Near(screen_.At(32, 32), {255, 255, 255}, 0)) << "the square's middle";
}

TEST_F(RenderLook, AFrameThatWouldShowTheSamePictureIsNotDrawn) {
  Load(kTurnedSquare + R"(, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Label", "components": [{"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.3],
      "size": [0, 0]}}, {"type": "Text", "fields": {"text": "1", "fontSize": 20}}]}]})");
  gl::Renderer& r = screen_.renderer();
  r.SetSkipUnchanged(true);
  auto unchangedAfter = [&](auto change) {
    change();
    r.Render();
    return r.lastFrameUnchanged();
  };
  EXPECT_FALSE(unchangedAfter([] {})) << "the first frame";
  EXPECT_TRUE(unchangedAfter([] {})) << "nothing changed";
  engine::GameObject* square = eng_.world().Find("Square");
  EXPECT_FALSE(unchangedAfter([&] { square->transform().SetLocalPosition({0.1f, 0, 0}); })) << "the square moved";
  EXPECT_TRUE(unchangedAfter([] {}));
  auto* label = eng_.world().Find("Canvas/Label")->GetComponent<engine::Text>();
  EXPECT_FALSE(unchangedAfter([&] { label->text = "2"; })) << "the text changed";
  EXPECT_FALSE(unchangedAfter([&] { r.SetQuality(gl::Quality::Low); })) << "the quality changed";
  EXPECT_FALSE(unchangedAfter([&] { r.Invalidate(); })) << "asked to draw";
  EXPECT_TRUE(unchangedAfter([] {}));
}

}  // namespace
