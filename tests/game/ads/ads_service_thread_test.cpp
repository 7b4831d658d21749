// The ads service's start: the SDK's completion arrives on a worker thread
// and only hands over to the main thread, where the service becomes ready
// and asks for its first ads.
#include <gtest/gtest.h>

#include "services/ads/mediation_networks.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using ads_test::AdsScene;
using AdsServiceStart = ads_test::AdsTest;

TEST_F(AdsServiceStart, TheSdksCompletionReachesTheServiceOnTheMainThreadAFrameAfterTheWorkerEnds) {
  AdsScene s;
  s.engine.Step(1);  // Start: the SDK is asked to initialise
  EXPECT_EQ(knk_test::CurrentServices().ads().initializeCalls(), 1);
  EXPECT_TRUE(knk_test::CurrentServices().ads().pauseAppOnBackground());
  EXPECT_EQ(knk_test::CurrentServices().ageNetwork().initializeCalls(), 1);
  knk_test::CurrentServices().ads().WaitForInitialization();
  EXPECT_EQ(knk_test::CurrentServices().ads().initializationsCompleted(), 1);
  EXPECT_FALSE(s.service->isAdmobInitialize);  // the worker only handed over
  EXPECT_EQ(s.service->rewardedAd, nullptr);
  s.engine.Step(2);
  EXPECT_TRUE(s.service->isAdmobInitialize);
  ASSERT_NE(s.service->rewardedAd, nullptr);
  ASSERT_NE(s.service->interstitial, nullptr);
  EXPECT_EQ(knk_test::CurrentServices().ads().loadRequests().size(), 2u);
  EXPECT_FLOAT_EQ(s.service->delayValue, 5 - s.engine.dt());  // the poll started counting in that frame
}

}  // namespace
