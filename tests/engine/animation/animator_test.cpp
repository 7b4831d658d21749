// Animators: triggers into states, clips moving properties frame by frame,
// events at their times, loops, and what a disabled animator does.
// Clips are in tests/fixtures/ui/resources/Anim.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/easing.h"
#include "engine/scene/reflector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

using engine::Animator;
using knk_test::Probe;

// A label's own component: hides its object, as the game's labels do.
class SelfHider : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestSelfHider";
  static void Reflect(engine::Reflector<SelfHider>& r) { r.Action("Hide", &SelfHider::Hide); }
  void Hide() { gameObject().SetActive(false); }
};

// "Opening" slides x from 0 to 60 over one second: one unit a frame.
constexpr const char* kDoor = R"({"objects": [{"id": 1, "name": "Door", "components": [
  {"type": "TestProbe"},
  {"type": "Animator", "fields": {
    "defaultState": "Closed",
    "states": [{"name": "Closed"}, {"name": "Opening", "clip": "Anim/Slide", "next": "Open"}, {"name": "Open"}],
    "transitions": [{"from": "Closed", "trigger": "Open", "to": "Opening"},
                    {"trigger": "Slam", "to": "Closed"}]}}]}]})";

class Animation : public ::testing::Test {
 protected:
  Animation() : eng_(ui_test::UiContent()) { engine::Types().Register<SelfHider>(); }
  engine::World& world() { return eng_.world(); }
  engine::GameObject& Load(const char* scene, const char* name) {
    eng_.Load(scene);
    return ui_test::Find(world(), name);
  }
  static float X(engine::GameObject& o) { return o.transform().localPosition().x; }

  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

TEST_F(Animation, ATriggerStartsAClipThatMovesTheObjectFrameByFrame) {
  engine::GameObject& door = Load(kDoor, "Door");
  Animator* animator = door.GetComponent<Animator>();
  eng_.Step(5);
  EXPECT_EQ(animator->currentState(), "Closed");
  EXPECT_FLOAT_EQ(X(door), 0);

  animator->SetTrigger("Open");
  eng_.Step();
  EXPECT_EQ(animator->currentState(), "Opening") << "taken in the frame it was set";
  EXPECT_FALSE(animator->IsTriggerSet("Open")) << "used up";
  EXPECT_NEAR(X(door), 1, 1e-4);
  eng_.Step(29);
  EXPECT_NEAR(X(door), 30, 1e-3);
  EXPECT_TRUE(animator->isPlaying());
  eng_.Step(29);
  EXPECT_NEAR(X(door), 59, 1e-3);
  EXPECT_EQ(animator->currentState(), "Opening");
  eng_.Step();
  EXPECT_FLOAT_EQ(X(door), 60) << "the last key exactly, at the clip's end";
  EXPECT_EQ(animator->currentState(), "Open") << "the state that follows";
  eng_.Step(10);
  EXPECT_FLOAT_EQ(X(door), 60);

  // No transition leaves "Open" on "Open": the trigger waits, until reset.
  animator->SetTrigger("Open");
  eng_.Step(3);
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  animator->ResetTrigger("Open");
  EXPECT_FALSE(animator->IsTriggerSet("Open"));
  // A transition from any state; a trigger nothing uses is a typo.
  animator->SetTrigger("Slam");
  eng_.Step();
  EXPECT_EQ(animator->currentState(), "Closed");
  animator->SetTrigger("Opne");
  EXPECT_TRUE(eng_.log().Contains("Animator on 'Door': no transition uses the trigger \"Opne\""));
}

TEST_F(Animation, ATriggerCanComeFromAButtonBinding) {
  engine::GameObject& door = Load(kDoor, "Door");
  eng_.Step();
  ASSERT_TRUE(world().CallAction(*door.GetComponent<Animator>(), "SetTrigger", std::string("Open")));
  eng_.Step(30);
  EXPECT_NEAR(X(door), 30, 1e-3);
}

// Flash fades out over a quarter second and at its end calls Ping,
// SetNumber(5), Vanish (which nobody has) and Hide.
TEST_F(Animation, EndEventsCallNamedActionsOnce) {
  eng_.Load(R"({"objects": [
    {"name": "Label", "components": [{"type": "TestProbe"}, {"type": "CanvasGroup"}, {"type": "TestSelfHider"},
      {"type": "Animator", "fields": {"states": [{"name": "Show", "clip": "Anim/Flash"}]}}]},
    {"name": "Banner", "components": [{"type": "TestProbe"}, {"type": "CanvasGroup"},
      {"type": "Animator", "fields": {"states": [{"name": "Show", "clip": "Anim/Flash"}]}}]}]})");
  engine::GameObject& label = ui_test::Find(world(), "Label");
  engine::GameObject& banner = ui_test::Find(world(), "Banner");
  eng_.Step(14);
  EXPECT_EQ(ui_test::Calls("Banner.Ping"), 0);
  EXPECT_NEAR(banner.GetComponent<engine::CanvasGroup>()->alpha, 1.0f / 15, 1e-4);

  eng_.Step();  // 15 frames: 0.25 s
  EXPECT_EQ(ui_test::Calls("Label.Ping"), 1);
  EXPECT_EQ(ui_test::Calls("Banner.Ping"), 1);
  EXPECT_EQ(banner.GetComponent<Probe>()->number, 5) << "the event's argument";
  EXPECT_EQ(eng_.log().Count("Trying to Invoke method: Animator.Vanish couldn't be called."), 2u);
  EXPECT_EQ(eng_.log().Count("Trying to Invoke method: Animator.Hide couldn't be called."), 1u) << "only the banner";
  EXPECT_FALSE(label.activeSelf()) << "the label hid itself";
  EXPECT_FLOAT_EQ(banner.GetComponent<engine::CanvasGroup>()->alpha, 0);

  eng_.Step(60);
  EXPECT_EQ(ui_test::Calls("Banner.Ping"), 1) << "an ended clip fires nothing more";
  EXPECT_FALSE(banner.GetComponent<Animator>()->isPlaying());

  // Shown again, the label plays from the start.
  label.SetActive(true);
  EXPECT_FLOAT_EQ(label.GetComponent<engine::CanvasGroup>()->alpha, 1) << "the first pose at once";
  eng_.Step(15);
  EXPECT_EQ(ui_test::Calls("Label.Ping"), 2);
  EXPECT_FALSE(label.activeSelf());
}

