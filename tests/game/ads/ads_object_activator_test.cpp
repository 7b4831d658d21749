// The first level's ads object: woken once for the run with the test ad
// unit ids, kept across scene changes, and not doubled when a later scene
// brings its own copy.
#include <gtest/gtest.h>

#include "tests/game/assist/shipped_level.h"

namespace {

using AdsObject = ads_test::AdsTest;
using services::ads::AdFormat;
using services::ads::MobileAds;

TEST_F(AdsObject, IsWokenOnceAndKeptWithItsLoadedAdsWhenTheLevelLoadsAgain) {
  assist_test::ShippedLevel s;
  EXPECT_EQ(engine::PlayerPrefs::GetString("AndroidRewarded"), "test-rewarded");
  s.engine.StepSeconds(2);
  ASSERT_NE(s.service, nullptr);
  ASSERT_TRUE(s.service->HasSRewardedVideo());
  const engine::Ref<game::GoogleMobileAdsMediationScript> kept(s.service);
  const size_t requests = MobileAds::Instance().loadRequests().size();

  ASSERT_TRUE(s.engine.engine().scenes().LoadSceneNow(2));  // the level again, as its restart button does
  s.engine.StepSeconds(2);
  EXPECT_TRUE(kept);
  EXPECT_EQ(s.engine.world().FindObjectsOfType<game::GoogleMobileAdsMediationScript>().size(), 1u);
  EXPECT_EQ(game::AdsManager::instance->admobscript.get(), kept.get());
  EXPECT_TRUE(kept->HasSRewardedVideo());  // the loaded video carried over
  EXPECT_EQ(MobileAds::Instance().loadRequests().size(), requests);
  EXPECT_EQ(MobileAds::Instance().initializeCalls(), 1);
  EXPECT_TRUE(game::AdRewardManager::RM);  // the new scene's dispatcher serves it
}

TEST_F(AdsObject, LeavesAdUnitIdsAlreadyStoredAsTheyAre) {
  knk_test::TestEngine eng(assist_test::ShippedLevel::Options());
  engine::PlayerPrefs::SetString("AndroidRewarded", "from-the-server");
  eng.engine().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
  ASSERT_TRUE(eng.engine().scenes().LoadSceneNow(2));
  EXPECT_EQ(engine::PlayerPrefs::GetString("AndroidRewarded"), "from-the-server");
  EXPECT_EQ(engine::PlayerPrefs::GetString("AndriodInterstitial"), "test-interstitial");
  eng.Step(3);
  ASSERT_NE(MobileAds::Instance().loadRequests().size(), 0u);
  EXPECT_EQ(MobileAds::Instance().loadRequests()[0].format, AdFormat::Rewarded);
  EXPECT_EQ(MobileAds::Instance().loadRequests()[0].unitId, "from-the-server");
}

}  // namespace
