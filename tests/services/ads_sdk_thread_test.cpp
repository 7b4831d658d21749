// The ads SDK stand-in's one worker thread: its initialisation completes on
// a thread of its own, and what that completion hands to the main thread
// runs there, in the next frame, and never before.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "services/ads/mobile_ads.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesAdsSdkThreads = knk_test::ServicesFixture;
using services::ads::InitializationStatus;
using services::ads::MobileAds;

TEST_F(ServicesAdsSdkThreads, TheCompletionRunsOnAWorkerAndItsHandOverInTheNextFrame) {
  knk_test::TestEngine eng;
  eng.Step(2);
  std::thread::id completedOn;  // written on the worker, read after the join
  std::optional<uint64_t> ranInFrame;
  std::thread::id ranOn;
  MobileAds& sdk = eng.services().ads();
  sdk.Initialize([&](const InitializationStatus& status) {
    completedOn = std::this_thread::get_id();
    EXPECT_EQ(status.readyAdapters.size(), 3u);
    sdk.RunOnMainThread([&] {
      ranInFrame = eng.engine().frame();
      ranOn = std::this_thread::get_id();
    });
  });
  sdk.WaitForInitialization();
  EXPECT_NE(completedOn, std::this_thread::get_id());
  EXPECT_FALSE(ranInFrame.has_value());  // nothing runs between frames
  eng.Step(1);
  ASSERT_TRUE(ranInFrame.has_value());
  EXPECT_EQ(*ranInFrame, 3u);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(sdk.initializationsCompleted(), 1);
}

TEST_F(ServicesAdsSdkThreads, WithoutATestWaitingTheMainThreadStillTakesTheHandOverOnAFixedFrame) {
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    knk_test::TestEngine eng;
    eng.Step(1);
    std::optional<uint64_t> ranInFrame;
    MobileAds& sdk = eng.services().ads();
    sdk.Initialize(
        [&](const InitializationStatus&) { sdk.RunOnMainThread([&] { ranInFrame = eng.engine().frame(); }); });
    eng.Step(3);
    ASSERT_TRUE(ranInFrame.has_value());
    EXPECT_EQ(*ranInFrame, 3u);  // the worker is waited for in frame 2; its hand-over runs in frame 3
  }
}

}  // namespace
