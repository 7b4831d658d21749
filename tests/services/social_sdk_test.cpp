// The social SDK stand-in: initialisation answers in the next frame, a
// failed one answers but stays uninitialised, and calls made too early or
// while a failure is set throw, as the phone SDK's do.
#include <gtest/gtest.h>

#include "services/social/social_sdk.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesSocialSdk = knk_test::ServicesFixture;
using services::SocialSdk;
using services::SocialSdkError;

TEST_F(ServicesSocialSdk, InitialisationAnswersInTheNextFrameWithTheOutcomeSet) {
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "succeeds" : "fails");
    knk_test::TestEngine eng;
    SocialSdk& sdk = eng.services().social();
    sdk.SetInitSucceeds(succeeds);
    int answers = 0;
    sdk.Init([&] { ++answers; });
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(sdk.IsInitialized());
    eng.Step(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(sdk.IsInitialized(), succeeds);
    eng.Step(3);
    EXPECT_EQ(answers, 1);
  }
}

TEST_F(ServicesSocialSdk, CallsBeforeInitialisationAndSetFailuresThrowAndAreNotKept) {
  knk_test::TestEngine eng;
  SocialSdk& sdk = knk_test::CurrentServices().social();
  EXPECT_THROW(sdk.ActivateApp(), SocialSdkError);
  EXPECT_THROW(sdk.LogAppEvent("LevelStarted", std::nullopt, {{"level", 1}}), SocialSdkError);

  sdk.Init({});
  eng.Step(1);
  sdk.SetLogFailure("network is down");
  EXPECT_THROW(sdk.LogAppEvent("LevelStarted", std::nullopt, {{"level", 1}}), SocialSdkError);
  EXPECT_TRUE(sdk.events().empty());
  sdk.SetLogFailure("");
  sdk.LogAppEvent("LevelStarted", 2.5f, {{"level", 1}});
  ASSERT_EQ(sdk.events().size(), 1u);
  EXPECT_EQ(sdk.events()[0].valueToSum, 2.5f);
  EXPECT_EQ(sdk.events()[0].at.frame, 1u);
}

}  // namespace
