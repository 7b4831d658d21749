// The cloud analytics stand-in: the dependency check completes on a worker
// thread of its own with the status set for the test, a held check waits
// until released, and a reset drops a check that has not completed.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "services/analytics/cloud_analytics.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesCloudAnalytics = knk_test::ServicesFixture;
using services::CloudAnalytics;
using services::DependencyStatus;

// What a completion saw; written on the worker, read after WaitForChecks.
struct Completion {
  std::optional<DependencyStatus> status;
  std::thread::id thread;
};

TEST_F(ServicesCloudAnalytics, TheCheckCompletesOnAWorkerThreadWithTheSetStatus) {
  for (DependencyStatus want : {DependencyStatus::Available, DependencyStatus::UnavailableMissing}) {
    SCOPED_TRACE(services::DependencyStatusName(want));
    services::Services services;
    CloudAnalytics& cloud = services.cloud();
    cloud.SetDependencyStatus(want);
    Completion seen;
    cloud.CheckAndFixDependenciesAsync([&seen](DependencyStatus s) {
      seen.status = s;
      seen.thread = std::this_thread::get_id();
    });
    EXPECT_EQ(cloud.checksStarted(), 1);
    cloud.WaitForChecks();
    ASSERT_TRUE(seen.status.has_value());
    EXPECT_EQ(*seen.status, want);
    EXPECT_NE(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(cloud.checksCompleted(), 1);
  }
}

TEST_F(ServicesCloudAnalytics, AHeldCheckCompletesOnlyOnceReleasedAndAResetDropsIt) {
  services::Services services;
  CloudAnalytics& cloud = services.cloud();
  std::atomic<int> calls = 0;
  cloud.HoldChecks();
  cloud.CheckAndFixDependenciesAsync([&calls](DependencyStatus) { ++calls; });
  EXPECT_EQ(cloud.checksCompleted(), 0);  // the worker waits for the release
  cloud.ReleaseChecks();
  cloud.WaitForChecks();
  EXPECT_EQ(calls, 1);

  cloud.HoldChecks();
  cloud.CheckAndFixDependenciesAsync([&calls](DependencyStatus) { ++calls; });
  cloud.Reset();  // releases and joins the held worker without calling back
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cloud.checksStarted(), 0);
}

TEST_F(ServicesCloudAnalytics, EventsKeepTheirParameterAndFrame) {
  knk_test::TestEngine eng;
  eng.Step(4);
  knk_test::CurrentServices().cloud().LogEvent("LevelEnded", "EventLevelFailed", "12");
  std::vector<CloudAnalytics::Event> events = knk_test::CurrentServices().cloud().events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "LevelEnded");
  EXPECT_EQ(events[0].parameterName, "EventLevelFailed");
  EXPECT_EQ(events[0].parameterValue, "12");
  EXPECT_TRUE(events[0].at.known);
  EXPECT_EQ(events[0].at.frame, 4u);
}

}  // namespace
