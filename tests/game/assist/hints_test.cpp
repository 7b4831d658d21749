// The hint pop-up of the first level: it pauses play, offers a video while
// its fill drains, shows the notice when no video can be had, grants 15
// seconds and the pointer at the next object, and lets play go on however
// the video ends.
#include <gtest/gtest.h>


#include "engine/camera/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_motion_controls.h"
#include "tests/game/assist/shipped_level.h"

namespace {

using assist_test::kHintButton;
using assist_test::kHintClose;
using assist_test::kHintNotice;
using assist_test::kHintVideo;
using assist_test::ShippedLevel;
using game::GameState;
using game::RewardType;
using HintOffer = assist_test::AssistTest;

services::ads::AdsBehaviour NoVideos() { return ads_test::Behaviour(1, true, 3, /*failLoads=*/true); }

TEST_F(HintOffer, OpeningPausesTheClockWithoutThePausePanelAndClosingResumesItAtOnce) {
  ShippedLevel s;
  s.StartPlay();
  ASSERT_TRUE(s.Press(kHintButton));
  EXPECT_TRUE(s.screens->hintPopup->activeSelf());
  EXPECT_EQ(s.State(), GameState::GamePaused);
  EXPECT_FALSE(s.screens->pausePanel->activeSelf());
  const float left = s.Left();
  s.engine.StepSeconds(3);
  EXPECT_EQ(s.Left(), left);
  ASSERT_TRUE(s.Press(kHintClose));
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_FALSE(s.screens->hintPopup->activeSelf());
  s.engine.Step(1);
  EXPECT_FLOAT_EQ(s.Left(), left - s.engine.dt());
}

TEST_F(HintOffer, TheOfferDrainsOverItsTimeFromWhenAVideoIsReadyAndTheNoticeWaitsASecond) {
  ShippedLevel s({.ads = NoVideos()});
  s.StartPlay();
  ASSERT_TRUE(s.Press(kHintButton));
  EXPECT_FALSE(s.Group(kHintVideo)->interactable);
  EXPECT_EQ(s.Group(kHintVideo)->alpha, 0.5f);
  s.engine.StepSeconds(0.9f);
  EXPECT_FALSE(s.Find(kHintNotice));  // not at once
  s.engine.StepSeconds(0.2f);
  EXPECT_TRUE(s.Find(kHintNotice));

  knk_test::CurrentServices().ads().SetBehaviour(ads_test::Behaviour(0));
  s.service->CreateAndLoadRewardedAd();  // a video turns up later
  s.engine.Step(2);
  EXPECT_FALSE(s.Find(kHintNotice));
  EXPECT_TRUE(s.Group(kHintVideo)->interactable);
  EXPECT_EQ(s.Group(kHintVideo)->alpha, 1.0f);
  s.engine.StepSeconds(5);
  EXPECT_NEAR(s.Fill(kHintVideo), 0.5f, 0.01f);  // 10 seconds in all, counted from the video
  s.engine.StepSeconds(5.1f);
  EXPECT_EQ(s.Fill(kHintVideo), 0.0f);
  EXPECT_FALSE(s.Group(kHintVideo)->interactable);
  EXPECT_TRUE(s.screens->hintPopup->activeSelf());  // only closing is left
  EXPECT_EQ(s.State(), GameState::GamePaused);
}

TEST_F(HintOffer, AWatchedVideoAddsFifteenSecondsAndPointsAtTheFirstObjectStillToFind) {
  ShippedLevel s;
  s.StartPlay();
  s.handler->objs_Hidden.front()->ObjectFound();  // the first listed is found: the hint goes to the next
  s.engine.Step(1);
  game::Objects_Hidden* next = s.handler->objs_Hidden.front().get();
  const float left = s.Left();
  ASSERT_TRUE(s.Press(kHintButton));
  ASSERT_TRUE(s.Press(kHintVideo));
  EXPECT_FALSE(s.screens->hintPopup->activeSelf());
  EXPECT_EQ(game::AdRewardManager::RM->rewardType, RewardType::Hint);
  s.engine.StepSeconds(2);
  EXPECT_EQ(s.State(), GameState::GamePaused);  // while the video plays
  EXPECT_EQ(s.Left(), left);
  while (s.State() != GameState::GameStart) s.engine.Step(1);
  EXPECT_NEAR(s.Left(), left + 15, s.engine.dt());
  EXPECT_EQ(game::AdRewardManager::RM->rewardType, RewardType::Hint);  // a grant keeps it
  EXPECT_FALSE(s.hints->canShowHint_);

  ASSERT_TRUE(s.Press(kHintButton));  // a hint is showing: the button does nothing
  EXPECT_FALSE(s.screens->hintPopup->activeSelf());
  EXPECT_EQ(s.State(), GameState::GameStart);

  s.engine.StepSeconds(2.02f);  // the pointer has travelled onto the object
  // The camera has zoomed fully out over the whole scene, its controls off
  // while the pointer shows.
  auto* controls = engine::Camera::main()->gameObject().GetComponent<game::CameraMotionControls>();
  ASSERT_NE(controls, nullptr);
  EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, controls->cameraZoomRangeOrtho.y);
  EXPECT_EQ(controls->target->transform().position(), engine::Vec3{});
  EXPECT_FALSE(controls->canControl);
  const engine::Vec3 target = engine::Camera::main()->WorldToScreenPoint(next->transform().position());
  const engine::Vec2 at = s.screens->hintPointer->gameObject().GetComponent<engine::RectTransform>()->screenRect().center();
  EXPECT_NEAR(at.x, target.x, 1);
  EXPECT_NEAR(at.y, target.y, 1);
  s.engine.StepSeconds(2.5f);  // the highlight is over
  EXPECT_TRUE(s.hints->canShowHint_);
  EXPECT_TRUE(controls->canControl);
  ASSERT_TRUE(s.Press(kHintButton));
  EXPECT_TRUE(s.screens->hintPopup->activeSelf());
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

// The pop-up hides before the video; however the video fails to pay, play
// goes on rather than staying paused with no screen to act on.
TEST_F(HintOffer, AVideoThatDoesNotPayLetsPlayGoOnWithoutAHint) {
  struct Case {
    const char* name;
    bool watchToEnd;
    bool failShows;
    bool videoGoneFirst;
  } cases[] = {{"closed early", false, false, false},
               {"failed to show", true, true, false},
               {"shown elsewhere first", true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clean();
    ShippedLevel s({.ads = ads_test::Behaviour(1, c.watchToEnd, 3, false, c.failShows)});
    s.StartPlay();
    const float left = s.Left();
    ASSERT_TRUE(s.Press(kHintButton));
    if (c.videoGoneFirst) s.service->ShowRewardedVideo();
    s.hints->ShowHintVideoAd();
    s.engine.StepSeconds(2);
    EXPECT_EQ(s.State(), GameState::GameStart);
    EXPECT_FALSE(s.screens->hintPopup->activeSelf());
    EXPECT_LT(s.Left(), left);  // no time added, and the clock runs
    EXPECT_TRUE(s.hints->canShowHint_);
    EXPECT_NE(game::AdRewardManager::RM->rewardType, RewardType::Hint);
  }
}

TEST_F(HintOffer, InsideTheEditorTheOfferIsThereAtOnceEvenWithoutTheAdsAndGrantsWithoutAVideo) {
  ShippedLevel s({.ads = NoVideos(), .editor = true});
  s.StartPlay();
  game::AdsManager::instance = {};  // no facade at all
  const float left = s.Left();
  ASSERT_TRUE(s.Press(kHintButton));
  EXPECT_TRUE(s.Group(kHintVideo)->interactable);
  ASSERT_TRUE(s.Press(kHintVideo));
  EXPECT_EQ(s.State(), GameState::GameStart);
  EXPECT_NEAR(s.Left(), left + 15, 0.001);
  EXPECT_TRUE(knk_test::CurrentServices().ads().adsOnScreen().empty());
}

}  // namespace
