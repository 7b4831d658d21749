// The vibrator stand-in keeps each vibration with its frame; a duration of
// zero or less makes none.
#include <gtest/gtest.h>

#include "services/platform/vibration.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesVibration = knk_test::ServicesFixture;
using services::Vibration;

TEST_F(ServicesVibration, KeepsEachVibrationWithItsFrame) {
  knk_test::TestEngine eng;
  Vibration& vibration = knk_test::CurrentServices().vibration();
  eng.Step(1);
  vibration.Vibrate(100);
  vibration.Vibrate(0);
  vibration.Vibrate(-5);
  eng.Step(2);
  vibration.Vibrate(40);
  ASSERT_EQ(vibration.calls().size(), 2u);
  EXPECT_EQ(vibration.calls()[0].milliseconds, 100);
  EXPECT_EQ(vibration.calls()[0].at.frame, 1u);
  EXPECT_EQ(vibration.calls()[1].milliseconds, 40);
  EXPECT_EQ(vibration.calls()[1].at.frame, 3u);
  EXPECT_NEAR(vibration.calls()[1].at.time, 3.0 / 60.0, 1e-6);
}

}  // namespace
