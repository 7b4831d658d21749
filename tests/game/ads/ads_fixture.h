// A tiny scene for the ads tests: the ads object (the ads service and the
// facade) and a reward dispatcher, with the ad unit ids in the preferences
// and the test ads' behaviour set before it wakes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "game/ads/ad_reward_manager.h"
#include "game/ads/ads_manager.h"
#include "game/ads/google_mobile_ads_mediation_script.h"
#include "game/core/game_handler.h"
#include "services/ads/mobile_ads.h"
#include "tests/support/test_engine.h"

namespace ads_test {

// Fresh singletons before and after each case (each engine has fresh services).
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    game::AdsManager::instance = {};
    game::AdRewardManager::RM = {};
    game::GameHandler::gameState = game::GameState::LevelLoading;
  }
};

struct AdsSetup {
  std::string rewardedId = "unit-rewarded";
  std::string interstitialId = "unit-interstitial";
  std::string bannerId = "unit-banner";
  int consent = 2;  // "ConsentPopUp"
  services::ads::AdsBehaviour behaviour{};
  bool editor = false;
};

// Ids: the ads object 1 (service 2, facade 3), the dispatcher's object 4 (dispatcher 5).
inline const char* kAdsScene = R"({"objects": [
  {"id": 1, "name": "Ads", "components": [
    {"type": "GoogleMobileAdsMediationScript", "id": 2},
    {"type": "AdsManager", "id": 3, "fields": {"admobscript": 2}}]},
  {"id": 4, "name": "Rewards", "components": [{"type": "AdRewardManager", "id": 5}]}
]})";

struct AdsScene {
  explicit AdsScene(const AdsSetup& setup = {}) {
    engine.engine().platform().isEditor = setup.editor;
    knk_test::CurrentServices().ads().SetBehaviour(setup.behaviour);
    engine::PlayerPrefs::SetString("AndroidRewarded", setup.rewardedId);
    engine::PlayerPrefs::SetString("AndriodInterstitial", setup.interstitialId);
    engine::PlayerPrefs::SetString("AndriodBanner", setup.bannerId);
    engine::PlayerPrefs::SetInt("ConsentPopUp", setup.consent);
    EXPECT_EQ(engine.Load(kAdsScene).errors, 0);
    service = engine.world().FindObjectOfType<game::GoogleMobileAdsMediationScript>();
    facade = engine.world().FindObjectOfType<game::AdsManager>();
    dispatcher = engine.world().FindObjectOfType<game::AdRewardManager>();
  }
  // Start (frame 1), the SDK's worker waited for (frame 2), the hand-over
  // (frame 3), and the first loads of `behaviour.loadSeconds`.
  void StartAndLoad(float loadSeconds) {
    engine.Step(3);
    engine.StepSeconds(loadSeconds + 0.05f);
  }
  bool Logged(const std::string& line) const {
    for (const std::string& l : engine.log().Texts())
      if (l == line) return true;
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : engine.log().Texts()) n += l == line;
    return n;
  }
  mutable knk_test::TestEngine engine;
  game::GoogleMobileAdsMediationScript* service = nullptr;
  game::AdsManager* facade = nullptr;
  game::AdRewardManager* dispatcher = nullptr;
};

inline services::ads::AdsBehaviour Behaviour(double loadSeconds, bool watchToEnd = true, double videoSeconds = 3,
                                             bool failLoads = false, bool failShows = false) {
  return {loadSeconds, failLoads, failShows, watchToEnd, videoSeconds};
}

}  // namespace ads_test
