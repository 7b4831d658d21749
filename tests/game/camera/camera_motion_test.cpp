// The level camera: sensitivities scaled to the screen, pitch limits, the
// pan area from the scene and its shrinking with the zoom, pinches,
// inertia, wheel zoom and the hint zoom-out.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/camera/camera_rig.h"

namespace {

using camera_test::Rig;
using camera_test::RigShape;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;

// Drives the camera controls with scripted touches and wheel events, then compares their fields
// and the camera and pivot transforms with expected values. A RigShape describes the screen, the
// camera and the scene before the Rig is built, and StartPlay sets the controls going. Input is
// queued first and takes effect in the next Step, so the number of steps is part of each case. The
// parameterised suites keep their numbers in tables, while the single tests follow one gesture
// through several frames.
struct ScreenCase {
  int width, height;
  float zoomSensitivity;  // per pixel of pinch
  float panSensitivity;   // world units per pixel of two-finger pan
};

class CameraScreens : public testing::TestWithParam<ScreenCase> {};

// The two values move in opposite directions. From 1080 to 720 pixels wide, zoom per pixel falls
// from 0.03 to 0.02, while pan per pixel grows 1.5 times, so a pan across the full width covers
// the same world distance on both.
TEST_P(CameraScreens, SensitivitiesFollowTheScreenSize) {
  const ScreenCase& c = GetParam();
  RigShape shape;
  shape.screenWidth = c.width;
  shape.screenHeight = c.height;
  Rig rig(shape);
  rig.StartPlay();
  EXPECT_NEAR(rig.controls->zoomSensitivity, c.zoomSensitivity, 1e-6f);
  EXPECT_NEAR(rig.controls->senstivity, c.panSensitivity, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Phones, CameraScreens,
                         testing::Values(ScreenCase{1080, 1920, 0.03f, 0.0025f * std::sqrt(2.0f)},
                                         ScreenCase{720, 1280, 0.02f, 0.0025f * std::sqrt(2.0f * 1.5f * 1.5f)}),
                         [](const testing::TestParamInfo<ScreenCase>& i) {
                           // Gives names such as 720x1280; gtest needs them unique and free of
                           // punctuation.
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

struct PitchCase {
  const char* name;
  float startPitch;
  float dragY;  // pixels a frame, upward positive
  float pitch;  // after the drag and its inertia
};

class CameraPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(CameraPitch, StaysWithinTheLimits) {
  const PitchCase& c = GetParam();
  RigShape shape;
  shape.cameraEuler = {c.startPitch, 45, 0};
  Rig rig(shape);
  rig.StartPlay();
  // A zero drag sends no touch at all, so those rows test the placed view alone.
  if (c.dragY != 0) rig.Drag({540, 600}, {0, c.dragY}, 30);
  rig.StepSeconds(3);  // the flick's inertia runs out
  EXPECT_FLOAT_EQ(rig.controls->yRotationAxis, c.pitch);
  // The looser tolerance allows for the rounding when the angle is read back from the transform.
  EXPECT_NEAR(rig.camera->transform().eulerAngles().x, c.pitch, 1e-3f);
}

// A pitch of 350 is 10 degrees above the horizon, yet it is clamped as the plain number: 350 is
// over 80, so the view ends at 80 and not at 5.
INSTANTIATE_TEST_SUITE_P(
    Drags, CameraPitch,
    testing::Values(PitchCase{"UpwardFlattensToTheLowest", 30, 40, 5}, PitchCase{"DownwardSteepensToTheHighest", 30, -40, 80},
                    PitchCase{"PlacedLookingUpwardIsClampedToTheHighest", 350, 0, 80},
                    PitchCase{"PlacedWithinTheLimitsKeepsItsView", 30, 0, 30}),
    [](const testing::TestParamInfo<PitchCase>& i) { return std::string(i.param.name); });

TEST(Camera, AnUpwardDragLowersThePitchAndAFlickCoastsUntilControlIsTakenAway) {
  Rig rig;
  rig.StartPlay();
  // Just 20 pixels in all, which leaves the pitch room to coast before it meets the lower limit of
  // 5.
  rig.Drag({540, 600}, {0, 4}, 5);
  const float afterLift = rig.controls->yRotationAxis;
  EXPECT_LT(afterLift, 30);
  rig.Step(5);
  EXPECT_LT(rig.controls->yRotationAxis, afterLift);  // still turning after the finger lifted

  rig.controls->canControl = false;  // a pause: the camera stands still, the velocity waits
  // Position is enough to detect turning, since an orbiting camera moves around its pivot.
  const Vec3 standing = rig.camera->transform().position();
  const float waiting = rig.controls->yVelocity;
  rig.Step(30);
  EXPECT_EQ(rig.camera->transform().position(), standing);
  EXPECT_EQ(rig.controls->yVelocity, waiting);
  rig.controls->canControl = true;
  rig.Step();
  EXPECT_NE(rig.camera->transform().position(), standing);
}

TEST(Camera, HorizontalDragsAddUpWithoutWrappingTheYaw) {
  Rig rig;
  rig.StartPlay();
  // Each drag runs 900 pixels, from x 100 to 1000, then lifts and starts again, so the turns add
  // up over separate gestures.
  for (int i = 0; i < 12; ++i) rig.Drag({100, 600}, {30, 0}, 30);
  rig.StepSeconds(3);
  // The horizontal axis becomes degrees only after this product, whereas yRotationAxis already
  // holds the pitch in degrees.
  const float yaw = rig.controls->xRotationAxis * rig.controls->rotationSpeed;
  EXPECT_GT(yaw, 45 + 720);  // several full turns, kept as they are
}

struct PanCase {
  const char* name;
  float floorWidth;
  bool clouds;
  float limit;
};

class CameraPanArea : public testing::TestWithParam<PanCase> {};

TEST_P(CameraPanArea, ComesFromTheWidthOfWhatIsDrawnUnderTheTarget) {
  const PanCase& c = GetParam();
  RigShape shape;
  shape.floorWidth = c.floorWidth;
  shape.clouds = c.clouds;
  Rig rig(shape);
  rig.StartPlay();
  // A floor 9 units wide gives 4 each way, and with nothing drawn the limit is 0 rather than
  // negative, which pins the target in place.
  EXPECT_NEAR(rig.controls->ClampPanMovement.x, c.limit, 1e-4f);
  EXPECT_NEAR(rig.controls->ClampPanMovement.y, c.limit, 1e-4f);
  EXPECT_EQ(rig.controls->clampPanMovementDefault, rig.controls->ClampPanMovement);
  if (c.clouds) {
    engine::GameObject* clouds = rig.engine().world().Find("Clouds");
    ASSERT_NE(clouds, nullptr);
    // The clouds end up as a root object, outside the target whose drawn width sets the pan area.
    EXPECT_EQ(clouds->transform().parent(), nullptr);
    EXPECT_EQ(clouds->transform().position(), (Vec3{0, 6, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CameraPanArea,
                         testing::Values(PanCase{"NineUnitsWide", 9, false, 4}, PanCase{"NothingDrawn", 0, false, 0},
                                         PanCase{"CloudsDoNotCount", 9, true, 4}),
                         [](const testing::TestParamInfo<PanCase>& i) { return std::string(i.param.name); });

// Two fingers moving together, `frames` frames of `step` pixels each.
void TwoFingerPan(Rig& rig, Vec2 step, int frames) {
  // The fingers stay 300 pixels apart because both take the same step, so the gesture holds no
  // pinch.
  Vec2 a{400, 900}, b{700, 900};
  rig.Touch(0, TouchPhase::Began, a);
  rig.Touch(1, TouchPhase::Began, b);
  // The touches get a frame of their own, so the first move is measured from fingers already down.
  rig.Step();
  for (int i = 0; i < frames; ++i) {
    a = a + step;
    b = b + step;
    rig.Touch(0, TouchPhase::Moved, a);
    rig.Touch(1, TouchPhase::Moved, b);
    rig.Step();
  }
  // Lifted where they last were, so the final frame adds no movement.
  rig.Touch(0, TouchPhase::Ended, a);
  rig.Touch(1, TouchPhase::Ended, b);
  rig.Step();
}

struct ZoomPanCase {
  const char* name;
  float size;   // orthographic size held during the pan
  float reach;  // how far from its parent's origin the pivot may go
};

class CameraPanLimits : public testing::TestWithParam<ZoomPanCase> {};

TEST_P(CameraPanLimits, ShrinkAsTheViewZoomsOut) {
  const ZoomPanCase& c = GetParam();
  Rig rig;  // limits 4, orthographic range 2 to 5
  rig.camera->orthographicSize = c.size;
  rig.StartPlay();
  // 3600 by 1500 pixels in all, meant to push the pivot up against its limit.
  TwoFingerPan(rig, {60, 25}, 60);
  const Vec3 local = rig.pivot().localPosition();
  // The pan need not follow a world axis, so whichever of x and z went further is the one expected
  // at the limit.
  EXPECT_NEAR(std::max(std::abs(local.x), std::abs(local.z)), c.reach, 1e-4f);
  EXPECT_LE(std::abs(local.x), c.reach + 1e-4f);
  EXPECT_LE(std::abs(local.z), c.reach + 1e-4f);
  EXPECT_EQ(local.y, 0);
}

INSTANTIATE_TEST_SUITE_P(Zooms, CameraPanLimits,
                         testing::Values(ZoomPanCase{"Largest", 5, 0}, ZoomPanCase{"Halfway", 3.5f, 2},
                                         ZoomPanCase{"Smallest", 2, 4}),
                         [](const testing::TestParamInfo<ZoomPanCase>& i) { return std::string(i.param.name); });

TEST(Camera, APinchThatStandsStillLeavesTheTargetAtTheShownSize) {
  Rig rig;
  rig.StartPlay();
  rig.controls->cameraOrthographicSize = 5;  // as after the intro: the target above what is shown
  rig.Touch(0, TouchPhase::Began, {400, 900});
  rig.Touch(1, TouchPhase::Began, {700, 900});
  // The first frame takes the new touches; nothing is queued for the second, so the fingers count
  // as held still.
  rig.Step(2);  // the second frame: both fingers stationary
  EXPECT_GT(rig.camera->orthographicSize, 3.5f);  // one easing step toward the old target...
  EXPECT_FLOAT_EQ(rig.controls->cameraOrthographicSize, rig.camera->orthographicSize);  // ...then it falls back
  EXPECT_FALSE(rig.controls->canDrag);
}

TEST(Camera, ClosingFingersZoomOutAndOneLiftedFingerDoesNotOrbit) {
  Rig rig;
  rig.StartPlay();
  rig.Touch(0, TouchPhase::Began, {300, 900});
  rig.Touch(1, TouchPhase::Began, {800, 900});
  rig.Step();
  // Each finger moves 5 pixels a frame toward the other, closing the gap from 500 to 300 pixels.
  for (int i = 1; i <= 20; ++i) {
    rig.Touch(0, TouchPhase::Moved, {300.0f + 5 * i, 900});
    rig.Touch(1, TouchPhase::Moved, {800.0f - 5 * i, 900});
    rig.Step();
  }
  EXPECT_GT(rig.camera->orthographicSize, 3.5f);
  rig.Touch(1, TouchPhase::Ended, {700, 900});
  rig.Step();
  const float yaw = rig.controls->xRotationAxis;
  // The finger left down travels 400 pixels, which would turn the view plainly if it were taken as
  // an orbit drag.
  for (int i = 1; i <= 20; ++i) {
    rig.Touch(0, TouchPhase::Moved, {400.0f + 20 * i, 900});
    rig.Step();
  }
  EXPECT_NEAR(rig.controls->xRotationAxis, yaw, 1e-3f);
}

TEST(Camera, AnyPositiveWheelStepsThePerspectiveViewOneSmoothingStepIn) {
  float fovs[2];
  const float wheels[2] = {1, 0.001f};
  for (int i = 0; i < 2; ++i) {
    // A new rig for each wheel value, so both start from the same field of view.
    Rig rig;
    // The controls' mode and the camera's own flag are separate and are switched together, before
    // play starts.
    rig.controls->cameraProjection = game::CameraProjection::Perspective;
    rig.camera->orthographic = false;
    rig.StartPlay();
    engine::InputEvent wheel;
    wheel.kind = engine::InputEvent::Kind::Wheel;
    wheel.wheel = wheels[i];
    rig.engine().engine().input().Queue(wheel);
    rig.Step();
    fovs[i] = rig.camera->fieldOfView;
  }
  EXPECT_LT(fovs[0], 60);
  // Inputs a thousand times apart give the same view, so the sign of the wheel counts and its size
  // does not.
  EXPECT_FLOAT_EQ(fovs[0], fovs[1]);
}

TEST(Camera, TheHintZoomOutShowsTheWholeSceneCentredAndKeepsItCentred) {
  Rig rig;
  rig.StartPlay();
  TwoFingerPan(rig, {40, 0}, 30);
  // Without a pivot off centre first, the later check for the origin would prove nothing.
  ASSERT_NE(rig.pivot().position(), Vec3{});
  rig.controls->ShowHint_ZoomOut();
  rig.StepSeconds(1.1f);
  EXPECT_FALSE(rig.controls->canControl);
  EXPECT_FLOAT_EQ(rig.camera->orthographicSize, 5);
  EXPECT_EQ(rig.pivot().position(), Vec3{});
  rig.controls->canControl = true;  // the hint pointer has finished
  // At size 5 the pan limit is 0, so even with control back the gesture cannot move the pivot.
  TwoFingerPan(rig, {40, 10}, 30);
  EXPECT_EQ(rig.pivot().localPosition(), Vec3{});
}

}  // namespace
