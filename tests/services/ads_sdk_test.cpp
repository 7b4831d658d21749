// The ads SDK stand-in: loads that take the set time or fail, the loaded
// flag, a showing's events in order with the simulated viewer and the close
// button, failed shows, dropped and destroyed ads, its settings file and
// its lines in the service events file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "services/ads/ads_behaviour_json.h"
#include "services/ads/mobile_ads.h"
#include "services/common/service_events.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesAdsSdk = knk_test::ServicesFixture;
using namespace services::ads;

// Sets how the simulated ads of the current services behave. The tests below use it to choose a
// load time and a viewer, create an ad, attach a Heard to it, then step the engine and compare the
// noted events with expected frames. Events come in a later step, not inside the call that causes
// them, so a test must step before it looks. Each call hands over a whole new behaviour: an
// argument left out takes its default here (loads and shows succeed, a 3 s video is watched to its
// end), not the value of an earlier call.
void Behave(double loadSeconds, bool failLoads = false, bool failShows = false, bool watchToEnd = true,
            double videoSeconds = 3) {
  // The braces fill the behaviour by position, so this order must follow that of its fields. The
  // three flags are all bool, so swapping two would still compile.
  knk_test::CurrentServices().ads().SetBehaviour({loadSeconds, failLoads, failShows, watchToEnd, videoSeconds});
}

// Every event of a rewarded ad, in order, with the frame it came in.
struct Heard {
  // Entries read "name@frame", as in "closed@181", so a single vector comparison checks order,
  // count and timing together.
  std::vector<std::string> events;
  // The handlers keep a pointer to this Heard and a reference to the engine, so both must stay in
  // place for as long as the ad can still raise events. Events raised before this call are not
  // replayed.
  void Listen(RewardedAd& ad, knk_test::TestEngine& eng) {
    auto note = [this, &eng](const std::string& what) {
      events.push_back(what + "@" + std::to_string(eng.engine().frame()));
    };
    // Each handler takes its own copy of note, because the local one ends with this method while
    // the handlers live on.
    ad.OnAdLoaded.Subscribe([note] { note("loaded"); });
    ad.OnAdFailedToLoad.Subscribe([note](const AdError&) { note("failedToLoad"); });
    ad.OnAdOpening.Subscribe([note] { note("opening"); });
    ad.OnAdFailedToShow.Subscribe([note](const AdError&) { note("failedToShow"); });
    ad.OnUserEarnedReward.Subscribe([note](const Reward& r) { note("earned " + r.type); });
    ad.OnAdClosed.Subscribe([note] { note("closed"); });
  }
};

