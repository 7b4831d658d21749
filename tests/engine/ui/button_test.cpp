// Buttons under pointer presses, touches, canvas groups and the input
// script's "press": what clicks, what does not, and what the bindings call.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

using engine::Vec2;
using knk_test::Probe;

// The screen is 1080 x 1920: "Play" is 200 x 100 in the middle of it.
constexpr Vec2 kOnPlay{540, 960};
// This point lies 10 px inside the right and top edges of Play, which spans x 440..640 and y
// 910..1010. It also stays inside the dipped rect of a held button, which at scale 0.92 reaches x
// 632 and y 1006.
constexpr Vec2 kOnPlayEdge{630, 1000};
// Outside Play but still inside Panel, which stretches over the whole canvas. Panel has no
// graphic, so a press here counts as off the UI.
constexpr Vec2 kOffPlay{900, 1500};

// Bindings refer to their targets by id, so Play can name object 9 before the loader has reached
// it. The CanvasGroup sits on Panel, not on Play, which lets the tests change a parent's group and
// watch the effect on the button below it.
constexpr const char* kMenu = R"({"objects": [
  {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": 2, "name": "Panel", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}},
      {"type": "CanvasGroup"}], "children": [
      {"id": 3, "name": "Play", "components": [
        {"type": "RectTransform", "fields": {"size": [200, 100]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [{"target": 9, "method": "Ping"}]}}]}
    ]}
  ]},
  {"id": 9, "name": "Target", "components": [{"type": "TestProbe"}]}
]})";

// GoogleTest builds a new fixture for each TEST_F, so tests share no engine or scene. The cases
// inside one test do share them, so the loops below must undo or clear what the previous case
// left.
class UiButton : public ::testing::Test {
 protected:
  UiButton() : eng_(ui_test::UiContent()) {}
  // Loads the menu, runs one frame, and then throws away whatever the probes recorded meanwhile,
  // so that Pings() starts from zero for the caller.
  void LoadMenu() {
    eng_.Load(kMenu);
    eng_.Step();
    knk_test::TakeCalls();
  }
  engine::World& world() { return eng_.world(); }
  engine::Engine& engine() { return eng_.engine(); }
  // Counting does not clear the record: asking twice gives the same number, and only TakeCalls()
  // starts the count again.
  int Pings() { return ui_test::Calls("Target.Ping"); }

  // A press in one frame and its release in the next.
  void Tap(Vec2 down, Vec2 up, bool touch = false) {
    if (touch) ui_test::Finger(engine(), 4, engine::TouchPhase::Began, down);
    else ui_test::Pointer(engine(), down, true);
    // The press needs a frame of its own. If the release were set before this step, the UI would
    // not see the pointer go down and up in separate frames.
    eng_.Step();
    if (touch) ui_test::Finger(engine(), 4, engine::TouchPhase::Ended, up);
    else ui_test::Pointer(engine(), up, false);
    eng_.Step();
  }

  // Declared before eng_, so it is constructed first and destroyed last: the probe scope is in
  // place for as long as the engine and its world exist. Keep this order.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

// A click needs both ends of the press on the button. Each case presses at one point and releases
// at another, by mouse or by finger, and counts the pings.
TEST_F(UiButton, ClicksOnceWhenPressedAndReleasedOverIt) {
  struct Case {
    const char* name;
    bool touch;
    // The last case uses x = 640, which is exactly 440 + 200. It expects no click, so the right
    // edge itself does not belong to the button.
    Vec2 down, up;
    int clicks;
  } cases[] = {
      {"pointer pressed and released over it", false, kOnPlay, kOnPlayEdge, 1},
      {"touch began and ended on it", true, kOnPlayEdge, kOnPlay, 1},
      {"pointer released off it", false, kOnPlay, kOffPlay, 0},
      {"pointer pressed off it, released over it", false, kOffPlay, kOnPlay, 0},
      {"touch ended off it", true, kOnPlay, kOffPlay, 0},
      {"just past its right edge", false, {640, 960}, {640, 960}, 0},
  };
  LoadMenu();
  // The scene is loaded once for all cases, so each one starts by dropping the calls of the case
  // before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TakeCalls();
    if (c.touch) ui_test::Finger(engine(), 4, engine::TouchPhase::Began, c.down);
    else ui_test::Pointer(engine(), c.down, true);
    eng_.Step();
    EXPECT_EQ(Pings(), 0) << "nothing happens before the release";
    if (c.touch) ui_test::Finger(engine(), 4, engine::TouchPhase::Ended, c.up);
    else ui_test::Pointer(engine(), c.up, false);
    // Three frames rather than one: a click that repeated after the release frame would show up as
    // a count above 1.
    eng_.Step(3);
    EXPECT_EQ(Pings(), c.clicks);
  }
}

