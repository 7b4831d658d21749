// The ads object that the splash's cross-promotion manager wakes: kept
// across scene changes with its loaded ads, and woken once for the run.
#include <gtest/gtest.h>

#include "tests/game/assist/shipped_level.h"

namespace {

using KeptAdsObject = ads_test::AdsTest;

TEST_F(KeptAdsObject, IsWokenOnceAndKeptWithItsLoadedAdsWhenTheLevelLoadsAgain) {
  assist_test::ShippedLevel s;
  EXPECT_EQ(engine::PlayerPrefs::GetString("AndroidRewarded"), "test-rewarded");
  s.engine.StepSeconds(2);
  ASSERT_NE(s.service, nullptr);
  ASSERT_TRUE(s.service->HasSRewardedVideo());
  const engine::Ref<game::GoogleMobileAdsMediationScript> kept(s.service);
  const size_t requests = knk_test::CurrentServices().ads().loadRequests().size();

  ASSERT_TRUE(s.engine.engine().scenes().LoadSceneNow(2));  // the level again, as its restart button does
  s.engine.StepSeconds(2);
  EXPECT_TRUE(kept);
  EXPECT_EQ(s.engine.world().FindObjectsOfType<game::GoogleMobileAdsMediationScript>().size(), 1u);
  EXPECT_EQ(game::AdsManager::instance->admobscript.get(), kept.get());
  EXPECT_TRUE(kept->HasSRewardedVideo());  // the loaded video carried over
  EXPECT_EQ(knk_test::CurrentServices().ads().loadRequests().size(), requests);
  EXPECT_EQ(knk_test::CurrentServices().ads().initializeCalls(), 1);
  EXPECT_TRUE(game::AdRewardManager::RM);  // the new scene's dispatcher serves it
  EXPECT_NE(s.engine.world().Find("JOV Manager"), nullptr);  // the manager is kept too
}

}  // namespace
