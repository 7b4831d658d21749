// A SafeArea lays its element out in the part of its parent that the
// screen's notch and home bar leave free.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

using engine::Rect;

// Checks screen rectangles from a table of screen sizes, insets and RectTransform fields. Each row
// gets its own engine, whose platform values are set before a small canvas scene is loaded from
// JSON built around the row's fields. The element's rectangle is then read back and compared in
// pixels. With anchors at both corners, the zero size here adds nothing to the anchored area, so
// the element fills it.
constexpr const char* kStretched = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})";
// Pivot and anchors share the top right corner, so the offset is the margin: under a 100 pixel
// notch at 1080x1920, x is 1080 - 40 - 140 = 900 and y is 1920 - 100 - 40 - 140 = 1640.
constexpr const char* kTopRight =
    R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "anchoredPosition": [-40, -40], "size": [140, 140]})";

TEST(SafeArea, PlacesItsElementInTheSafePartOfItsParent) {
  struct Case {
    const char* name;
    int width, height;
    engine::ScreenInsets insets;  // top, bottom, left, right
    const char* element;          // the element's RectTransform fields
    const char* parent;           // its parent's, below the canvas
    bool enabled;
    // y runs up from the bottom edge, so a bottom inset of 60 gives y = 60. At 1080x2400 a canvas
    // unit is sqrt(2400 / 1920), about 1.118 pixels, which turns 140 units into 156.525, while
    // insets stay in pixels.
    Rect expected;  // screen pixels
  } cases[] = {
      {"no insets: the whole screen", 1080, 1920, {}, kStretched, kStretched, true, {0, 0, 1080, 1920}},
      {"a notch and a home bar", 1080, 1920, {100, 60, 0, 0}, kStretched, kStretched, true, {0, 60, 1080, 1760}},
      {"rounded sides", 1080, 1920, {0, 0, 40, 30}, kStretched, kStretched, true, {40, 0, 1010, 1920}},
      {"a corner button keeps its margin below the notch",
       1080,
       1920,
       {100, 60, 0, 0},
       kTopRight,
       kStretched,
       true,
       {900, 1640, 140, 140}},
      {"a centred element centres in the safe part",
       1080,
       1920,
       {100, 60, 0, 0},
       R"({"size": [200, 200]})",
       kStretched,
       true,
       {440, 840, 200, 200}},
      {"a tall phone, in its canvas units",
       1080,
       2400,
       {100, 60, 0, 0},
       kStretched,
       kStretched,
       true,
       {0, 60, 1080, 2240}},
      {"a tall phone's corner button",
       1080,
       2400,
       {100, 60, 0, 0},
       kTopRight,
       kStretched,
       true,
       {878.754f, 2098.754f, 156.525f, 156.525f}},
      {"a parent clear of the insets is left as it is",
       1080,
       1920,
       {100, 60, 0, 0},
       kStretched,
       R"({"size": [400, 400]})",
       true,
       {340, 760, 400, 400}},
      {"insets beyond the screen leave nothing",
       1080,
       1920,
       {2000, 0, 0, 0},
       kStretched,
       kStretched,
       true,
       {0, 0, 1080, 0}},
      {"switched off", 1080, 1920, {100, 60, 0, 0}, kStretched, kStretched, false, {0, 0, 1080, 1920}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(ui_test::UiContent());
    eng.engine().platform().screenWidth = c.width;
    eng.engine().platform().screenHeight = c.height;
    eng.engine().platform().safeAreaInsets = c.insets;
    // The switch sits on the SafeArea component itself, so the disabled row keeps the same objects
    // and gets the plain layout.
    eng.Load(std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Parent", "components": [{"type": "RectTransform", "fields": )") +
             c.parent + R"(}], "children": [
        {"name": "Element", "components": [{"type": "Image"}, {"type": "SafeArea", "enabled": )" +
             (c.enabled ? "true" : "false") + R"(}, {"type": "RectTransform", "fields": )" + c.element + "}]}]}]}]}");
    // No frame is stepped after loading, so the rectangle must already be right here. Find throws
    // if the path has no active object.
    const Rect r =
        ui_test::Find(eng.world(), "Canvas/Parent/Element").GetComponent<engine::RectTransform>()->screenRect();
    // The tolerance covers expected values rounded to three decimals.
    EXPECT_NEAR(r.x, c.expected.x, 0.01f);
    EXPECT_NEAR(r.y, c.expected.y, 0.01f);
    EXPECT_NEAR(r.width, c.expected.width, 0.01f);
    EXPECT_NEAR(r.height, c.expected.height, 0.01f);
  }
}

}  // namespace