// The same button, changed before it is pressed: by a pointer, by the input
// script's press (Engine::pressButton), and by Press() from code.
TEST_F(UiButton, RespectsActiveInteractableAndCanvasGroups) {
  using engine::Button;
  using engine::CanvasGroup;
  // The three flags are the expected outcome for each way of pressing. They differ only where the
  // button cannot be reached by a raycast (the group lets raycasts through, or the canvas is
  // disabled): pointer and script then fail, while Press() from code still clicks.
  struct Case {
    const char* name;
    std::function<void(engine::World&)> change;
    bool byPointer, byScript, byCode;
  } cases[] = {
      {"as loaded", [](engine::World&) {}, true, true, true},
      {"inactive", [](engine::World& w) { ui_test::Find(w, "Canvas/Panel/Play").SetActive(false); }, false, false, false},
      {"not interactable",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Panel/Play").GetComponent<Button>()->interactable = false; },
       false, false, false},
      {"button disabled",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Panel/Play").GetComponent<Button>()->SetEnabled(false); },
       false, false, false},
      {"its group not interactable",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Panel").GetComponent<CanvasGroup>()->interactable = false; },
       false, false, false},
      {"a nested group that ignores the parent's",
       [](engine::World& w) {
         // Panel's group blocks the button, but the group added to Play stops the lookup from
         // going further up. Play's own group is interactable by default, so all three ways click
         // again.
         ui_test::Find(w, "Canvas/Panel").GetComponent<CanvasGroup>()->interactable = false;
         ui_test::Find(w, "Canvas/Panel/Play").AddComponent<CanvasGroup>()->ignoreParentGroups = true;
       },
       true, true, true},
      {"its group lets raycasts through",
       [](engine::World& w) { ui_test::Find(w, "Canvas/Panel").GetComponent<CanvasGroup>()->blocksRaycasts = false; },
       false, false, true},
      {"its canvas disabled",
       [](engine::World& w) { ui_test::Find(w, "Canvas").GetComponent<engine::Canvas>()->SetEnabled(false); }, false,
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case undoes the previous change. Without the unload, the old Canvas
    // would still be there and the path lookups could find the altered button.
    world().UnloadScene();
    LoadMenu();
    engine::GameObject& play = ui_test::Find(world(), "Canvas/Panel/Play");
    c.change(world());

    Tap(kOnPlay, kOnPlay);
    EXPECT_EQ(Pings(), c.byPointer ? 1 : 0) << "by pointer";
    // Each way of pressing is counted from zero, so the expected number is 1 or 0 and not a
    // running total.
    knk_test::TakeCalls();

    // No frame is stepped between this call and the count: a script press clicks before it
    // returns, and its result says whether it did.
    EXPECT_EQ(engine().pressButton(play), c.byScript) << "by script";
    EXPECT_EQ(Pings(), c.byScript ? 1 : 0) << "by script";
    knk_test::TakeCalls();

    play.GetComponent<Button>()->Press();
    EXPECT_EQ(Pings(), c.byCode ? 1 : 0) << "by code";
    knk_test::TakeCalls();

    // The bindings themselves run whatever the button's state.
    play.GetComponent<Button>()->onClick.Invoke();
    // Invoke() goes straight to the bindings and skips the checks that Press() makes, so even the
    // inactive button's case expects one ping here.
    EXPECT_EQ(Pings(), 1) << "onClick.Invoke";
  }
}

// The press takes an object, found here by its path from the root. An object without a Button
// gives false; the search goes neither to its children nor to its parents.
TEST_F(UiButton, ScriptPressFindsTheButtonByPath) {
  LoadMenu();
  engine::GameObject* play = world().Find("Canvas/Panel/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_TRUE(engine().pressButton(*play));
  EXPECT_EQ(Pings(), 1) << "at once, between frames";
  EXPECT_FALSE(engine().pressButton(ui_test::Find(world(), "Target"))) << "no button there";
  EXPECT_FALSE(engine().pressButton(ui_test::Find(world(), "Canvas/Panel"))) << "a button's parent is no button";
  // Still 1 from the first press: the two refused presses ran no binding.
  EXPECT_EQ(Pings(), 1);
}

// Two buttons on the same spot: the one drawn on top takes the press.
TEST_F(UiButton, TopmostElementUnderThePointerTakesThePress) {
  // Builds the JSON of one 200 x 100 element in the middle of its parent, so all elements of a
  // scene cover the same spot. A "label" has only a Text, a "panel" only an Image, and a "button"
  // an Image and a Button.
  auto element = [](int id, const char* name, const char* kind, const char* children = "") {
    std::string graphic = std::string(kind) == "label" ? R"({"type": "Text", "fields": {"text": "Play"}})"
                                                       : R"({"type": "Image"})";
    // A button's binding sends its own name to Target: clicking element(2, "A", "button") calls
    // SetLabel with "A". The quote that opens the argument ends the first raw string, and the one
    // that closes it begins the second.
    std::string button = std::string(kind) == "button"
                             ? std::string(R"(, {"type": "Button", "fields": {"onClick": [{"target": 99, "method": "SetLabel", "arg": ")") +
                                   name + R"("}]}})"
                             : "";
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name +
           R"(", "components": [{"type": "RectTransform", "fields": {"size": [200, 100]}}, )" + graphic + button +
           "], \"children\": [" + children + "]}";
  };
  // The id becomes part of the name, so canvases 1 and 3 are called Canvas1 and Canvas3 and can be
  // told apart in one scene.
  auto canvas = [](int id, int order, const std::string& children) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"Canvas" + std::to_string(id) +
           R"(", "components": [{"type": "Canvas", "fields": {"sortingOrder": )" + std::to_string(order) +
           "}}], \"children\": [" + children + "]}";
  };
  // Appends the object that every button's binding targets. Id 99 must stay clear of the ids given
  // to elements and canvases.
  auto scene = [](const std::string& roots) {
    return R"({"objects": [)" + roots + R"(, {"id": 99, "name": "Target", "components": [{"type": "TestProbe"}]}]})";
  };
  struct Case {
    const char* name;
    std::string scene;
    const char* winner;  // "" when no button clicks
  } cases[] = {
      {"the later sibling", scene(canvas(1, 0, element(2, "A", "button") + "," + element(3, "B", "button"))), "B"},
      {"a child over its parent", scene(canvas(1, 0, element(2, "A", "button", element(3, "B", "button").c_str()))), "B"},
      {"the higher sorting order",
       scene(canvas(1, 5, element(2, "A", "button")) + "," + canvas(3, 0, element(4, "B", "button"))), "A"},
      {"the later canvas of equal order",
       scene(canvas(1, 0, element(2, "A", "button")) + "," + canvas(3, 0, element(4, "B", "button"))), "B"},
      {"a panel over the button takes the press",
       scene(canvas(1, 0, element(2, "A", "button") + "," + element(3, "Cover", "panel"))), ""},
      {"a label over the button lets it through",
       scene(canvas(1, 0, element(2, "A", "button") + "," + element(3, "Caption", "label"))), "A"},
      {"the button's own label is the button",
       scene(canvas(1, 0, element(2, "A", "button", element(3, "Icon", "panel").c_str()))), "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().UnloadScene();
    knk_test::TakeCalls();
    // The scene text is put together by hand, so a load error is caught here and not mistaken for
    // a wrong winner. ASSERT leaves the whole test, so later cases do not run after a failure.
    ASSERT_EQ(eng_.Load(c.scene).errors, 0);
    eng_.Step();
    Tap(kOnPlay, kOnPlay);
    // Looked up again in each case, because unloading the scene destroyed the previous Target and
    // its probe.
    Probe* target = ui_test::Find(world(), "Target").GetComponent<Probe>();
    EXPECT_EQ(target->label, c.winner);
    // The probe records a call under its label once it has one, and SetLabel sets the label first,
    // so a click on A is recorded as "A.SetLabel".
    EXPECT_EQ(ui_test::Calls(std::string(c.winner) + ".SetLabel"), *c.winner ? 1 : 0) << "one click, on one button";
    EXPECT_TRUE(engine().ui().IsPointerOverUi()) << "the press landed on UI either way";
  }
}

// One press runs eight bindings that differ in target, method and argument type, then a listener
// added from code. The checks cover the values that arrived, the one method that does not exist,
// and the order of the calls.
TEST_F(UiButton, BindingsPassTheirArgumentsToNamedActions) {
  // A target id may name an object (9 and 11) or a single component (10, the probe on Target).
  // Arguments are converted to the method's type: 2 goes to a float action and 3.0 to an int
  // action.
  eng_.Load(R"({"objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": 3, "name": "Play", "components": [
        {"type": "Button", "fields": {"onClick": [
          {"target": 9, "method": "SetNumber", "arg": 4},
          {"target": 9, "method": "SetRatio", "arg": 0.25},
          {"target": 9, "method": "SetLabel", "arg": "hello"},
          {"target": 10, "method": "SetFlag", "arg": true},
          {"target": 11, "method": "SetRatio", "arg": 2},
          {"target": 11, "method": "SetNumber", "arg": 3.0},
          {"target": 11, "method": "Launch"},
          {"target": 9, "method": "Ping"}]}}]}
    ]},
    {"id": 9, "name": "Target", "components": [{"type": "Image"}, {"type": "TestProbe", "id": 10}]},
    {"id": 11, "name": "Other", "components": [{"type": "TestProbe"}]}
  ]})");
  eng_.Step();
  knk_test::TakeCalls();
  engine::Button* play = ui_test::Find(world(), "Canvas/Play").GetComponent<engine::Button>();
  play->onClick.AddListener([] { knk_test::Note("listener"); });

  ASSERT_TRUE(engine().pressButton(play->gameObject()));

  Probe* target = ui_test::Find(world(), "Target").GetComponent<Probe>();
  Probe* other = ui_test::Find(world(), "Other").GetComponent<Probe>();
  EXPECT_EQ(target->number, 4);
  EXPECT_FLOAT_EQ(target->ratio, 0.25f);
  EXPECT_TRUE(target->flag) << "bound by component id";
  EXPECT_FLOAT_EQ(other->ratio, 2.0f) << "an int given to a float action";
  EXPECT_EQ(other->number, 3) << "a whole float given to an int action";
  // The unknown method is logged once and skipped. It does not stop the list: the Ping wired after
  // it still runs.
  EXPECT_EQ(eng_.log().Count("Trying to Invoke method: TestProbe.Launch couldn't be called."), 1u);
  // In the order wired, the code's listeners after the designer's bindings;
  // the object's first component (an Image) has no SetLabel, the probe does.
  EXPECT_EQ(knk_test::TakeCalls(),
            (std::vector<std::string>{"Target.SetNumber", "Target.SetRatio", "hello.SetLabel", "hello.SetFlag",
                                      "Other.SetRatio", "Other.SetNumber", "hello.Ping", "listener"}));
}

