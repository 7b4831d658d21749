// Where elements land on the screen, what canvas groups do to alpha, image
// fills, and the input field.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

using engine::Rect;

// Each test gets its own engine from this fixture and loads its own scene; tests that loop over
// cases unload the scene between them.
class UiCanvas : public ::testing::Test {
 protected:
  UiCanvas() : eng_(ui_test::UiContent()) {}
  engine::World& world() { return eng_.world(); }
  engine::Engine& engine() { return eng_.engine(); }

  // Must stay ahead of eng_, so that it is set up before the engine and torn down after it.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

// The panel is 400 x 200 with its centre 100 px right of and 50 px above the
// screen's (1080 x 1920): it spans x 440..840, y 910..1110.
TEST_F(UiCanvas, RectTransformsPlaceElementsInTheirParent) {
  // The panel's centre is (640, 1010). With stretched anchors, size is added to the span between
  // them: 400 - 20 by 200 - 20 gives 380 x 180. In the half-size panel the offset of 50 shrinks to
  // 25 and the child to 50 x 50, so its centre is x 665 and its left edge 640.
  struct Case {
    const char* name;
    const char* child;  // the child's RectTransform fields
    float childScale, panelScale;
    Rect expected;
  } cases[] = {
      {"centred, default size", "{}", 1, 1, {590, 960, 100, 100}},
      {"bottom left corner", R"({"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "anchoredPosition": [10, 20], "size": [50, 40]})",
       1, 1, {450, 930, 50, 40}},
      {"top right corner", R"({"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [100, 50]})", 1, 1,
       {740, 1060, 100, 50}},
      {"stretched with a margin", R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-20, -20]})", 1, 1,
       {450, 920, 380, 180}},
      {"stretched across the top", R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 30]})",
       1, 1, {440, 1080, 400, 30}},
      {"scaled about its centre", "{}", 2, 1, {540, 910, 200, 200}},
      {"scaled about its corner pivot", R"({"pivot": [0, 0]})", 2, 1, {640, 1010, 200, 200}},
      {"in a scaled panel", R"({"anchoredPosition": [50, 0]})", 1, 0.5f, {640, 985, 50, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().UnloadScene();
    // The Canvas has a RectTransform of its own, sized 10 x 10, which must have no effect: the
    // expected rects hold only if the canvas covers the whole screen.
    eng_.Load(std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "RectTransform", "fields": {"size": [10, 10]}}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "fields": {"anchoredPosition": [100, 50], "size": [400, 200]}}],
       "children": [{"name": "Child", "components": [{"type": "Image"}, {"type": "RectTransform", "fields": )") +
              c.child + "}]}]}]}]}");
    ui_test::Find(world(), "Canvas/Panel").transform().SetLocalScale({c.panelScale, c.panelScale, 1});
    engine::GameObject& child = ui_test::Find(world(), "Canvas/Panel/Child");
    child.transform().SetLocalScale({c.childScale, c.childScale, 1});
    // No frame is stepped after the scales are set, so screenRect() has to work from the current
    // transforms and not from a layout made earlier.
    const Rect r = child.GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
    // What is hit is where it is drawn.
    const engine::Vec2 inside = r.center();
    // Only the child has a graphic, so it is the only thing the raycast can hit. The second point
    // is 1 px beyond the far corner on both axes.
    EXPECT_EQ(engine().ui().Raycast(inside), &child) << "at its centre";
    EXPECT_NE(engine().ui().Raycast({r.x + r.width + 1, r.y + r.height + 1}), &child) << "past its corner";
  }
}

// Canvases are laid out for 1080 x 1920 and scaled to the screen at hand, so
// a window of any size shows the same layout, and is hit where it is drawn.
TEST_F(UiCanvas, TheLayoutScalesToTheScreen) {
  // The scale is the geometric mean of the two ratios to 1080 x 1920. For 2160 x 1920 that is
  // sqrt(2 * 1), about 1.4142: the button is 560 * 1.4142 = 791.96 wide and its left edge is 1080
  // - 395.98 = 684.02. At 540 x 960 everything is halved.
  struct Case {
    int width, height;
    Rect play;  // the 560 x 180 button, 300 units under the centre
  } cases[] = {
      {1080, 1920, {260, 570, 560, 180}},
      {540, 960, {130, 285, 280, 90}},
      {2160, 1920, {684.0202f, 408.4567f, 791.9596f, 254.5584f}},  // twice as wide: scaled by sqrt(2)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The screen size is set before the scene is loaded, and the previous case's scene is dropped,
    // so nothing laid out for another size remains.
    engine().platform().screenWidth = c.width;
    engine().platform().screenHeight = c.height;
    world().UnloadScene();
    eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Play", "components": [{"type": "Image"}, {"type": "RectTransform", "fields": {
        "anchoredPosition": [0, -300], "size": [560, 180]}}]}]}]})");
    engine::GameObject& play = ui_test::Find(world(), "Canvas/Play");
    const Rect r = play.GetComponent<engine::RectTransform>()->screenRect();
    EXPECT_NEAR(r.x, c.play.x, 1e-3);
    EXPECT_NEAR(r.y, c.play.y, 1e-3);
    EXPECT_NEAR(r.width, c.play.width, 1e-3);
    EXPECT_NEAR(r.height, c.play.height, 1e-3);
    EXPECT_EQ(engine().ui().Raycast(r.center()), &play);
    // A screen point placed on a bottom-left anchored element lands on that point.
    const engine::Vec2 canvas = engine::ScreenToCanvas(r.center());
    // The x scale is used for both axes below, which holds only because the layout is scaled
    // uniformly, even on a screen with other proportions.
    const float k = engine::ScreenFrame().scale.x;
    EXPECT_NEAR(canvas.x * k, r.center().x, 1e-3);
    EXPECT_NEAR(canvas.y * k, r.center().y, 1e-3);
  }
}

