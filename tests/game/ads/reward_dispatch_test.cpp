// The reward dispatcher's memory of what a video is for, the singletons'
// hand-over between scenes, and the video button's refresh.
#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "game/ads/video_ads_button.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using ads_test::AdsScene;
using ads_test::AdsSetup;
using ads_test::Behaviour;
using game::AdRewardManager;
using game::AdsManager;
using game::RewardType;
using RewardDispatch = ads_test::AdsTest;

TEST_F(RewardDispatch, AGrantKeepsTheRewardTypeAndARefusalPutsItBackToNone) {
  for (int t = 0; t <= 6; ++t) {
    const auto type = static_cast<RewardType>(t);
    SCOPED_TRACE(t);
    for (bool earned : {true, false}) {
      Clean();
      AdsScene s;
      s.dispatcher->rewardType = type;
      s.dispatcher->RewardMananger(earned);
      EXPECT_EQ(s.dispatcher->rewardType, earned ? type : RewardType::None);
    }
  }
}

TEST_F(RewardDispatch, AScenesDispatcherServesItUntilItIsGoneWhileTheFirstFacadeServesTheRun) {
  AdsScene s;
  ASSERT_EQ(AdRewardManager::RM.get(), s.dispatcher);
  ASSERT_EQ(AdsManager::instance.get(), s.facade);
  s.engine.Load(ads_test::kAdsScene);  // a second of each in the same world
  EXPECT_EQ(AdRewardManager::RM.get(), s.dispatcher);
  EXPECT_EQ(AdsManager::instance.get(), s.facade);

  const engine::Ref<AdRewardManager> first(s.dispatcher);
  engine::Destroy(s.dispatcher->gameObject());  // its scene ends
  s.engine.Step(1);
  EXPECT_FALSE(AdRewardManager::RM);
  s.engine.Load(ads_test::kAdsScene);
  ASSERT_TRUE(AdRewardManager::RM);
  EXPECT_FALSE(first);
  EXPECT_NE(AdRewardManager::RM.id(), first.id());
}

struct ButtonCase {
  const char* name;
  bool isGroup;
  bool editor;
};

TEST_F(RewardDispatch, AVideoButtonFollowsVideoAvailabilityTenTimesASecond) {
  for (const ButtonCase& c : {ButtonCase{"group", true, false}, ButtonCase{"button", false, false},
                              ButtonCase{"group in the editor", true, true}}) {
    SCOPED_TRACE(c.name);
    Clean();
    AdsSetup setup;
    setup.behaviour = Behaviour(1);
    setup.editor = c.editor;
    AdsScene s(setup);
    engine::GameObject& object = s.engine.world().CreateObject("VideoButton");
    object.SetActive(false);  // woken once its fields are set
    auto* button = object.AddComponent<engine::Button>();
    auto* group = object.AddComponent<engine::CanvasGroup>();
    auto* video = object.AddComponent<game::VideoAdsButton>();
    video->adsButton = button;
    video->adsGroup = group;
    video->isGroup = c.isGroup;
    object.SetActive(true);
    auto available = [&] { return c.isGroup ? group->interactable && group->alpha == 1.0f : button->interactable; };

    s.engine.Step(3);  // the ads are asked for now and take a second
    s.engine.StepSeconds(0.2f);
    EXPECT_EQ(available(), c.editor);
    if (c.isGroup && !c.editor) {
      EXPECT_EQ(group->alpha, 0.5f);
    }
    s.engine.StepSeconds(0.8f);  // loaded at this frame's end
    ASSERT_TRUE(s.service->HasSRewardedVideo());
    s.engine.StepSeconds(0.1f);
    EXPECT_TRUE(available());

    s.service->ShowRewardedVideo();  // the flag clears; a disabled button no longer follows
    video->SetEnabled(false);
    s.engine.StepSeconds(0.3f);
    EXPECT_TRUE(available());
  }
}

}  // namespace