// Instantiate must point a binding at the copy when its target was copied too, and leave it alone
// when the target lies outside the copied branch.
TEST_F(UiButton, ACloneCallsItsOwnCopies) {
  // Buy and Price are both under Row, so target 4 is cloned along with the button. Shop, id 9, is
  // outside Row and is shared by the original and the clone.
  eng_.Load(R"({"objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"id": 2, "name": "Row", "children": [
        {"id": 3, "name": "Buy", "components": [
          {"type": "Button", "fields": {"onClick": [{"target": 4, "method": "SetNumber", "arg": 1},
                                                    {"target": 9, "method": "SetNumber", "arg": 2}]}}]},
        {"id": 4, "name": "Price", "components": [{"type": "TestProbe"}]}]}
    ]},
    {"id": 9, "name": "Shop", "components": [{"type": "TestProbe"}]}
  ]})");
  eng_.Step();
  engine::GameObject& row = ui_test::Find(world(), "Canvas/Row");
  engine::Button* original = row.transform().Find("Buy")->gameObject().GetComponent<engine::Button>();
  // Added before the clone is made; otherwise the test could not show that listeners are left
  // behind.
  original->onClick.AddListener([] { knk_test::Note("original's listener"); });
  engine::GameObject& copy = world().Instantiate(row, row.transform().parent());
  knk_test::TakeCalls();

  // The clone hangs under the same parent as the original, so its Buy is found from the copy
  // itself and not by a path from the root.
  ASSERT_TRUE(engine().pressButton(copy.transform().Find("Buy")->gameObject()));
  EXPECT_EQ(copy.transform().Find("Price")->gameObject().GetComponent<Probe>()->number, 1) << "inside the clone";
  // 7 is the number a probe holds until SetNumber reaches it. A 1 here would mean that the clone's
  // button still called the original's Price.
  EXPECT_EQ(row.transform().Find("Price")->gameObject().GetComponent<Probe>()->number, 7) << "the original's untouched";
  EXPECT_EQ(ui_test::Find(world(), "Shop").GetComponent<Probe>()->number, 2) << "outside: the same object";
  EXPECT_EQ(ui_test::Calls("original's listener"), 0) << "code listeners stay with their button";
}

