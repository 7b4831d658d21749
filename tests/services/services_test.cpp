// One services object per engine: two engines in one process keep their ads,
// events and vibrations apart, and what the game still holds of the ads SDK
// after its services are gone (an ad object, a test ad's close button, the
// SDK's host on its kept object) does nothing, safely.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "services/services.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesPerEngine = knk_test::ServicesFixture;
using services::ads::AdsBehaviour;
using services::ads::RewardedAd;

// The calls of one events file, as "service call@frame".
std::vector<std::string> Calls(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  for (const nlohmann::json& line : knk_test::ReadJsonLines(folder / services::kServiceEventsFile))
    out.push_back(line["service"].get<std::string>() + " " + line["call"].get<std::string>() + "@" +
                  (line["frame"].is_null() ? std::string("-") : std::to_string(line["frame"].get<int>())));
  return out;
}

TEST_F(ServicesPerEngine, TwoEnginesDoNotSeeEachOthersAdsEventsOrVibrations) {
  knk_test::TempDataDir data;
  const std::filesystem::path folderA = data.path() / "a", folderB = data.path() / "b";
  std::filesystem::create_directories(folderA);
  std::filesystem::create_directories(folderB);
  knk_test::TestEngineOptions optionsA, optionsB;
  optionsA.dataDir = folderA.string();
  optionsB.dataDir = folderB.string();
  knk_test::TestEngine a(optionsA);
  knk_test::TestEngine b(optionsB);  // the facades' engine from here on
  a.Step(1);
  b.Step(3);

  a.services().vibration().Vibrate(100);
  b.services().vibration().Vibrate(40);
  a.services().progression().NewProgressionEvent(services::ProgressionStatus::Start, "1.0", "1");
  a.services().ads().SetBehaviour(AdsBehaviour{0, false, false, true, 3});
  std::shared_ptr<RewardedAd> ad = RewardedAd::Create(a.services().ads(), "unit-a");
  int loaded = 0;
  ad->OnAdLoaded.Subscribe([&] { ++loaded; });
  ad->LoadAd({});
  a.Step(1);
  b.Step(1);
  ASSERT_EQ(loaded, 1);
  ad->Show();
  a.Step(1);
  b.Step(1);

  // Each engine's vibrations, stamped by its own clock.
  ASSERT_EQ(a.services().vibration().calls().size(), 1u);
  EXPECT_EQ(a.services().vibration().calls()[0].milliseconds, 100);
  EXPECT_EQ(a.services().vibration().calls()[0].at.frame, 1u);
  ASSERT_EQ(b.services().vibration().calls().size(), 1u);
  EXPECT_EQ(b.services().vibration().calls()[0].milliseconds, 40);
  EXPECT_EQ(b.services().vibration().calls()[0].at.frame, 3u);
  // The ad and the analytics event are a's alone; so is the test ad on screen.
  EXPECT_EQ(a.services().ads().loadRequests().size(), 1u);
  EXPECT_TRUE(b.services().ads().loadRequests().empty());
  EXPECT_EQ(a.services().ads().adsOnScreen().size(), 1u);
  EXPECT_TRUE(b.services().ads().adsOnScreen().empty());
  EXPECT_NE(a.world().Find("TestAd"), nullptr);
  EXPECT_EQ(b.world().Find("TestAd"), nullptr);
  EXPECT_EQ(a.services().progression().events().size(), 1u);
  EXPECT_TRUE(b.services().progression().events().empty());
  // Each events file holds its engine's lines, at its frames.
  EXPECT_EQ(Calls(folderA), (std::vector<std::string>{"vibration Vibrate@1", "progression NewProgressionEvent@1",
                                                      "ads CreateRewardedAd@1", "ads LoadAd@1", "ads AdLoaded@2",
                                                      "ads Show@2", "ads AdOpening@3"}));
  EXPECT_EQ(Calls(folderB), std::vector<std::string>{"vibration Vibrate@3"});
}

TEST_F(ServicesPerEngine, AnAdThatOutlivesItsServicesDoesNothingAndIsSafeToDrop) {
  auto services = std::make_unique<services::Services>();
  knk_test::TestEngineOptions options;
  options.services = services.get();
  knk_test::TestEngine eng(options);
  services::ads::MobileAds& sdk = services->ads();
  sdk.SetBehaviour(AdsBehaviour{0, false, false, true, 3});
  std::vector<std::string> heard;
  std::shared_ptr<RewardedAd> shown = RewardedAd::Create(sdk, "unit-shown");
  std::shared_ptr<RewardedAd> loading = RewardedAd::Create(sdk, "unit-loading");
  for (RewardedAd* ad : {shown.get(), loading.get()}) {
    ad->OnAdLoaded.Subscribe([&heard] { heard.push_back("loaded"); });
    ad->OnAdOpening.Subscribe([&heard] { heard.push_back("opening"); });
    ad->OnAdFailedToShow.Subscribe([&heard](const services::ads::AdError&) { heard.push_back("failedToShow"); });
    ad->OnAdClosed.Subscribe([&heard] { heard.push_back("closed"); });
  }
  shown->LoadAd({});
  eng.Step(1);
  shown->Show();
  eng.Step(1);
  ASSERT_EQ(heard, (std::vector<std::string>{"loaded", "opening"}));
  ASSERT_NE(eng.world().Find("TestAd/Close"), nullptr);
  // An initialisation whose worker still waits for the main thread: the
  // SDK's owner joins it, and its completion is never called.
  bool completed = false;
  sdk.Initialize([&completed](const services::ads::InitializationStatus&) { completed = true; });
  loading->LoadAd({});

  services.reset();
  EXPECT_FALSE(completed);
  EXPECT_EQ(eng.engine().service<services::Services>(), nullptr);

  // The test ad's button, the SDK's host and the ad objects outlive the SDK.
  eng.engine().pressButton(*eng.world().Find("TestAd/Close"));
  eng.Step(200);
  loading->LoadAd({});
  shown->Show();
  eng.Step(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening"}));
  EXPECT_FALSE(loading->IsLoaded());
  shown->Destroy();
  loading->Destroy();
  EXPECT_TRUE(shown->destroyed());
  shown.reset();
  loading.reset();
  eng.Step(1);
}

}  // namespace