TEST_F(Animation, ADisabledAnimatorDoesNotAdvance) {
  struct Case {
    const char* name;
    std::function<void(engine::GameObject&, bool)> stop;  // false: stop, true: let go again
  } cases[] = {
      {"the animator disabled", [](engine::GameObject& o, bool on) { o.GetComponent<Animator>()->SetEnabled(on); }},
      {"its object inactive", [](engine::GameObject& o, bool on) { o.SetActive(on); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().UnloadScene();
    engine::GameObject& door = Load(kDoor, "Door");
    Animator* animator = door.GetComponent<Animator>();
    animator->SetTrigger("Open");
    eng_.Step(10);
    ASSERT_NEAR(X(door), 10, 1e-3);
    c.stop(door, false);
    eng_.Step(20);
    EXPECT_NEAR(X(door), 10, 1e-3);
    EXPECT_NEAR(animator->stateTime(), 10 / 60.0f, 1e-4);
    c.stop(door, true);
    EXPECT_EQ(animator->currentState(), "Closed") << "enabled again, it starts over";
    eng_.Step(20);
    EXPECT_NEAR(X(door), 10, 1e-3) << "and the default state moves nothing";
  }
}

// Spin loops every half second: x from 0 to 30, Pong at 0, Ping at 0.25.
TEST_F(Animation, LoopingClipsWrapAndFireTheirEventsEachRound) {
  engine::GameObject& wheel = Load(R"({"objects": [{"name": "Wheel", "components": [{"type": "TestProbe"},
    {"type": "Animator", "fields": {"states": [{"name": "Spin", "clip": "Anim/Spin"}]}}]}]})", "Wheel");
  Animator* animator = wheel.GetComponent<Animator>();
  eng_.Step();
  EXPECT_EQ(ui_test::Calls("Wheel.Pong"), 1) << "the event at the very start";
  eng_.Step(14);  // 0.25 s
  EXPECT_EQ(ui_test::Calls("Wheel.Ping"), 1);
  EXPECT_NEAR(X(wheel), 15, 1e-3);
  eng_.Step(15);  // 0.5 s: round two begins
  EXPECT_EQ(ui_test::Calls("Wheel.Pong"), 2);
  EXPECT_NEAR(X(wheel), 0, 1e-3);
  eng_.Step(5);
  EXPECT_NEAR(X(wheel), 5, 1e-3);
  eng_.Step(55);  // 1.5 s in all
  EXPECT_EQ(ui_test::Calls("Wheel.Ping"), 3);
  EXPECT_EQ(ui_test::Calls("Wheel.Pong"), 4);
  EXPECT_TRUE(animator->isPlaying());
  EXPECT_LT(animator->stateTime(), 0.5f);

  // A long frame runs every round it covers.
  eng_.engine().Step(0.3f);
  eng_.engine().Step(0.3f);
  EXPECT_EQ(ui_test::Calls("Wheel.Ping"), 4);
  EXPECT_EQ(ui_test::Calls("Wheel.Pong"), 5);
  EXPECT_NEAR(animator->stateTime(), 0.1f, 1e-4);
}