// The steps build on each other: the state of the mouse, the panel and the recorded calls carries
// over from one part to the next, so their order matters.
TEST_F(UiButton, ReportsWhetherAPointerIsOnUi) {
  LoadMenu();
  engine::UiSystem& ui = engine().ui();
  ui_test::MoveTo(engine(), kOnPlay);
  eng_.Step();
  EXPECT_TRUE(ui.IsPointerOverUi()) << "hovering over the button";
  ui_test::MoveTo(engine(), kOffPlay);
  eng_.Step();
  EXPECT_FALSE(ui.IsPointerOverUi()) << "over the board";

  // A click that closes the panel is still a tap on UI in its release frame.
  engine::GameObject& panel = ui_test::Find(world(), "Canvas/Panel");
  // The listener captures panel by reference and runs during the release frame, so the UI under
  // the pointer disappears in the middle of that frame.
  ui_test::Find(world(), "Canvas/Panel/Play").GetComponent<engine::Button>()->onClick.AddListener([&] {
    panel.SetActive(false);
  });
  ui_test::Pointer(engine(), kOnPlay, true);
  eng_.Step();
  EXPECT_TRUE(ui.IsPointerOverUi());
  ui_test::Pointer(engine(), kOnPlay, false);
  eng_.Step();
  EXPECT_FALSE(panel.activeSelf());
  EXPECT_TRUE(ui.IsPointerOverUi()) << "the release frame of a press that began on UI";
  eng_.Step();
  EXPECT_FALSE(ui.IsPointerOverUi()) << "the panel is gone";

  // A drag that began on the board stays the board's, even over a button.
  panel.SetActive(true);
  ui_test::Pointer(engine(), kOffPlay, true);
  eng_.Step();
  ui_test::MoveTo(engine(), kOnPlay);
  eng_.Step();
  EXPECT_FALSE(ui.IsPointerOverUi());
  ui_test::Pointer(engine(), kOnPlay, false);
  eng_.Step();
  // Where the press began decides, up to and including the release frame, although the pointer is
  // over Play when it is let go.
  EXPECT_FALSE(ui.IsPointerOverUi());

  // Touches are asked about by finger.
  ui_test::MoveTo(engine(), kOffPlay);
  ui_test::Finger(engine(), 3, engine::TouchPhase::Began, kOnPlay);
  eng_.Step();
  EXPECT_TRUE(ui.IsPointerOverUi(3));
  EXPECT_FALSE(ui.IsPointerOverUi(4)) << "no such finger";
  EXPECT_FALSE(ui.IsPointerOverUi()) << "the mouse is elsewhere";
  // Counts from the start of the test. The drag from the board released over Play without clicking
  // it, and finger 3 has not been lifted.
  EXPECT_EQ(Pings(), 1) << "only the one click";
}

