// SDL's events as the engine's input: what a desktop player's mouse, wheel
// and keys and a touch screen's fingers become, on a high-DPI window.
#include "app/window/sdl_input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using app::SdlInput;
using app::WindowCommand;
using engine::TouchPhase;

// A 100 x 200 window drawn at twice the pixels.
class SdlInputTest : public testing::Test {
 protected:
  // Twice the pixels in both directions gives the factor 2 used in the expected positions. SDL
  // keeps the modifier state globally, so it is cleared here and again in TearDown, or a held Ctrl
  // would leak into the next test.
  void SetUp() override {
    input_.SetSizes(100, 200, 200, 400);
    SDL_SetModState(KMOD_NONE);
  }
  void TearDown() override { SDL_SetModState(KMOD_NONE); }

  WindowCommand Send(SDL_Event e) { return input_.Handle(e, state_); }
  // The zeroed event leaves `which` at 0, so it counts as a real mouse and not as SDL's touch-made
  // one.
  void Button(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Send(e);
  }
  // The relative fields stay zero, so the deltas the tests expect can only come from comparing
  // absolute positions.
  void Move(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Send(e);
  }
  // Fills both the precise and the whole step count. The cast drops fractions: 0.5 would give a
  // preciseY of 0.5 but a y of 0.
  void Wheel(float steps) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = steps;
    e.wheel.y = static_cast<Sint32>(steps);
    Send(e);
  }
  // As the window's loop goes: the frame applies what was queued, then the
  // next frame's own input (the pinch's moves) is queued before its events.
  void Frame() {
    state_.BeginFrame(1.0f / 60.0f);
    input_.BeginFrame(state_);
  }
  // Null when no such finger is down. The pointer leads into the state's own list, so the tests
  // look the finger up again after each Frame instead of keeping it.
  const engine::Touch* Finger(int id) const {
    for (const engine::Touch& t : state_.touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }

  SdlInput input_;
  engine::InputState state_;
};