// Fade: the panel's group alpha 0 to 1, and on its child Icon the colour,
// the anchored position (keys written out of order) and the rotation.
TEST_F(Animation, TracksSetGroupAlphaColourAnchoredPositionAndRotation) {
  eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "CanvasGroup"},
      {"type": "Animator", "fields": {"states": [{"name": "In", "clip": "Anim/Fade"}]}}], "children": [
      {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}]}]})");
  engine::GameObject& panel = ui_test::Find(world(), "Canvas/Panel");
  engine::GameObject& icon = ui_test::Find(world(), "Canvas/Panel/Icon");
  EXPECT_FLOAT_EQ(panel.GetComponent<engine::CanvasGroup>()->alpha, 0) << "the first pose on entering";
  eng_.Step(30);
  EXPECT_NEAR(panel.GetComponent<engine::CanvasGroup>()->alpha, 0.5f, 1e-4);
  const engine::Color c = icon.GetComponent<engine::Image>()->color;
  EXPECT_NEAR(c.r, 0.5f, 1e-3);
  EXPECT_NEAR(c.g, 0, 1e-3);
  EXPECT_NEAR(c.b, 0.5f, 1e-3);
  EXPECT_NEAR(c.a, (128 / 255.0f + 1) / 2, 1e-3) << "\"#FF000080\" to an opaque [0, 0, 1]";
  EXPECT_NEAR(icon.GetComponent<engine::RectTransform>()->anchoredPosition.y, 0, 1e-3);
  EXPECT_NEAR(icon.transform().localEulerAngles().z, 45, 1e-2);
  EXPECT_NEAR(icon.GetComponent<engine::Image>()->EffectiveAlpha(), 0.5f * c.a, 1e-4);
}

// Broken has a track of an unknown property, one with values that do not
// fit, one without keys, an event past its end and one without a method.
TEST_F(Animation, BadClipsAndStatesAreLoggedAndLeftOut) {
  eng_.Load(R"({"objects": [{"name": "Crate", "components": [{"type": "TestProbe"},
    {"type": "Animator", "fields": {"defaultState": "Wobble", "states": [{"name": "Wobble", "clip": "Anim/Broken"}]}},
    {"type": "Animator", "fields": {"states": [{"name": "Fade", "clip": "Anim/Fade", "next": "Gone"},
                                               {"name": "Lost", "clip": "Anim/Nowhere"}]}}]}]})");
  engine::GameObject& crate = ui_test::Find(world(), "Crate");
  const auto& log = eng_.log();
  const std::string file = std::string(KNK_TEST_FIXTURES) + "/ui/resources/Anim/Broken.json";
  EXPECT_TRUE(log.Contains(file + ": track 1 (\"wobble\"): no such property (the track is left out)"));
  EXPECT_TRUE(log.Contains(file + ": track 2 (\"localScale\"): key 1 has 2 numbers, which do not fit the property (the track is left out)"));
  EXPECT_TRUE(log.Contains(file + ": track 3 (\"localScale\"): has no keys (the track is left out)"));
  EXPECT_EQ(log.Count(file + ": event 1 needs a method and a time within the clip (the event is left out)"), 1u);
  EXPECT_EQ(log.Count(file + ": event 2 needs a method and a time within the clip (the event is left out)"), 1u);
  EXPECT_TRUE(log.Contains("Animator on 'Crate': clip \"Anim/Fade\" animates \"Icon\", which is not below it"));
  bool namesTheField = false;
  for (const std::string& line : log.Texts())
    namesTheField |= line.find("field 'states'") != std::string::npos &&
                     line.find("animation clip \"Anim/Nowhere\" could not be loaded (left empty)") != std::string::npos;
  EXPECT_TRUE(namesTheField);
  const auto& states = crate.GetComponents<Animator>().back()->states;
  ASSERT_EQ(states.size(), 2u) << "a missing clip costs its state the clip, not the animator its states";
  EXPECT_EQ(states[1].clip, nullptr);

  eng_.Step(30);
  EXPECT_NEAR(crate.transform().localScale().x, 1.5f, 1e-4) << "the good track still plays";
  EXPECT_EQ(ui_test::Calls("Crate.Pong"), 1) << "and the good event";
  EXPECT_EQ(ui_test::Calls("Crate.Ping"), 0);
  eng_.Step(30);
  EXPECT_TRUE(log.Contains("Animator on 'Crate': state \"Fade\" is followed by no state \"Gone\""));
}