// The press motion: Play dips to 0.92 of its own scale while held and
// springs back, past it and home, when let go; the click is not delayed.
TEST_F(UiButton, APressDipsTheButtonAndTheReleaseSpringsItBack) {
  // At full size Play spans x 440..640, y 910..1010; dipped to 0.92 it spans 448..632, 914..1006.
  // The point {637, 1007} lies between the two, so the release must be tested against the undipped
  // rect, or a press near the edge would lose its click.
  struct Case {
    const char* name;
    float ownScale;
    int heldFrames;  // after the frame of the press
    Vec2 up;
    int clicks;
  } cases[] = {
      {"held, released in the middle", 1, 10, kOnPlay, 1},
      // Inside where it stands at full size, outside its dipped rect.
      {"held, released by its edge", 1, 10, {637, 1007}, 1},
      {"a quick tap", 1, 0, kOnPlay, 1},
      {"a button drawn twice its size", 2, 10, kOnPlay, 1},
      {"released off it", 1, 10, kOffPlay, 0},
  };
  LoadMenu();
  engine::GameObject& play = ui_test::Find(world(), "Canvas/Panel/Play");
  const float dipped = play.GetComponent<engine::Button>()->pressScale;
  // The edge case above was worked out for 0.92, so a changed default stops the test here.
  ASSERT_FLOAT_EQ(dipped, 0.92f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    play.transform().SetLocalScale({c.ownScale, c.ownScale, 1});
    // smallest starts at the resting scale and largest at 0, so neither can pass its check below
    // unless a frame really showed a dip or an overshoot.
    float smallest = c.ownScale, largest = 0;
    auto step = [&] {
      eng_.Step();
      smallest = std::min(smallest, play.transform().localScale().x);
      largest = std::max(largest, play.transform().localScale().x);
    };
    ui_test::Pointer(engine(), kOnPlay, true);
    // Runs heldFrames + 1 times, since the frame of the press itself is not counted: a quick tap
    // with 0 still gets one frame.
    for (int frame = 0; frame <= c.heldFrames; ++frame) step();
    // After a single frame the quick tap is still on its way down, so the full depth is expected
    // only of the longer holds. At scale 2 that depth is 1.84.
    if (c.heldFrames > 0) {
      EXPECT_NEAR(play.transform().localScale().x, c.ownScale * dipped, 1e-4) << "dipped while held";
    }
    EXPECT_LT(play.transform().localScale().x, c.ownScale);
    EXPECT_FLOAT_EQ(play.transform().localScale().z, 1);
    ui_test::Pointer(engine(), c.up, false);
    step();
    EXPECT_EQ(Pings(), c.clicks) << "the click comes with the release";
    for (int frame = 0; frame < 20; ++frame) step();
    // Checked after the release because a quick tap reaches its full dip only then: the motion
    // finishes going down before it springs back.
    EXPECT_NEAR(smallest, c.ownScale * dipped, 1e-3) << "a tap dips all the way too";
    EXPECT_GT(largest, c.ownScale) << "it springs past its size";
    // Compared exactly and not within a tolerance, since a small error left after each press would
    // add up over many presses.
    EXPECT_EQ(play.transform().localScale().x, c.ownScale) << "and comes home exactly";
    knk_test::TakeCalls();
  }
}

