// The cloud analytics start-up: the dependency check runs on the service's
// worker; events before it completes are lost, events after it are sent; a
// failed check logs one error with the status and loses events for the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/analytics/init_firebase.h"
#include "services/analytics/cloud_analytics.h"
#include "tests/game/analytics/analytics_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using AnalyticsInitFireBase = knk_test::AnalyticsFixture;
using game::InitFireBase;
using services::CloudAnalytics;
using services::DependencyStatus;

constexpr const char* kCloudScene = R"({"objects": [{"name": "Firebase", "components": [{"type": "InitFireBase"}]}]})";

std::vector<std::string> CloudValues() {
  std::vector<std::string> out;
  for (const auto& e : knk_test::CurrentServices().cloud().events()) out.push_back(e.parameterValue);
  return out;
}

TEST_F(AnalyticsInitFireBase, EventsBeforeTheCheckCompletesAreLostAndAfterItSent) {
  knk_test::TestEngine eng;
  CloudAnalytics& cloud = knk_test::CurrentServices().cloud();
  cloud.HoldChecks();  // the check completes when the test says
  ASSERT_EQ(eng.Load(kCloudScene).errors, 0);
  EXPECT_EQ(cloud.checksStarted(), 0);  // not before the first frame
  eng.Step(1);
  EXPECT_EQ(cloud.checksStarted(), 1);

  InitFireBase::FireBaseEvent("LevelPlaying", "EventlevelStart", "1");
  eng.Step(5);
  InitFireBase::FireBaseEvent("LevelPlaying", "EventlevelStart", "2");
  EXPECT_TRUE(cloud.events().empty());
  EXPECT_FALSE(InitFireBase::isFireBaseInitialized);

  cloud.ReleaseChecks();
  cloud.WaitForChecks();
  EXPECT_TRUE(InitFireBase::isFireBaseInitialized);
  InitFireBase::FireBaseEvent("LevelPlaying", "EventlevelStart", "3");
  EXPECT_EQ(CloudValues(), std::vector<std::string>{"3"});  // nothing was queued
  EXPECT_TRUE(eng.log().lines().empty());
}

TEST_F(AnalyticsInitFireBase, AFailedCheckLogsItsStatusAndLosesEveryEvent) {
  for (DependencyStatus status : {DependencyStatus::UnavailableMissing, DependencyStatus::UnavailableUpdateRequired}) {
    const std::string name = services::DependencyStatusName(status);
    SCOPED_TRACE(name);
    InitFireBase::isFireBaseInitialized = false;
    knk_test::TestEngine eng;
    knk_test::CurrentServices().cloud().SetDependencyStatus(status);
    ASSERT_EQ(eng.Load(kCloudScene).errors, 0);
    eng.Step(1);
    knk_test::CurrentServices().cloud().WaitForChecks();
    ASSERT_EQ(eng.log().lines().size(), 1u);
    EXPECT_EQ(eng.log().lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(eng.log().lines()[0].text, "Could not resolve all cloud analytics dependencies: " + name);
    eng.Step(60);
    InitFireBase::FireBaseEvent("LevelEnded", "EventLevelFailed", "4");
    EXPECT_FALSE(InitFireBase::isFireBaseInitialized);
    EXPECT_TRUE(knk_test::CurrentServices().cloud().events().empty());
  }
}

// The flag is cleared only by a component starting again, and stays clear
// until that component's own check has passed.
TEST_F(AnalyticsInitFireBase, AComponentStartingAgainClearsTheFlagUntilItsCheckPasses) {
  knk_test::TestEngine eng;
  CloudAnalytics& cloud = knk_test::CurrentServices().cloud();
  ASSERT_EQ(eng.Load(kCloudScene).errors, 0);
  eng.Step(1);
  cloud.WaitForChecks();
  ASSERT_TRUE(InitFireBase::isFireBaseInitialized);

  cloud.HoldChecks();
  eng.world().CreateObject("Firebase again").AddComponent<InitFireBase>();
  EXPECT_TRUE(InitFireBase::isFireBaseInitialized);  // until it starts
  eng.Step(1);
  EXPECT_FALSE(InitFireBase::isFireBaseInitialized);
  InitFireBase::FireBaseEvent("LevelPlaying", "EventlevelStart", "5");
  cloud.ReleaseChecks();
  cloud.WaitForChecks();
  EXPECT_TRUE(InitFireBase::isFireBaseInitialized);
  EXPECT_TRUE(cloud.events().empty());
  EXPECT_EQ(cloud.checksStarted(), 2);
}

}  // namespace