// A row: the active children side by side, centred, an inactive one left
// out, a clone added at run time placed at the end of its frame.
TEST_F(UiCanvas, AHorizontalLayoutGroupLinesItsActiveChildrenUpCentred) {
  // B is 50 wide but scaled by 2 in x, so it takes up 100 in the row. Off would add 500 if
  // inactive children were counted.
  eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Row", "components": [{"type": "RectTransform", "fields": {"size": [900, 100]}},
                                     {"type": "HorizontalLayoutGroup", "fields": {"spacing": 10}}],
       "children": [
         {"name": "A", "components": [{"type": "RectTransform", "fields": {"size": [100, 100]}}]},
         {"name": "Off", "active": false, "components": [{"type": "RectTransform", "fields": {"size": [500, 100]}}]},
         {"name": "B", "scale": [2, 1, 1], "components": [{"type": "RectTransform", "fields": {"size": [50, 100]}}]}]}]}]})");
  // The group places its children during a frame, so their positions are read only after a step.
  eng_.Step();
  auto x = [&](const char* path) { return world().Find(path)->GetComponent<engine::RectTransform>()->anchoredPosition.x; };
  // The row is 210 wide and centred, so it starts at -105, and A's centre lies 50 further, at -55.
  EXPECT_FLOAT_EQ(x("Canvas/Row/A"), -55);  // 100 + 10 + 100 wide in all
  EXPECT_FLOAT_EQ(x("Canvas/Row/B"), 55);
  engine::GameObject& a = *world().Find("Canvas/Row/A");
  engine::Instantiate(a, a.transform().parent());
  eng_.Step();
  // With the clone the row is 3 * 100 + 2 * 10 = 320 wide and starts at -160. A's centre moves to
  // -110 and B's to 0, which leaves the clone the last place, at 110.
  EXPECT_FLOAT_EQ(x("Canvas/Row/A"), -110);
  EXPECT_FLOAT_EQ(x("Canvas/Row/B"), 0);
}

TEST_F(UiCanvas, GroupAlphaMultipliesDownTheTree) {
  using engine::CanvasGroup;
  // The drawn alpha is the colour's alpha times that of each enabled group above it: 0.5 * 0.5 *
  // 0.5 = 0.125. Taking the outer group out, or raising it to 1, leaves 0.5 * 0.5 = 0.25.
  struct Case {
    const char* name;
    std::function<void(engine::World&)> change;
    float icon;  // the icon's alpha as drawn
  } cases[] = {
      {"three halves", [](engine::World&) {}, 0.125f},
      {"the inner group ignores the outer",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Outer/Inner").GetComponent<CanvasGroup>()->ignoreParentGroups = true; },
       0.25f},
      {"the outer group disabled",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Outer").GetComponent<CanvasGroup>()->SetEnabled(false); }, 0.25f},
      {"the outer group faded out",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Outer").GetComponent<CanvasGroup>()->alpha = 0; }, 0},
      {"an alpha past 1 counts as 1",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Outer").GetComponent<CanvasGroup>()->alpha = 3; }, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().UnloadScene();
    eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Outer", "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}], "children": [
        {"name": "Inner", "components": [{"type": "CanvasGroup", "fields": {"alpha": 0.5}}], "children": [
          {"name": "Icon", "components": [{"type": "Image", "fields": {"color": [1, 1, 1, 0.5]}}]}]}]}]}]})");
    // Applied after loading and read without a step in between, so the alpha must be worked out
    // from the groups as they are now.
    c.change(world());
    EXPECT_FLOAT_EQ(ui_test::Find(world(), "Canvas/Outer/Inner/Icon").GetComponent<engine::Image>()->EffectiveAlpha(), c.icon);
  }
}

