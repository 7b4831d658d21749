// The revive offer of the first level: paying with cash, watching a video,
// declining, and the two countdowns that lapse the offer, through the
// pop-up's own buttons.
#include <gtest/gtest.h>

#include "tests/game/assist/shipped_level.h"

namespace {

using assist_test::kReviveCash;
using assist_test::kReviveClose;
using assist_test::kReviveVideo;
using assist_test::ShippedLevel;
using game::GameState;
using game::RewardType;
using Revive = assist_test::AssistTest;

services::ads::AdsBehaviour NoVideos() { return ads_test::Behaviour(1, true, 3, /*failLoads=*/true); }

TEST_F(Revive, PayingTheExactPriceLeavesNoCashAndGivesTwentyFiveSecondsOfPlay) {
  ShippedLevel s({.cash = 50});
  s.StartPlay();
  s.TimeUp();
  EXPECT_TRUE(s.screens->revive->activeSelf());
  EXPECT_EQ(s.screens->playerCash->text, "50");
  ASSERT_TRUE(s.Press(kReviveCash));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 0);
  EXPECT_EQ(s.screens->playerCash->text, "0");
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_NEAR(s.Left(), 25, 0.05);  // added to what the last frame overshot
  EXPECT_FALSE(s.screens->revive->activeSelf());
  s.engine.StepSeconds(10);
  EXPECT_NEAR(s.Left(), 15, 0.05);  // play goes on
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

// Each row: the cash, whether a rewarded video is there, and when the
// offer lapses into a lost level (0: it waits for the player).
TEST_F(Revive, TheOfferLapsesOnlyWhenEveryLiveButtonHasRunOut) {
  struct Case {
    const char* name;
    int cash;
    bool video;
    float lapsesAfter;
  } cases[] = {{"cash one below the price, a video", 49, true, 5},
               {"cash enough, never a video", 50, false, 5},
               {"neither", 49, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    ShippedLevel s({.cash = c.cash, .ads = c.video ? services::ads::AdsBehaviour{} : NoVideos()});
    s.StartPlay();
    s.TimeUp();
    EXPECT_EQ(s.Group(kReviveCash)->interactable, c.cash >= 50);
    EXPECT_EQ(s.Group(kReviveCash)->alpha, c.cash >= 50 ? 1.0f : 0.5f);
    EXPECT_EQ(s.Group(kReviveVideo)->interactable, c.video);
    if (c.lapsesAfter > 0) {
      s.engine.StepSeconds(c.lapsesAfter - 0.1f);
      EXPECT_EQ(s.State(), GameState::Revive);
      s.engine.StepSeconds(0.2f);
      EXPECT_EQ(s.State(), GameState::LevelFailed);
      EXPECT_TRUE(s.screens->levelFailed->activeSelf());
      EXPECT_FALSE(s.screens->revive->activeSelf());
    } else {
      s.engine.StepSeconds(30);
      EXPECT_EQ(s.State(), GameState::Revive);
      EXPECT_TRUE(s.screens->revive->activeSelf());
    }
  }
}

TEST_F(Revive, WithCashAndAVideoTheLevelIsLostOnlyWhenTheLaterCountdownEnds) {
  ShippedLevel s({.cash = 50, .ads = NoVideos()});
  s.StartPlay();
  s.TimeUp();  // the cash offer starts now
  s.engine.StepSeconds(2);
  knk_test::CurrentServices().ads().SetBehaviour(ads_test::Behaviour(0));
  s.service->CreateAndLoadRewardedAd();  // a video turns up two seconds in
  s.engine.Step(2);
  EXPECT_TRUE(s.Group(kReviveVideo)->interactable);
  s.engine.StepSeconds(3.1f);  // the cash offer has run out
  EXPECT_FALSE(s.Group(kReviveCash)->interactable);
  EXPECT_EQ(s.State(), GameState::Revive);
  s.engine.StepSeconds(2);
  EXPECT_EQ(s.State(), GameState::LevelFailed);
}

TEST_F(Revive, AWatchedVideoRevivesAndOneClosedEarlyLosesTheLevel) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    Clean();
    ShippedLevel s({.ads = ads_test::Behaviour(1, watched, 3)});
    s.StartPlay();
    s.TimeUp();
    ASSERT_TRUE(s.Press(kReviveVideo));
    EXPECT_FALSE(s.screens->revive->activeSelf());
    EXPECT_EQ(game::AdRewardManager::RM->rewardType, RewardType::Revive);
    s.engine.StepSeconds(1);
    EXPECT_EQ(s.State(), GameState::Revive);  // while the video plays
    EXPECT_NE(s.Find("TestAd"), nullptr);
    s.engine.StepSeconds(2.1f);
    for (const auto& ad : knk_test::CurrentServices().ads().adsOnScreen())
      EXPECT_NE(ad->format(), services::ads::AdFormat::Rewarded);  // the video has closed
    if (watched) {
      EXPECT_EQ(s.State(), GameState::GameStart);
      EXPECT_NEAR(s.Left(), 25, 0.2);  // and play has run since
      EXPECT_EQ(game::AdRewardManager::RM->rewardType, RewardType::Revive);
    } else {
      EXPECT_EQ(s.State(), GameState::LevelFailed);
      EXPECT_TRUE(s.screens->levelFailed->activeSelf());
      EXPECT_EQ(game::AdRewardManager::RM->rewardType, RewardType::None);
    }
  }
}

