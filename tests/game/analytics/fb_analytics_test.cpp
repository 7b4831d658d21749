// The social SDK's start-up and events: events are lost until the SDK is
// initialised and sent after; the app activation goes out when it is
// initialised and on each return from the background; a failing SDK call is
// logged and swallowed; the object outlives its scene; iOS asks for 60 fps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/fb_analytics.h"
#include "services/social/social_sdk.h"
#include "tests/game/analytics/analytics_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using AnalyticsFBAnalytics = knk_test::AnalyticsFixture;
using game::AnalyticsManager;
using services::SocialSdk;

// Each test loads a scene whose single object carries the component under test, steps the engine
// frame by frame, and reads back what the social service recorded. Events enter through the static
// AnalyticsManager::LogFbEvent, as game code sends them, so the path from the manager to the
// service is covered too. The service is reached through CurrentServices, and its outcome has to
// be chosen before the frame in which it answers the initialisation call.
constexpr const char* kSocialScene = R"({"objects": [{"name": "Facebook", "components": [{"type": "FBAnalytics"}]}]})";

// Keeps the order of sending, so comparing with a one-element vector checks the count as well as
// the name.
std::vector<std::string> SocialEventNames() {
  std::vector<std::string> out;
  for (const auto& e : knk_test::CurrentServices().social().events()) out.push_back(e.name);
  return out;
}

TEST_F(AnalyticsFBAnalytics, EventsAreLostUntilTheSdkIsInitialisedAndSentAfter) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(kSocialScene).errors, 0);
  EXPECT_EQ(knk_test::CurrentServices().social().initCalls(), 1);  // at creation
  // Sent between the call to initialise and its answer. The two events share a name and differ in
  // level, so the parameters show which one arrived.
  AnalyticsManager::LogFbEvent("LevelStarted", "level", 1);
  eng.Step(1);  // the SDK answers
  ASSERT_TRUE(knk_test::CurrentServices().social().IsInitialized());
  AnalyticsManager::LogFbEvent("LevelStarted", "level", 2);
  EXPECT_EQ(SocialEventNames(), std::vector<std::string>{"LevelStarted"});
  EXPECT_EQ(knk_test::CurrentServices().social().events()[0].params, (SocialSdk::Params{{"level", 2}}));
  EXPECT_TRUE(eng.log().lines().empty());  // the lost one is lost quietly
}

TEST_F(AnalyticsFBAnalytics, TheAppIsActivatedOnInitialisationAndOnEveryReturnFromTheBackground) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(kSocialScene).errors, 0);
  // Held by reference: the sizes read further down include activations recorded later.
  const auto& activations = knk_test::CurrentServices().social().activations();
  EXPECT_TRUE(activations.empty());
  eng.Step(1);
  ASSERT_EQ(activations.size(), 1u);
  EXPECT_EQ(activations[0].frame, 1u);

  struct Change {
    bool paused;
    size_t activationsAfter;
  };
  // The totals run on from the one activation at initialisation: pausing leaves 1, returning makes
  // 2, pausing leaves 2, returning makes 3.
  const Change changes[] = {{true, 1}, {false, 2}, {true, 2}, {false, 3}};
  for (const Change& c : changes) {
    eng.engine().SetApplicationPaused(c.paused);
    eng.Step(1);
    EXPECT_EQ(activations.size(), c.activationsAfter) << (c.paused ? "to the background" : "back");
  }
}

TEST_F(AnalyticsFBAnalytics, AnSdkThatNeverInitialisesIsNeverActivatedNorSentTo) {
  knk_test::TestEngine eng;
  // Set before the load, because the component asks for initialisation as it is created.
  knk_test::CurrentServices().social().SetInitSucceeds(false);
  ASSERT_EQ(eng.Load(kSocialScene).errors, 0);
  // One frame more than a successful start needs, so a late answer is not mistaken for none.
  eng.Step(2);
  eng.engine().SetApplicationPaused(true);
  eng.engine().SetApplicationPaused(false);
  AnalyticsManager::LogFbEvent("LevelFailed", "level", 3);
  EXPECT_TRUE(knk_test::CurrentServices().social().activations().empty());
  EXPECT_TRUE(knk_test::CurrentServices().social().events().empty());
  EXPECT_TRUE(eng.log().lines().empty());
}

TEST_F(AnalyticsFBAnalytics, AFailureInsideTheSdkIsLoggedAndTheEventLost) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(kSocialScene).errors, 0);
  eng.Step(1);
  // Set after the SDK is up, so the failure meets the event call and not the start-up.
  knk_test::CurrentServices().social().SetLogFailure("connection reset");
  AnalyticsManager::LogFbEvent("LevelComplete", "level", 1);
  EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{"Analytics service is not initialized"});
  knk_test::CurrentServices().social().SetLogFailure("");
  // Its arrival alone shows that one failure does not stop later events and that the failed one is
  // not retried.
  AnalyticsManager::LogFbEvent("SkinPurchased", "skin", 2);
  EXPECT_EQ(SocialEventNames(), std::vector<std::string>{"SkinPurchased"});
}

TEST_F(AnalyticsFBAnalytics, TheObjectOutlivesItsSceneAndIOSAsksForSixtyFramesASecond) {
  struct Case {
    engine::RuntimePlatform platform;
    int frameRate;
  };
  const Case cases[] = {{engine::RuntimePlatform::Android, -1}, {engine::RuntimePlatform::IPhonePlayer, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(engine::PlatformName(c.platform));
    // The target rate outlives an engine, so a 60 left by an earlier case would spoil the Android
    // row.
    game::SetApplicationTargetFrameRate(-1);
    knk_test::TestEngine eng;
    eng.engine().platform().platform = c.platform;
    ASSERT_EQ(eng.Load(kSocialScene).errors, 0);
    EXPECT_EQ(game::ApplicationTargetFrameRate(), c.frameRate);
    eng.Step(1);
    // Taken before the unload, so the last check needs just the increase: the surviving object
    // still hears a return from the background.
    const size_t activated = knk_test::CurrentServices().social().activations().size();

    eng.world().UnloadScene();
    ASSERT_NE(eng.world().FindObjectOfType<game::FBAnalytics>(), nullptr);
    eng.engine().SetApplicationPaused(true);
    eng.engine().SetApplicationPaused(false);
    EXPECT_EQ(knk_test::CurrentServices().social().activations().size(), activated + 1);
  }
}

}  // namespace
