// Input state across frames: touch phases, keys, pointer buttons and axes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using engine::InputEvent;
using engine::KeyCode;
using engine::TouchPhase;

// Builds input events by hand, feeds them to an InputState one frame at a time and checks the
// phases, key edges and axes it reports after each. Most tests go through Frame, which queues the
// events, begins the frame and flattens the touches into strings, so a whole frame compares in one
// line. State carries over between calls, so the frames of a test cannot be reordered. The last
// test takes the longer path instead: the engine's own input, a Step, and the static Input calls
// made from a component's Update.
constexpr float kDt = 1.0f / 60.0f;

// Carries an absolute position and no delta; the deltas the tests check are worked out by
// InputState.
InputEvent TouchAt(int id, TouchPhase phase, float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.position = {x, y};
  return e;
}
InputEvent Key(KeyCode k, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = k;
  e.down = down;
  return e;
}
InputEvent PointerTo(float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::PointerMove;
  e.position = {x, y};
  return e;
}

// One frame's view of the touches: "id:phase@x,y" each.
std::vector<std::string> Frame(engine::InputState& in, std::vector<InputEvent> events = {}) {
  // Events must be queued before BeginFrame to count for this frame. With no events the frame
  // still advances, which is how a touch turns Stationary or drops out.
  for (const auto& e : events) in.Queue(e);
  in.BeginFrame(kDt);
  // Indexed by the phase's integer value, so the order must match TouchPhase's enumerators.
  static const char* names[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  std::vector<std::string> out;
  for (const engine::Touch& t : in.touches())
    out.push_back(std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + "@" +
                  std::to_string(static_cast<int>(t.position.x)) + "," + std::to_string(static_cast<int>(t.position.y)));
  return out;
}
using Seen = std::vector<std::string>;

TEST(Input, ATouchGoesThroughItsPhasesFrameByFrame) {
  engine::InputState in;
  EXPECT_EQ(Frame(in, {TouchAt(0, TouchPhase::Began, 10, 20)}), Seen{"0:Began@10,20"});
  EXPECT_EQ(Frame(in), Seen{"0:Stationary@10,20"});
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (engine::Vec2{0, 0}));
  EXPECT_FLOAT_EQ(in.GetTouch(0).deltaTime, kDt);
  // Two moves in one frame merge into a single Moved entry at the last position. Its delta runs
  // from the previous frame's 10,20 to 15,24, hence 5,4.
  EXPECT_EQ(Frame(in, {TouchAt(0, TouchPhase::Moved, 13, 20), TouchAt(0, TouchPhase::Moved, 15, 24)}),
            Seen{"0:Moved@15,24"});
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (engine::Vec2{5, 4}));  // both moves of the frame
  EXPECT_EQ(Frame(in), Seen{"0:Stationary@15,24"});
  EXPECT_EQ(Frame(in, {TouchAt(0, TouchPhase::Ended, 15, 24)}), Seen{"0:Ended@15,24"});
  EXPECT_EQ(Frame(in), Seen{});
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, ATapWithinOneFrameIsSeenAsBeganThenEnded) {
  engine::InputState in;
  // Began wins the phase although the position is already the lift's 2,2. The end is held over to
  // the next frame, so code that polls once a frame misses neither.
  EXPECT_EQ(Frame(in, {TouchAt(3, TouchPhase::Began, 1, 1), TouchAt(3, TouchPhase::Ended, 2, 2)}), Seen{"3:Began@2,2"});
  EXPECT_EQ(Frame(in), Seen{"3:Ended@2,2"});
  EXPECT_EQ(Frame(in), Seen{});
  // A canceled touch is gone the frame after, too; a finger never seen begins.
  EXPECT_EQ(Frame(in, {TouchAt(4, TouchPhase::Moved, 5, 5)}), Seen{"4:Began@5,5"});
  EXPECT_EQ(Frame(in, {TouchAt(4, TouchPhase::Canceled, 5, 5)}), Seen{"4:Canceled@5,5"});
  EXPECT_EQ(Frame(in), Seen{});
}

TEST(Input, TwoFingersKeepTheirOwnPhases) {
  engine::InputState in;
  EXPECT_EQ(Frame(in, {TouchAt(0, TouchPhase::Began, 0, 0)}), Seen{"0:Began@0,0"});
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(Frame(in, {TouchAt(1, TouchPhase::Began, 9, 9)}), (Seen{"0:Stationary@0,0", "1:Began@9,9"}));
  EXPECT_EQ(Frame(in, {TouchAt(0, TouchPhase::Ended, 0, 0), TouchAt(1, TouchPhase::Moved, 8, 9)}),
            (Seen{"0:Ended@0,0", "1:Moved@8,9"}));
  // Finger 1 keeps its id after finger 0 has left the list.
  EXPECT_EQ(Frame(in), Seen{"1:Stationary@8,9"});
}