// 1/60 s frames; a load of 1 s asked for before frame 1 is due at the end of frame 60.
TEST_F(ServicesAdsSdk, ALoadEndsAfterTheSetTimeLoadedOrFailed) {
  struct Case {
    bool failLoads;
    std::vector<std::string> heard;
    bool loaded;
  } cases[] = {{false, {"loaded@60"}, true}, {true, {"failedToLoad@60"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failLoads);
    // A new engine for each case starts the frame count again, so both rows can expect frame 60.
    knk_test::TestEngine eng;
    Behave(1, c.failLoads);
    auto ad = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-r");
    Heard heard;
    heard.Listen(*ad, eng);
    ad->LoadAd({});
    eng.Step(59);
    EXPECT_TRUE(heard.events.empty());
    EXPECT_FALSE(ad->IsLoaded());
    eng.Step(1);
    EXPECT_EQ(heard.events, c.heard);
    EXPECT_EQ(ad->IsLoaded(), c.loaded);
  }
}

// Show is called after frame 1, so times count from there: the opening comes in frame 2, a 3 s
// video of 180 frames ends in frame 181, and a viewer who leaves halfway closes it 90 frames on,
// in frame 91, without a reward.
TEST_F(ServicesAdsSdk, AShowingClearsTheLoadedFlagAndEndsAsTheViewerOrTheCloseButtonDecides) {
  struct Case {
    const char* name;
    bool watchToEnd;
    int pressCloseAtFrame;  // 0: never
    std::vector<std::string> heard;
  } cases[] = {
      {"watched", true, 0, {"opening@2", "earned Reward@181", "closed@181"}},
      {"closed halfway by the viewer", false, 0, {"opening@2", "closed@91"}},
      {"closed by its button", true, 30, {"opening@2", "closed@31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng;
    MobileAds& sdk = knk_test::CurrentServices().ads();
    Behave(0, false, false, c.watchToEnd, 3);
    auto ad = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-r");
    ad->LoadAd({});
    eng.Step(1);
    ASSERT_TRUE(ad->IsLoaded());
    // Subscribed only after the load has finished, so "loaded" is missing from the expected lists.
    Heard heard;
    heard.Listen(*ad, eng);
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());  // cleared at once
    EXPECT_TRUE(heard.events.empty());  // nothing from inside the call
    engine::GameObject* overlay = eng.world().Find("TestAd");
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(eng.world().Find("TestAd/Close"), nullptr);
    EXPECT_EQ(eng.world().Find("TestAd/Title")->GetComponent<engine::Text>()->text, "TEST AD");
    // The overlay and its countdown are already there when Show returns, although the opening
    // event waits for the next frame.
    EXPECT_EQ(eng.world().Find("TestAd/Countdown")->GetComponent<engine::Text>()->text, "3");
    for (int f = 0; f < 200; ++f) {
      // The press falls between two frames: with 30 it comes after frame 30 has run, and the close
      // is noted in frame 31. The 200 steps end at frame 201, well past the longest showing.
      if (c.pressCloseAtFrame && eng.engine().frame() == static_cast<uint64_t>(c.pressCloseAtFrame)) {
        EXPECT_TRUE(eng.engine().pressButton(*eng.world().Find("TestAd/Close")));
      }
      eng.Step(1);
    }
    EXPECT_EQ(heard.events, c.heard);
    EXPECT_EQ(eng.world().Find("TestAd"), nullptr);  // the overlay went with the showing
    EXPECT_TRUE(sdk.adsOnScreen().empty());
  }
}

TEST_F(ServicesAdsSdk, AShowThatFailsPutsNothingOnScreenAndSaysSoInTheNextTick) {
  struct Case {
    const char* name;
    bool loadFirst;
    bool failShows;
  } cases[] = {{"not loaded", false, false}, {"set to fail", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng;
    // The load itself succeeds in both rows; the second fails only because shows are set to fail.
    Behave(0, false, c.failShows);
    auto ad = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-r");
    if (c.loadFirst) {
      ad->LoadAd({});
      eng.Step(1);
    }
    Heard heard;
    heard.Listen(*ad, eng);
    ad->Show();
    EXPECT_TRUE(heard.events.empty());
    eng.Step(1);
    ASSERT_EQ(heard.events.size(), 1u);
    // Only the 12 letters of the name are compared, since the frame differs: the row that loads
    // first has already run one frame before Show.
    EXPECT_EQ(heard.events[0].substr(0, 12), "failedToShow");
    EXPECT_EQ(eng.world().Find("TestAd"), nullptr);
  }
}

TEST_F(ServicesAdsSdk, ADroppedAdFinishesAndADestroyedOneFallsSilent) {
  knk_test::TestEngine eng;
  Behave(1);
  // Declared outside the block below, because the dropped ad still reports to its Heard after the
  // block has ended.
  Heard dropped, destroyed;
  {
    auto ad = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-a");
    dropped.Listen(*ad, eng);
    ad->LoadAd({});
  }  // the game let go of it while it loads
  auto gone = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-b");
  destroyed.Listen(*gone, eng);
  gone->LoadAd({});
  gone->Destroy();
  // Twice the 1 s load time, so a late event from the destroyed ad would have shown up by now.
  eng.StepSeconds(2);
  EXPECT_EQ(dropped.events.size(), 1u);
  EXPECT_TRUE(destroyed.events.empty());
  EXPECT_FALSE(gone->IsLoaded());
}

TEST_F(ServicesAdsSdk, TheSettingsFileOfTheDataFolderIsReadAtInitialisationAndABadOneIsRefusedAloud) {
  // The good row uses values other than the defaults of 1 and true, which shows that the file was
  // read. The bad rows expect exactly those defaults: -1 is refused, not clamped.
  struct Case {
    const char* text;
    double loadSeconds;
    bool watchToEnd;
    bool error;
    const char* says = "";  // part of the logged line
  } cases[] = {{R"({"loadSeconds": 4, "watchToEnd": false})", 4, false, false},
               {R"({"loadSeconds": -1})", 1, true, true},
               {"{not json", 1, true, true, "not valid JSON"},
               {nullptr, 1, true, true, "is not a file"}};  // a folder of that name
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "a folder");
    // Declared before the engine and so destroyed after it: the folder outlives the engine that
    // uses it.
    knk_test::TempDataDir dir;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // Initialize reads it.
    if (c.text) std::ofstream(dir.path() / kAdsBehaviourFile) << c.text;
    else std::filesystem::create_directories(dir.path() / kAdsBehaviourFile);
    knk_test::TestEngineOptions options;
    options.dataDir = dir.path().string();
    knk_test::TestEngine eng(options);
    knk_test::CurrentServices().ads().Initialize({});
    // Initialisation completes on a worker thread, so wait for it before looking at the behaviour
    // and the log.
    knk_test::CurrentServices().ads().WaitForInitialization();
    EXPECT_EQ(knk_test::CurrentServices().ads().behaviour().loadSeconds, c.loadSeconds);
    EXPECT_EQ(knk_test::CurrentServices().ads().behaviour().watchToEnd, c.watchToEnd);
    bool logged = false;
    for (const auto& line : eng.log().lines())
      logged |= line.level == engine::LogLevel::Error && line.text.find("ads-sdk.json") != std::string::npos &&
                line.text.find(c.says) != std::string::npos;
    EXPECT_EQ(logged, c.error);
  }
}

TEST(ServicesAdsBehaviour, ReadsEachFieldAndNamesTheOneItRefuses) {
  std::string error;
  auto good = ParseAdsBehaviour(R"({"videoSeconds": 0, "failShows": true})", error);
  ASSERT_TRUE(good.has_value());
  AdsBehaviour b;
  // Parsing yields just the fields the text names, and ApplyTo lays them over an existing
  // behaviour; loadSeconds therefore keeps its default of 1.
  good->ApplyTo(b);
  EXPECT_EQ(b.videoSeconds, 0);
  EXPECT_TRUE(b.failShows);
  EXPECT_EQ(b.loadSeconds, 1);  // untouched

  // In turn: a string for a number, a number above the accepted range, a number for a bool, an
  // unknown field, and an array in place of an object.
  for (const char* bad : {R"({"loadSeconds": "1"})", R"({"videoSeconds": 4000})", R"({"watchToEnd": 1})",
                          R"({"speed": 2})", "[1]"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(ParseAdsBehaviour(bad, error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(ServicesAdsSdk, EveryRequestAndEventIsALineOfTheServiceEventsFile) {
  knk_test::TempDataDir dir;
  knk_test::TestEngineOptions options;
  options.dataDir = dir.path().string();
  knk_test::TestEngine eng(options);
  Behave(0, false, false, true, 1);
  auto ad = RewardedAd::Create(knk_test::CurrentServices().ads(), "unit-r");
  ad->LoadAd({});
  eng.Step(1);
  ad->Show();
  // 90 frames, enough for the 1 s video of 60 frames to end and the ad to close.
  eng.StepSeconds(1.5f);
  std::vector<std::string> calls;
  // The file is read while the engine is still alive, so the lines must have reached the disk by
  // now. Lines of other services are skipped.
  for (const auto& line : knk_test::ReadJsonLines(services::ServiceEventsPath(dir.path().string())))
    if (line["service"] == "ads") calls.push_back(line["call"].get<std::string>());
  EXPECT_EQ(calls, (std::vector<std::string>{"CreateRewardedAd", "LoadAd", "AdLoaded", "Show",
                                             "AdOpening", "UserEarnedReward", "AdClosed"}));
}

}  // namespace