// Eases moves x from 0 to 60 (Back: the scale from 0 to 1, Step: a group's
// alpha) over one second, each on its own child, on the curve it names.
TEST_F(Animation, EasedKeysFollowTheirCurveAndLandOnTheLastKey) {
  std::string children;
  for (const char* name : {"Linear", "In", "Out", "InOut", "Back", "Step", "Mixed", "Typo"})
    children += std::string(children.empty() ? "" : ",") + R"({"name": ")" + name + R"(", "components": [{"type": "CanvasGroup"}]})";
  eng_.Load((R"({"objects": [{"name": "Rig", "components": [
    {"type": "Animator", "fields": {"states": [{"name": "Go", "clip": "Anim/Eases"}]}}], "children": [)" + children +
             "]}]}").c_str());
  using Read = float (*)(engine::GameObject&);
  const Read x = [](engine::GameObject& o) { return o.transform().localPosition().x; };
  const Read scale = [](engine::GameObject& o) { return o.transform().localScale().x; };
  const Read alpha = [](engine::GameObject& o) { return o.GetComponent<engine::CanvasGroup>()->alpha; };
  struct Case {
    const char* path;
    Read read;
    float quarter, half, threeQuarters;  // at 0.25, 0.5 and 0.75 s; all end on the last key
    float end;
  } cases[] = {
      {"Linear", x, 15, 30, 45, 60},
      {"In", x, 0.9375f, 7.5f, 25.3125f, 60},
      {"Out", x, 34.6875f, 52.5f, 59.0625f, 60},
      {"InOut", x, 3.75f, 30, 56.25f, 60},
      {"Back", scale, 0.817410f, 1.087698f, 1.064137f, 1},  // past the end, and back
      {"Step", alpha, 0, 0, 0, 1},
      // easeOut from its first key to 30 at 0.5 s, then the track's easeIn.
      {"Mixed", x, 26.25f, 30, 33.75f, 60},
      // Unknown curves are logged and go on linearly.
      {"Typo", x, 15, 30, 45, 60},
  };
  for (int quarter = 1; quarter <= 4; ++quarter) {
    eng_.Step(15);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.path) + " at quarter " + std::to_string(quarter));
      const float want[] = {c.quarter, c.half, c.threeQuarters, c.end};
      const float got = c.read(ui_test::Find(world(), (std::string("Rig/") + c.path).c_str()));
      if (quarter == 4) EXPECT_FLOAT_EQ(got, c.end);
      else EXPECT_NEAR(got, want[quarter - 1], 2e-3f * std::max(1.0f, c.end));
    }
  }
  const std::string file = std::string(KNK_TEST_FIXTURES) + "/ui/resources/Anim/Eases.json";
  EXPECT_TRUE(eng_.log().Contains(file + ": track 8 (\"localPosition\"): no easing curve \"bounce\" (linear instead)"));
  EXPECT_TRUE(eng_.log().Contains(file + ": track 8 (\"localPosition\"): key 1 names no easing curve \"easyOut\" (the track's instead)"));
}

TEST_F(Animation, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
  for (engine::Ease e : {engine::Ease::Linear, engine::Ease::EaseIn, engine::Ease::EaseOut, engine::Ease::EaseInOut,
                         engine::Ease::EaseOutBack, engine::Ease::Step}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_EQ(engine::Evaluate(e, 0), 0.0f);
    EXPECT_EQ(engine::Evaluate(e, 1), 1.0f);
    EXPECT_EQ(engine::Evaluate(e, -3), 0.0f) << "clamped before the start";
    EXPECT_EQ(engine::Evaluate(e, 7), 1.0f) << "and after the end";
  }
}

// A panel that pops each time it is shown: Pop scales it up from 0.8 with
// an overshoot and fades its group in, over a quarter second.
TEST_F(Animation, APanelPopsFromItsFirstPoseEachTimeItIsShown) {
  eng_.Load(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
      {"type": "Animator", "fields": {"states": [{"name": "Pop", "clip": "Anim/Pop"}]}}]}]}]})");
  engine::GameObject& panel = ui_test::Find(world(), "Canvas/Panel");
  panel.SetActive(false);
  eng_.Step();
  auto* group = panel.GetComponent<engine::CanvasGroup>();
  for (int shown = 1; shown <= 2; ++shown) {
    SCOPED_TRACE(shown);
    panel.SetActive(true);
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 0.8f) << "the first pose in the frame it is shown";
    EXPECT_FLOAT_EQ(group->alpha, 0);
    float widest = 0;
    for (int frame = 0; frame < 15; ++frame) {
      eng_.Step();
      widest = std::max(widest, panel.transform().localScale().x);
    }
    EXPECT_GT(widest, 1.01f) << "it overshoots";
    EXPECT_FLOAT_EQ(panel.transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    eng_.Step(5);
    panel.SetActive(false);  // hidden, then shown again: it pops again
    eng_.Step(3);
  }
}

}  // namespace