TEST_F(UiCanvas, FillAmountStaysWithinZeroAndOne) {
  // Two of the amounts are out of range in the scene data itself: values that come from a file are
  // held to 0..1 just like those set from code.
  eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Over", "components": [{"type": "Image", "fields": {"fillMethod": 3, "fillAmount": 1.5}}]},
    {"name": "Under", "components": [{"type": "Image", "fields": {"fillMethod": 3, "fillAmount": -0.25}}]},
    {"name": "Some", "components": [{"type": "Image", "fields": {"fillMethod": 3, "fillAmount": 0.4}}]}]}]})");
  auto image = [&](const char* name) {
    // The joined string is a temporary that lives until the end of the full expression, so the
    // pointer from c_str() remains valid during the lookup.
    return ui_test::Find(world(), (std::string("Canvas/") + name).c_str()).GetComponent<engine::Image>();
  };
  EXPECT_FLOAT_EQ(image("Over")->fillAmount(), 1);
  EXPECT_FLOAT_EQ(image("Under")->fillAmount(), 0);
  EXPECT_FLOAT_EQ(image("Some")->fillAmount(), 0.4f);
  // The angle is the filled share of a full turn: 0.4 * 360 = 144 degrees.
  EXPECT_FLOAT_EQ(image("Some")->fillAngle(), 144);
  EXPECT_EQ(image("Some")->fillMethod, engine::FillMethod::Radial360);

  struct Case {
    // NaN gets a case of its own because it compares false with everything, so an ordinary clamp
    // by comparisons would let it through. Here it must end as 0.
    float set, got;
  } cases[] = {{0.75f, 0.75f}, {2, 1}, {-1, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    image("Some")->SetFillAmount(c.set);
    EXPECT_FLOAT_EQ(image("Some")->fillAmount(), c.got) << c.set;
  }
}

TEST_F(UiCanvas, InputFieldTypesUpToItsLimitAndReportsTheEdit) {
  // The onEndEdit binding has no "arg": the field hands over its text instead, which is how the
  // probe's label shows what was reported.
  eng_.Load(R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Name", "components": [{"type": "RectTransform", "fields": {"size": [400, 80]}}, {"type": "Image"},
        {"type": "InputField", "fields": {"placeholder": "Your name", "characterLimit": 5,
                                          "onEndEdit": [{"target": 9, "method": "SetLabel"}]}}]}]},
    {"id": 9, "name": "Player", "components": [{"type": "TestProbe"}]}]})");
  eng_.Step();
  engine::InputField* field = ui_test::Find(world(), "Canvas/Name").GetComponent<engine::InputField>();
  knk_test::Probe* player = ui_test::Find(world(), "Player").GetComponent<knk_test::Probe>();
  EXPECT_TRUE(field->showsPlaceholder());

  // Types one key as a press and a release in separate frames, so that each call counts as a new
  // key press. Shift goes down before the key and is held during its frame.
  auto type = [&](engine::KeyCode key, bool shift = false) {
    if (shift) ui_test::Key(engine(), engine::KeyCode::LeftShift, true);
    ui_test::Key(engine(), key, true);
    eng_.Step();
    ui_test::Key(engine(), key, false);
    if (shift) ui_test::Key(engine(), engine::KeyCode::LeftShift, false);
    eng_.Step();
  };
  using engine::KeyCode;
  type(KeyCode::K);
  EXPECT_EQ(field->text(), "") << "not focused: keys are the game's";

  // The field is 400 x 80 in the middle of the screen, so this click lands on it and gives it the
  // focus.
  ui_test::Pointer(engine(), {540, 960}, true);
  eng_.Step();
  ui_test::Pointer(engine(), {540, 960}, false);
  eng_.Step();
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(engine().ui().focusedField(), field);
  // Six keys for a limit of five: only K is typed with shift, and the final Z is dropped.
  for (KeyCode k : {KeyCode::K, KeyCode::A, KeyCode::T, KeyCode::E, KeyCode::Alpha2, KeyCode::Z}) type(k, k == KeyCode::K);
  EXPECT_EQ(field->text(), "Kate2") << "five characters at most";
  type(KeyCode::Backspace);
  EXPECT_EQ(field->text(), "Kate");
  // Typing and deleting do not call the binding. It runs when the edit ends, here with Return.
  EXPECT_EQ(player->label, "") << "no edit has ended yet";
  type(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(player->label, "Kate") << "onEndEdit hands the text to the binding";

  // A press elsewhere ends an edit too; a script press focuses the field.
  ASSERT_TRUE(engine().pressButton(field->gameObject()));
  ASSERT_TRUE(field->isFocused());
  // Focusing the field again kept "Kate", so there is room for one more character: the "l" is
  // added and "ynn" is cut off.
  field->Type("lynn");
  EXPECT_EQ(field->text(), "Katel");
  // The press alone ends the edit; it is not released in this test. The point is far outside the
  // field and has no other UI under it.
  ui_test::Pointer(engine(), {100, 100}, true);
  eng_.Step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(player->label, "Katel");
  // Ending the edit reports the text once, although losing the focus and the end of the edit
  // happen together.
  EXPECT_EQ(ui_test::Calls("Katel.SetLabel"), 1);

  // In UTF-8 the letters Ü and ï take two bytes each, so a limit of five bytes would stop after
  // "Ünï". The limit also applies to text set from code, without focus.
  field->SetText("Ünïcode");
  EXPECT_EQ(field->text(), "Ünïco") << "the limit counts characters, not bytes";
}

}  // namespace
