// The ads service on the stand-in SDK: the consent hand-over, the reload
// poll, what a rewarded video's end dispatches, formats switched off by an
// empty id, the one banner, and showing only what is loaded.
#include <gtest/gtest.h>

#include "services/ads/mediation_networks.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using ads_test::AdsScene;
using ads_test::AdsSetup;
using ads_test::Behaviour;
using game::RewardType;
using services::ads::AdFormat;
using AdsService = ads_test::AdsTest;

int Requests(AdFormat format) {
  int n = 0;
  for (const auto& r : knk_test::CurrentServices().ads().loadRequests()) n += r.format == format;
  return n;
}

TEST_F(AdsService, ConsentIsPassedToTheThreeNetworksOnlyWhenAcceptedAndNotYetPassed) {
  struct Case {
    int before;
    bool passed;
    int after;
  } cases[] = {{1, true, 2}, {2, false, 2}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Clean();
    AdsSetup setup;
    setup.consent = c.before;
    AdsScene s(setup);  // the service's creation
    using namespace services::ads;
    services::Services& sent = knk_test::CurrentServices();
    EXPECT_EQ(sent.gdprNetwork().gdprConsent(), c.passed ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(sent.ageNetwork().hasUserConsent(), c.passed ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(sent.flagNetwork().consent(), c.passed ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("ConsentPopUp"), c.after);
    EXPECT_EQ(sent.ageNetwork().isAgeRestrictedUser(), std::nullopt);  // only RestrictAge sets it
  }
}

TEST_F(AdsService, ThePollReplacesARewardedAdStillLoadingAfterFiveSecondsAndSetsItsDelayBackToFive) {
  AdsSetup setup;
  setup.behaviour = Behaviour(7);
  AdsScene s(setup);
  s.engine.Step(3);
  ASSERT_TRUE(s.service->isAdmobInitialize);
  const uint64_t first = s.service->rewardedAd->serial();
  s.engine.StepSeconds(4.9f);
  EXPECT_EQ(Requests(AdFormat::Rewarded), 1);
  while (Requests(AdFormat::Rewarded) == 1) s.engine.Step(1);
  EXPECT_EQ(s.service->delayValue, 5.0f);  // set, not added
  EXPECT_NE(s.service->rewardedAd->serial(), first);
  EXPECT_EQ(Requests(AdFormat::Interstitial), 2);  // the interstitial was still loading too

  s.engine.StepSeconds(2);  // the dropped ad's load ends: it only logs
  EXPECT_TRUE(s.Logged("HandleRewardedAdLoaded event received"));
  EXPECT_FALSE(s.service->HasSRewardedVideo());
}

// Which way the dispatcher was called, told by what the refusal does to a
// type without an effect of its own.
TEST_F(AdsService, AVideoDispatchesTrueOnlyWhenWatchedToItsEnd) {
  struct Case {
    const char* name;
    bool watchToEnd;
    bool failShows;
    bool pressClose;
    bool granted;
  } cases[] = {{"watched", true, false, false, true},
               {"closed early by the viewer", false, false, false, false},
               {"closed early by its button", true, false, true, false},
               {"failed to show", true, true, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    AdsSetup setup;
    setup.behaviour = Behaviour(0.5, c.watchToEnd, 3, false, c.failShows);
    AdsScene s(setup);
    s.StartAndLoad(0.5f);
    ASSERT_TRUE(s.facade->HasRewardedVideo());
    s.dispatcher->rewardType = RewardType::SkipCheckpoint;
    s.facade->ShowRewardedVideo();
    s.engine.Step(2);
    if (c.pressClose) {
      EXPECT_TRUE(knk_test::CurrentServices().ads().PressClose());
    }
    s.engine.StepSeconds(4);
    EXPECT_EQ(s.dispatcher->rewardType, c.granted ? RewardType::SkipCheckpoint : RewardType::None);
    EXPECT_EQ(s.Logged("HandleRewardedAdRewarded event received for 1 Reward"), c.granted);
    EXPECT_FALSE(s.service->earnedReward);
  }
}

TEST_F(AdsService, AShownRewardedAdIsReplacedWithinFiveSecondsWhileItsOwnEventsStillDispatch) {
  AdsSetup setup;
  setup.behaviour = Behaviour(0.5, true, 8);
  AdsScene s(setup);
  s.StartAndLoad(0.5f);
  const auto shown = s.service->rewardedAd;
  s.dispatcher->rewardType = RewardType::SkipCheckpoint;
  s.facade->ShowRewardedVideo();
  s.engine.StepSeconds(5.6f);
  EXPECT_NE(s.service->rewardedAd, shown);  // a new one was asked for and has loaded
  EXPECT_TRUE(s.service->HasSRewardedVideo());
  EXPECT_EQ(knk_test::CurrentServices().ads().adsOnScreen().front(), shown);  // the first is still on screen
  s.engine.StepSeconds(3);
  EXPECT_TRUE(knk_test::CurrentServices().ads().adsOnScreen().empty());
  EXPECT_EQ(s.Count("HandleRewardedAdClosed event received"), 1);
  EXPECT_EQ(s.dispatcher->rewardType, RewardType::SkipCheckpoint);  // granted
}

TEST_F(AdsService, AnEmptyRewardedIdSwitchesRewardedVideosOffButNotInterstitials) {
  AdsSetup setup;
  setup.rewardedId = "";
  setup.behaviour = Behaviour(0.5);
  AdsScene s(setup);
  s.StartAndLoad(12);
  EXPECT_EQ(Requests(AdFormat::Rewarded), 0);
  EXPECT_FALSE(s.facade->HasRewardedVideo());
  EXPECT_TRUE(s.service->InterstitialLoaded());
}

TEST_F(AdsService, TheBannerIsAskedForOnceTenSecondsAfterTheFacadeWakes) {
  AdsScene s;
  s.engine.StepSeconds(9.9f);
  EXPECT_EQ(Requests(AdFormat::Banner), 0);
  EXPECT_FALSE(s.service->IsBannerLoaded());
  s.engine.StepSeconds(0.2f);
  EXPECT_EQ(Requests(AdFormat::Banner), 1);
  EXPECT_TRUE(s.service->IsBannerLoaded());
  EXPECT_EQ(s.service->bannerView->size().width, 1080);  // the safe area's width
  s.engine.StepSeconds(30);
  EXPECT_EQ(Requests(AdFormat::Banner), 1);
  EXPECT_NE(s.engine.world().Find("TestBanner"), nullptr);
}

TEST_F(AdsService, OnlyWhatIsLoadedIsShown) {
  AdsSetup setup;
  setup.behaviour = Behaviour(1);
  AdsScene s(setup);
  s.engine.Step(1);
  // Before the SDK is ready: no ad objects at all.
  s.service->ShowInterstitial();
  s.service->ShowFreeModeAd();
  s.service->ShowRewardedVideo();
  EXPECT_EQ(s.engine.log().Texts(), std::vector<std::string>{"Rewarded ad is not ready yet"});
  s.engine.Step(3);  // requested, still loading
  s.service->ShowInterstitial();
  EXPECT_TRUE(s.Logged("Interstitial is not ready yet"));
  s.engine.StepSeconds(1);
  s.service->ShowFreeModeAd();  // the rewarded video comes first
  s.engine.Step(1);
  ASSERT_EQ(knk_test::CurrentServices().ads().adsOnScreen().size(), 1u);
  EXPECT_EQ(knk_test::CurrentServices().ads().adsOnScreen()[0]->format(), AdFormat::Rewarded);
  s.service->ShowFreeModeAd();  // then the interstitial
  s.engine.Step(1);
  ASSERT_EQ(knk_test::CurrentServices().ads().adsOnScreen().size(), 2u);
  EXPECT_EQ(knk_test::CurrentServices().ads().adsOnScreen()[1]->format(), AdFormat::Interstitial);
}

}  // namespace
