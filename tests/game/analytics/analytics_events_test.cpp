// The level events of the analytics table as the facades send them: for a
// session that wins level 1 and then loses level 2, what each of the three
// services receives, in order (the level controllers make these calls at a
// level's start, win and loss).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/init_firebase.h"
#include "services/analytics/cloud_analytics.h"
#include "services/analytics/progression_analytics.h"
#include "services/social/social_sdk.h"
#include "tests/game/analytics/analytics_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using AnalyticsEvents = knk_test::AnalyticsFixture;
using game::AnalyticsManager;
using game::GAEvent;
using game::InitFireBase;
using services::ProgressionStatus;
namespace ev = game::analytics_events;

// One moment of a level, as a controller reports it: the three calls in order.
struct Moment {
  GAEvent progress;
  const char* cloudEvent;
  const char* cloudParameter;
  const char* socialEvent;
  int level;
};

void Report(const Moment& m) {
  const std::string level = std::to_string(m.level);
  AnalyticsManager::GA_Event(m.progress, level);
  InitFireBase::FireBaseEvent(m.cloudEvent, m.cloudParameter, level);
  AnalyticsManager::LogFbEvent(m.socialEvent, ev::kLevelKey, m.level);
}

// The scene's analytics object with every service ready.
void StartServices(knk_test::TestEngine& eng) {
  eng.engine().platform().appVersion = "2.3.1";
  ASSERT_EQ(eng.Load(knk_test::kAnalyticsScene).errors, 0);
  eng.Step(1);  // the cloud check starts; the social SDK answers
  knk_test::CurrentServices().cloud().WaitForChecks();
  ASSERT_TRUE(InitFireBase::isFireBaseInitialized);
  ASSERT_TRUE(knk_test::CurrentServices().social().IsInitialized());
}

TEST_F(AnalyticsEvents, AWonFirstLevelAndALostSecondReachEveryServiceAsInTheTable) {
  knk_test::TestEngine eng;
  StartServices(eng);

  const Moment session[] = {
      {GAEvent::Started, ev::kLevelPlaying, ev::kEventLevelStart, ev::kLevelStarted, 1},       // events 1-3
      {GAEvent::Completed, ev::kLevelEnded, ev::kEventLevelCompleted, ev::kLevelComplete, 1},  // events 4-6
      {GAEvent::Started, ev::kLevelPlaying, ev::kEventLevelStart, ev::kLevelStarted, 2},
      {GAEvent::Failed, ev::kLevelEnded, ev::kEventLevelFailed, ev::kLevelFailed, 2},  // events 7-9
  };
  for (const Moment& m : session) Report(m);

  struct Progression {
    ProgressionStatus status;
    const char* level;
  };
  const Progression wantProgression[] = {
      {ProgressionStatus::Start, "1"},
      {ProgressionStatus::Complete, "1"},
      {ProgressionStatus::Start, "2"},
      {ProgressionStatus::Fail, "2"},
  };
  const auto& progression = knk_test::CurrentServices().progression().events();
  ASSERT_EQ(progression.size(), 4u);
  for (size_t i = 0; i < progression.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(progression[i].status, wantProgression[i].status);
    EXPECT_EQ(progression[i].progression01, "2.3.1");
    EXPECT_EQ(progression[i].progression02, wantProgression[i].level);
    EXPECT_TRUE(progression[i].afterInitialize);
  }

  struct Cloud {
    const char* name;
    const char* parameter;
    const char* value;
  };
  const Cloud wantCloud[] = {
      {"LevelPlaying", "EventlevelStart", "1"},
      {"LevelEnded", "EventLevelCompleted", "1"},
      {"LevelPlaying", "EventlevelStart", "2"},
      {"LevelEnded", "EventLevelFailed", "2"},
  };
  const auto cloud = knk_test::CurrentServices().cloud().events();
  ASSERT_EQ(cloud.size(), 4u);
  for (size_t i = 0; i < cloud.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cloud[i].name, wantCloud[i].name);
    EXPECT_EQ(cloud[i].parameterName, wantCloud[i].parameter);
    EXPECT_EQ(cloud[i].parameterValue, wantCloud[i].value);
  }

  struct Social {
    const char* name;
    int level;
  };
  const Social wantSocial[] = {{"LevelStarted", 1}, {"LevelComplete", 1}, {"LevelStarted", 2}, {"LevelFailed", 2}};
  const auto& social = knk_test::CurrentServices().social().events();
  ASSERT_EQ(social.size(), 4u);
  for (size_t i = 0; i < social.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(social[i].name, wantSocial[i].name);
    EXPECT_FALSE(social[i].valueToSum.has_value());
    EXPECT_EQ(social[i].params, (services::SocialSdk::Params{{"level", wantSocial[i].level}}));
  }
  EXPECT_TRUE(eng.log().lines().empty());
}

TEST_F(AnalyticsEvents, NoneOrAnUnknownProgressSendsNothing) {
  knk_test::TestEngine eng;
  StartServices(eng);
  AnalyticsManager::GA_Event(GAEvent::None, "1");
  AnalyticsManager::GA_Event(static_cast<GAEvent>(7), "1");
  EXPECT_TRUE(knk_test::CurrentServices().progression().events().empty());
}

// Progression events go out without a readiness check; the service is
// started by the component's creation, before any level's Start reports.
TEST_F(AnalyticsEvents, TheProgressionServiceStartsWhenTheComponentIsCreated) {
  knk_test::TestEngine eng;
  AnalyticsManager::GA_Event(GAEvent::Started, "1");
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Analytics", "components": [{"type": "AnalyticsManager"}]}]})").errors,
            0);
  EXPECT_EQ(knk_test::CurrentServices().progression().initializeCalls(), 1);
  AnalyticsManager::GA_Event(GAEvent::Completed, "1");
  const auto& events = knk_test::CurrentServices().progression().events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].afterInitialize);
  EXPECT_TRUE(events[1].afterInitialize);
}

}  // namespace
