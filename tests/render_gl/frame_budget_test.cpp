// Keeping frames in their time: the scene's resolution follows long and
// short frames, and long frames that stay drop the quality once.
#include "render_gl/frame_budget.h"

#include <gtest/gtest.h>

namespace {

constexpr double kFrame = 1.0 / 60.0;

// `seconds` of frames that take `fullMs` at full resolution, and less as
// the scene is drawn smaller (pixel work goes with the area).
void Frames(gl::FrameBudget& budget, double fullMs, double seconds) {
  for (double t = 0; t < seconds; t += kFrame)
    budget.Record(fullMs * budget.scale() * budget.scale(), kFrame);
}

TEST(FrameBudget, LongFramesShrinkTheSceneAndShortOnesGiveItBack) {
  gl::FrameBudget budget;  // 33 ms a frame
  Frames(budget, 20, 2);
  EXPECT_EQ(budget.scale(), 1.0f) << "frames inside the budget keep full resolution";
  Frames(budget, 60, 3);
  // Settled where the frame fits: 60 ms x 0.69 x 0.69 is about 28 ms.
  EXPECT_NEAR(budget.scale(), 0.69f, 0.05f);
  Frames(budget, 400, 3);
  EXPECT_EQ(budget.scale(), 0.5f) << "never under half the resolution";
  Frames(budget, 10, 10);
  EXPECT_EQ(budget.scale(), 1.0f) << "back to full once frames are short";
}

TEST(FrameBudget, FramesLongForAFewSecondsDropToLowQualityOnce) {
  gl::FrameBudget budget;
  Frames(budget, 60, 1);
  Frames(budget, 10, 2);  // a hitch, then fine
  EXPECT_FALSE(budget.TakeDropToLow());
  Frames(budget, 400, 3.2);
  EXPECT_TRUE(budget.TakeDropToLow());
  EXPECT_FALSE(budget.TakeDropToLow()) << "told once";
  Frames(budget, 400, 5);
  EXPECT_FALSE(budget.TakeDropToLow()) << "and never again";
}

TEST(FrameBudget, AScaleKeptLowByTheBudgetCountsAsStruggling) {
  gl::FrameBudget budget;
  // 60 ms frames fit only at about 0.69 of the resolution: soon time for low quality.
  Frames(budget, 60, 2);
  EXPECT_FALSE(budget.TakeDropToLow());
  Frames(budget, 60, 2);
  EXPECT_TRUE(budget.TakeDropToLow());
}

}  // namespace