TEST(Input, KeysAreDownHeldThenUp) {
  engine::InputState in;
  struct Expect {
    std::vector<InputEvent> events;
    bool down, held, up;
  };
  // Consecutive frames on one InputState. In the release frame the key is up and already no longer
  // held.
  const Expect frames[] = {
      {{Key(KeyCode::A, true)}, true, true, false},
      {{}, false, true, false},
      {{Key(KeyCode::A, true)}, false, true, false},  // a repeat while held is no new press
      {{Key(KeyCode::A, false)}, false, false, true},
      {{}, false, false, false},
  };
  int n = 0;
  for (const Expect& f : frames) {
    SCOPED_TRACE(++n);
    Frame(in, f.events);
    EXPECT_EQ(in.GetKeyDown(KeyCode::A), f.down);
    EXPECT_EQ(in.GetKey(KeyCode::A), f.held);
    EXPECT_EQ(in.GetKeyUp(KeyCode::A), f.up);
    EXPECT_FALSE(in.GetKey(KeyCode::B));
  }
  EXPECT_EQ(engine::KeyFromName("Escape"), KeyCode::Escape);
  EXPECT_EQ(engine::KeyFromName("F12"), KeyCode::F12);
  EXPECT_EQ(engine::KeyFromName("Nope"), KeyCode::None);
  EXPECT_STREQ(engine::KeyName(KeyCode::Alpha1), "Alpha1");
}

TEST(Input, MouseAxesFollowThePointersMovementThisFrame) {
  engine::InputState in;
  in.axisScale = 0.1f;
  // Gives the pointer a known start, so the next frame's movement is measured from 100,100.
  Frame(in, {PointerTo(100, 100)});
  Frame(in, {PointerTo(130, 100), PointerTo(150, 90)});
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 5.0f);  // 50 pixels at 0.1 a pixel
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(in.mousePosition(), (engine::Vec3{150, 90, 0}));
  Frame(in);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Nope"), 0.0f);

  InputEvent press;
  press.kind = InputEvent::Kind::PointerButton;
  press.id = 0;
  press.down = true;
  // The press itself carries a position 10 pixels right of the last one, so the click also moves
  // the axis: 10 * 0.1 = 1.
  press.position = {160, 90};
  Frame(in, {press});
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_TRUE(in.GetMouseButton(0));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 1.0f);
  press.down = false;
  Frame(in, {press});
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_FALSE(in.GetMouseButton(7));
}

// On a touch screen the first finger moves the pointer axes; a source that
// moves the pointer along with the finger is not counted twice.
TEST(Input, TheFirstTouchMovesThePointerAxesOnce) {
  engine::InputState in;
  in.axisScale = 0.1f;
  // Ids 3 and 4 show that "first" means the finger that landed first, not id 0.
  Frame(in, {TouchAt(3, TouchPhase::Began, 100, 100), TouchAt(4, TouchPhase::Began, 500, 500)});
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 0.0f);  // a finger that lands has not moved
  // Finger 4 travels 400 pixels, which would add 40 to the axis if it counted; finger 3 alone
  // gives 20 * 0.1 = 2.
  Frame(in, {TouchAt(3, TouchPhase::Moved, 120, 90), TouchAt(4, TouchPhase::Moved, 900, 900)});
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse Y"), -1.0f);
  Frame(in, {PointerTo(120, 90)});
  // Finger and pointer report the same 20 pixels; counting both would give 4.
  Frame(in, {TouchAt(3, TouchPhase::Moved, 140, 90), PointerTo(140, 90)});
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), 2.0f);
}

// Through the frame: events queued before a Step are what Update sees.
TEST(Input, ComponentsSeeTheFramesInputInUpdate) {
  knk_test::ProbeScope probes;
  knk_test::TestEngine eng;
  eng.Load(R"({"objects": [{"name": "Reader", "components": [{"type": "TestProbe"}]}]})");
  std::vector<std::string> seen;
  knk_test::When("Reader.Update", [&](knk_test::Probe&) {
    // GetKeyDown is asked first because GetKey is also true in the frame of the press.
    std::string s = engine::Input::GetKeyDown(KeyCode::Space) ? "down" : engine::Input::GetKey(KeyCode::Space) ? "held" : "-";
    s += engine::Input::touchCount() ? " touch" : "";
    seen.push_back(s);
  });
  eng.engine().input().Queue(Key(KeyCode::Space, true));
  eng.engine().input().Queue(TouchAt(0, TouchPhase::Began, 1, 1));
  eng.Step();
  // An ended touch is still listed for the frame it ends in, so the second Update sees "held
  // touch".
  eng.engine().input().Queue(TouchAt(0, TouchPhase::Ended, 1, 1));
  eng.Step();
  eng.engine().input().Queue(Key(KeyCode::Space, false));
  // The first of these two frames is the release, where the key is neither down nor held; the
  // second is idle. Both record "-".
  eng.Step(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"down touch", "held touch", "-", "-"}));
}

}  // namespace