TEST_F(SdlInputTest, TheLeftButtonIsOneFingerInDrawablePixelsFromTheBottom) {
  Button(true, 10, 20);
  Frame();
  ASSERT_EQ(state_.touchCount(), 1);
  EXPECT_EQ(state_.GetTouch(0).fingerId, SdlInput::kMouseFinger);
  EXPECT_EQ(state_.GetTouch(0).phase, TouchPhase::Began);
  // x is 10 * 2 = 20. y is counted from the bottom: 400 - 20 * 2 = 360.
  EXPECT_EQ(state_.GetTouch(0).position, (engine::Vec2{20, 360}));
  EXPECT_FALSE(state_.GetMouseButtonDown(0)) << "a click must not also be a mouse press (the UI would click twice)";

  Frame();
  EXPECT_EQ(state_.GetTouch(0).phase, TouchPhase::Stationary);
  Move(30, 20);
  Frame();
  EXPECT_EQ(state_.GetTouch(0).phase, TouchPhase::Moved);
  // From x 10 to 30 is 20 window units, so 40 drawable pixels; y did not change.
  EXPECT_EQ(state_.GetTouch(0).deltaPosition, (engine::Vec2{40, 0}));
  EXPECT_FLOAT_EQ(state_.GetAxis("Mouse X"), 40 * state_.axisScale);
  Button(false, 30, 20);
  Frame();
  EXPECT_EQ(state_.GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch is reported for one frame and is gone in the next.
  Frame();
  EXPECT_EQ(state_.touchCount(), 0);

  // The right button is a mouse button, not a finger.
  Button(true, 30, 20, SDL_BUTTON_RIGHT);
  Frame();
  // The engine counts the right button as 1, while SDL's own number for it is 3.
  EXPECT_TRUE(state_.GetMouseButtonDown(1));
  EXPECT_EQ(state_.touchCount(), 0);
}

TEST_F(SdlInputTest, CtrlTurnsADragIntoATwoFingerPanAndTheWheelIntoAPinch) {
  SDL_SetModState(KMOD_LCTRL);
  Button(true, 50, 100);
  Frame();
  ASSERT_NE(Finger(0), nullptr);
  ASSERT_NE(Finger(1), nullptr);
  EXPECT_FLOAT_EQ(Finger(1)->position.x - Finger(0)->position.x, SdlInput::kFingerSpread);
  Move(60, 90);
  Frame();
  // The mouse went from (50, 100) to (60, 90): 10 right and 10 up, doubled to 20 each. Up is
  // positive here because y is flipped.
  EXPECT_EQ(Finger(0)->deltaPosition, (engine::Vec2{20, 20}));
  EXPECT_EQ(Finger(1)->deltaPosition, (engine::Vec2{20, 20})) << "both fingers move together: a pan";
  Button(false, 60, 90);
  Frame();
  EXPECT_EQ(Finger(0)->phase, TouchPhase::Ended);
  EXPECT_EQ(Finger(1)->phase, TouchPhase::Ended);
  // Clears the two ended touches, so the pinch below starts with no finger down.
  Frame();

  // Two wheel steps away from the player: the pinch's fingers spread a step a frame, then lift.
  Wheel(2);
  Frame();
  const int a = SdlInput::kPinchFingers[0], b = SdlInput::kPinchFingers[1];
  ASSERT_NE(Finger(a), nullptr);
  EXPECT_EQ(Finger(a)->phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(state_.mouseScrollDelta().y, 0) << "with Ctrl the wheel pinches instead of scrolling";
  for (int step = 0; step < 2; ++step) {
    // The gap is measured anew before each frame, so both queued wheel steps must widen it by
    // kPinchStep on their own, not together in one jump.
    const float before = Finger(b)->position.x - Finger(a)->position.x;
    Frame();
    EXPECT_FLOAT_EQ(Finger(b)->position.x - Finger(a)->position.x, before + SdlInput::kPinchStep);
  }
  // The two frames beyond the idle count leave room for the fingers to be reported as ended and
  // then to disappear.
  for (int i = 0; i < SdlInput::kPinchIdleFrames + 2; ++i) Frame();
  EXPECT_EQ(state_.touchCount(), 0) << "the pinch lifts once the wheel rests";

  SDL_SetModState(KMOD_NONE);
  Wheel(-1);
  Frame();
  EXPECT_FLOAT_EQ(state_.mouseScrollDelta().y, -1);
  EXPECT_EQ(state_.touchCount(), 0);
}

TEST_F(SdlInputTest, TouchScreenFingersKeysAndWindowEvents) {
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  // SDL gives finger positions as fractions of the window, from the top left. On the 200 x 400
  // drawable, x is 0.25 * 200 = 50 and y is 400 - 0.25 * 400 = 300.
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.25f;
  Send(finger);
  // SDL's mouse made up from that finger is not a second pointer.
  SDL_Event fake{};
  fake.type = SDL_MOUSEBUTTONDOWN;
  fake.button.which = SDL_TOUCH_MOUSEID;
  fake.button.button = SDL_BUTTON_LEFT;
  Send(fake);
  Frame();
  ASSERT_EQ(state_.touchCount(), 1);
  EXPECT_GE(state_.GetTouch(0).fingerId, 4) << "clear of the mouse's fingers";
  EXPECT_EQ(state_.GetTouch(0).position, (engine::Vec2{50, 300}));

  struct Case {
    // windowEvent has a meaning only for SDL_WINDOWEVENT and key only for SDL_KEYDOWN; the other
    // rows leave them 0.
    Uint32 type;
    Uint8 windowEvent;
    SDL_Keycode key;
    WindowCommand expected;
  } cases[] = {
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, 0, WindowCommand::Pause},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, 0, WindowCommand::Pause},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, 0, WindowCommand::Resume},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, 0, WindowCommand::Resized},
      {SDL_QUIT, 0, 0, WindowCommand::Quit},
      {SDL_KEYDOWN, 0, SDLK_F12, WindowCommand::Screenshot},
      {SDL_KEYDOWN, 0, SDLK_F3, WindowCommand::ToggleOverlay},
      {SDL_KEYDOWN, 0, SDLK_ESCAPE, WindowCommand::None},  // a key of the game's own
      {SDL_KEYDOWN, 0, SDLK_a, WindowCommand::None},
  };
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    e.window.event = c.windowEvent;
    // SDL_Event is a union, so the key code is written for key events alone; in a window event the
    // same bytes hold that event's data.
    if (c.type == SDL_KEYDOWN) e.key.keysym.sym = c.key;
    EXPECT_EQ(Send(e), c.expected) << "event " << c.type << "/" << int(c.windowEvent) << "/" << c.key;
  }
  Frame();
  // A command of None does not mean the event was dropped: both keys were queued in the loop above
  // and show up as pressed in this one frame.
  EXPECT_TRUE(state_.GetKeyDown(engine::KeyCode::A));
  EXPECT_TRUE(state_.GetKeyDown(engine::KeyCode::Escape)) << "Escape is a key for the game as well";
}

}  // namespace