// Hiding the panel interrupts the press motion halfway. The button must not come back stuck at its
// dipped size, and the abandoned press must not click.
TEST_F(UiButton, AButtonHiddenMidPressIsBackAtItsSizeWhenShownAgain) {
  LoadMenu();
  engine::GameObject& panel = ui_test::Find(world(), "Canvas/Panel");
  engine::GameObject& play = ui_test::Find(world(), "Canvas/Panel/Play");
  ui_test::Pointer(engine(), kOnPlay, true);
  eng_.Step(3);
  ASSERT_LT(play.transform().localScale().x, 1);
  panel.SetActive(false);  // a click elsewhere closed its panel
  ui_test::Pointer(engine(), kOnPlay, false);
  eng_.Step(2);
  panel.SetActive(true);
  // Read before any frame has run, so the size is already restored by the hiding or the showing,
  // not by the motion catching up.
  EXPECT_EQ(play.transform().localScale().x, 1);
  // Long enough for a leftover spring to show itself: the motion must not resume after the button
  // returns.
  eng_.Step(20);
  EXPECT_EQ(play.transform().localScale().x, 1);
  // The release happened over Play's place while it was hidden, and showing it again does not
  // deliver the click late.
  EXPECT_EQ(Pings(), 0);
}

}  // namespace