TEST_F(Revive, DecliningLosesTheLevelAndAnInterstitialShowsASecondLater) {
  ShippedLevel s;
  s.StartPlay();
  s.TimeUp();
  ASSERT_TRUE(s.Press(kReviveClose));
  EXPECT_EQ(s.State(), GameState::LevelFailed);
  EXPECT_TRUE(s.screens->levelFailed->activeSelf());
  EXPECT_FALSE(s.screens->revive->activeSelf());
  s.engine.StepSeconds(0.9f);
  EXPECT_EQ(s.Count("Checking whether the interstitial is ready"), 0);
  s.engine.StepSeconds(0.2f);
  EXPECT_EQ(s.Count("Interstitial is ready, showing it"), 1);
  s.engine.Step(1);
  ASSERT_EQ(knk_test::CurrentServices().ads().adsOnScreen().size(), 1u);
  EXPECT_EQ(knk_test::CurrentServices().ads().adsOnScreen()[0]->format(), services::ads::AdFormat::Interstitial);
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

TEST_F(Revive, ASecondReviveCostsTheFullPriceAgainWithFullFills) {
  ShippedLevel s({.cash = 120});
  s.StartPlay();
  s.TimeUp();
  s.engine.StepSeconds(2);  // the fills drain
  EXPECT_LT(s.Fill(kReviveCash), 0.7f);
  ASSERT_TRUE(s.Press(kReviveCash));
  s.TimeUp();
  EXPECT_GT(s.Fill(kReviveCash), 0.99f);  // refilled, then one frame of draining
  EXPECT_GT(s.Fill(kReviveVideo), 0.99f);
  EXPECT_EQ(s.screens->playerCash->text, "70");
  ASSERT_TRUE(s.Press(kReviveCash));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 20);
  s.TimeUp();
  EXPECT_FALSE(s.Press(kReviveCash));  // 20 is not enough
}

// The pop-up hides before the video; if no video ever plays, the player
// gets the loss panel rather than a level stuck in Revive with no screen.
TEST_F(Revive, AVideoThatNeverPlaysIsAnsweredAsADeclinedOffer) {
  struct Case {
    const char* name;
    bool failShows;
    bool videoGoneFirst;
  } cases[] = {{"the SDK fails to show it", true, false}, {"it was shown elsewhere first", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    ShippedLevel s({.ads = ads_test::Behaviour(1, true, 3, false, c.failShows)});
    s.StartPlay();
    s.TimeUp();
    if (c.videoGoneFirst) s.service->ShowRewardedVideo();
    s.revive->WatchAdToRevive();
    s.engine.Step(2);
    EXPECT_EQ(s.State(), GameState::LevelFailed);
    EXPECT_TRUE(s.screens->levelFailed->activeSelf());
  }
}

TEST_F(Revive, InsideTheEditorTheVideoButtonRevivesAtOnce) {
  ShippedLevel s({.ads = NoVideos(), .editor = true});
  s.StartPlay();
  s.TimeUp();
  s.engine.Step(1);
  EXPECT_TRUE(s.Group(kReviveVideo)->interactable);  // a video counts as there
  ASSERT_TRUE(s.Press(kReviveVideo));
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_NEAR(s.Left(), 25, 0.05);
  EXPECT_TRUE(knk_test::CurrentServices().ads().adsOnScreen().empty());
}

}  // namespace
