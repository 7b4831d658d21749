// The mouse wheel in the first level as shipped: one notch zooms the camera
// about as far as a short pinch, through the same easing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "game/camera/camera_motion_controls.h"
#include "tests/game/hidden/shipped_level1.h"

namespace {

using engine::InputEvent;
using engine::TouchPhase;

enum class Move { None, Pinch, Notch };

// The camera's orthographic size half a second after the move, begun once
// the intro has handed the camera to the player.
float SizeAfter(Move move) {
  spine_test::Shipped s;
  s.engine.StepSeconds(8);
  auto* controls = engine::Camera::main()->gameObject().GetComponent<game::CameraMotionControls>();
  EXPECT_TRUE(controls->canControl && !controls->preLevelStart);
  engine::InputState& in = s.engine.engine().input();
  auto touch = [&](int id, TouchPhase phase, float x) {
    InputEvent e;
    e.id = id;
    e.phase = phase;
    e.position = {x, 960};
    in.Queue(e);
  };
  if (move == Move::Pinch) {
    // Fingers closing by a tenth of the screen's width in a fifth of a second.
    touch(0, TouchPhase::Began, 340);
    touch(1, TouchPhase::Began, 740);
    s.engine.Step();
    for (int i = 1; i <= 12; ++i) {
      touch(0, TouchPhase::Moved, 340 + 4.5f * static_cast<float>(i));
      touch(1, TouchPhase::Moved, 740 - 4.5f * static_cast<float>(i));
      s.engine.Step();
    }
    touch(0, TouchPhase::Ended, 394);
    touch(1, TouchPhase::Ended, 686);
  } else if (move == Move::Notch) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.wheel = 1;  // away from the user: the view grows, as closing fingers do
    in.Queue(e);
    s.engine.Step(13);
  } else {
    s.engine.Step(13);
  }
  s.engine.StepSeconds(0.5f);
  return engine::Camera::main()->orthographicSize;
}

TEST(WheelZoom, ANotchZoomsAboutAsFarAsAShortPinch) {
  const float still = SizeAfter(Move::None);
  const float pinch = SizeAfter(Move::Pinch) - still;
  const float notch = SizeAfter(Move::Notch) - still;
  ASSERT_GT(pinch, 0.2f) << "closing fingers zoom out";
  EXPECT_GT(notch, pinch * 0.6f) << notch << " " << pinch;
  EXPECT_LT(notch, pinch * 1.5f);
}

TEST(WheelZoom, TheAxisPaysANotchOutOverFramesAndATurnBackCancelsIt) {
  engine::InputState in;
  auto wheel = [&](float steps) {
    InputEvent e;
    e.kind = InputEvent::Kind::Wheel;
    e.wheel = steps;
    in.Queue(e);
  };
  auto frames = [&](int n) {
    float sum = 0;
    for (int i = 0; i < n; ++i) {
      in.BeginFrame(1.0f / 60);
      sum += in.GetAxis("Mouse ScrollWheel");
    }
    return sum;
  };
  wheel(1);
  const float perFrame = engine::InputState::kWheelAxisPerFrame;
  const int framesPerStep = static_cast<int>(engine::InputState::kWheelFramesPerStep);
  EXPECT_FLOAT_EQ(frames(framesPerStep), perFrame * framesPerStep);
  EXPECT_EQ(frames(3), 0);  // paid out
  EXPECT_EQ(in.mouseScrollDelta().y, 0);

  wheel(1);
  frames(2);
  wheel(-1);  // a notch back pays the owed part back first
  EXPECT_NEAR(frames(2 * framesPerStep), -2 * perFrame, 1e-5);
  EXPECT_EQ(frames(3), 0);

  wheel(100);  // a spin owes a few notches at most
  EXPECT_FLOAT_EQ(frames(100), perFrame * framesPerStep * engine::InputState::kWheelStepsOwedAtMost);
}

}  // namespace
