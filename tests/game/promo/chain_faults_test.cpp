// The configuration chain against a loopback server that misbehaves. Each
// fault must end the chain as an unreachable server does: a returning
// player's launch plays from the cache, a first launch writes no key and
// leaves the ads asleep; nothing hangs past the timeout, and no part of a
// refused file reaches the cache.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/web_request.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "game/promo/jov_cache.h"
#include "game/promo/jov_settings.h"
#include "tests/game/ads/ads_fixture.h"
#include "tests/game/promo/promo_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using namespace promo_test;
using Clock = std::chrono::steady_clock;

constexpr double kTimeout = 0.5;     // seconds, for every request of these tests
constexpr size_t kCap = 16 * 1024;   // bytes

enum class Fault {
  Refused, NeverAnswers, NotFound, ServerError, CutOff, OverCap, SlowBody, Malformed, WrongShape,
  RedirectLoop, RedirectToFile, RedirectToFtp
};

struct FaultCase {
  const char* name;
  Fault fault;
};

// The shipped files, with the apps list (the last download, the one whose
// parse writes the cache) replaced by the fault.
void Routes(httplib::Server& s, Fault fault) {
  const std::string base = (ShippedPromo()).string();
  s.Get("/wp-content/appsremotesettings/Knickknack.txt", [base](const httplib::Request&, httplib::Response& res) {
    res.set_content(ReadText(base + "/appsremotesettings/Knickknack.txt"), "text/plain");
  });
  s.Get("/wp-content/creatives/knickknack_group.txt", [base](const httplib::Request&, httplib::Response& res) {
    res.set_content(ReadText(base + "/creatives/knickknack_group.txt"), "text/plain");
  });
  const std::string apps = ReadText(base + "/AppsList.txt");
  auto route = [&s](auto handler) { s.Get("/wp-content/AppsList.txt", handler); };
  switch (fault) {
    case Fault::Refused:
    case Fault::NotFound:
      break;
    case Fault::NeverAnswers:
      route([](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
        res.set_content("{}", "text/plain");
      });
      break;
    case Fault::ServerError:
      route([](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("{\"gameList\": []}", "text/plain");
      });
      break;
    case Fault::CutOff:
      route([apps](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(apps.size(), "text/plain", [apps](size_t offset, size_t, httplib::DataSink& sink) {
          if (offset > 0) return false;  // half the promised bytes, then the connection drops
          sink.write(apps.data(), apps.size() / 2);
          return true;
        });
      });
      break;
    case Fault::OverCap:
      route([apps](const httplib::Request&, httplib::Response& res) {
        std::string big = apps;
        big.insert(big.size() - 2, std::string(kCap * 2, ' '));  // still valid JSON
        res.set_content(big, "text/plain");
      });
      break;
    case Fault::SlowBody:
      route([apps](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [apps](size_t offset, httplib::DataSink& sink) {
          if (offset >= apps.size()) {
            sink.done();
            return true;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          sink.write(apps.data() + offset, 8);  // 80 bytes a second
          return true;
        });
      });
      break;
    case Fault::Malformed:
      route([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"gameList\": [{\"name\": \"Teapot Tower\",", "text/plain");
      });
      break;
    case Fault::WrongShape:
      route([](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"gameList\": [{\"name\": \"Teapot Tower\", \"imageUrls\": \"a.png\"}]}", "text/plain");
      });
      break;
    case Fault::RedirectLoop:
      route([](const httplib::Request&, httplib::Response& res) { res.set_redirect("/wp-content/AppsList.txt"); });
      break;
    case Fault::RedirectToFile:
      route([](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
      break;
    case Fault::RedirectToFtp:
      route([](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/AppsList.txt"); });
      break;
  }
}

// The shipped splash for a returning player (consent given), with the
// ids of an earlier launch cached or not.
struct Launch {
  Launch(const std::string& server, bool cached) : engine(Options()) {
    e().platform().persistentDataPath = data.path().string();
    e().net().limits().timeoutSeconds = kTimeout;
    e().net().limits().maxBytes = kCap;
    e().prefs().SetInt("ConsentPopUp", 2);
    if (cached) {
      old = ShippedData();
      old.remoteSettings_JOV.admobGPRewarded = "cached-rewarded";
      std::string error;
      EXPECT_TRUE(jov::WriteCacheFile(data.path() / "JOV_SettingsFile.jov", old, error)) << error;
      e().prefs().SetInt("Initiilzed", 1);
    }
    ServerOverride promo(server);
    e().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
    EXPECT_TRUE(e().scenes().LoadSceneNow(0));
    const auto start = Clock::now();
    engine.Step(12);  // each frame waits for the requests in flight
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    settings = engine.world().FindObjectOfType<jov::JOV_Settings>(true);
  }
  static knk_test::TestEngineOptions Options() {
    knk_test::TestEngineOptions o;
    o.contentDir = KNK_CONTENT_DIR;
    return o;
  }
  engine::Engine& e() { return engine.engine(); }
  bool AdsAwake() {
    return engine.world().Find("AdsObject") != nullptr;  // active objects only
  }
  ScratchFolder data;
  knk_test::TestEngine engine;
  jov::JOV_Data old;
  double seconds = 0;
  jov::JOV_Settings* settings = nullptr;
};

class ChainFaults : public ads_test::AdsTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(ChainFaults, EndTheChainAsAnUnreachableServerDoes) {
  const Fault fault = GetParam().fault;
  LoopbackServer server([fault](httplib::Server& s) { Routes(s, fault); });
  const std::string base = fault == Fault::Refused ? RefusingServer() : server.base();

  {  // First launch: no key, no ads, "Initiilzed" stays 0, no cache file.
    Launch first(base, false);
    ASSERT_NE(first.settings, nullptr);
    EXPECT_FALSE(first.settings->isInitialized);
    EXPECT_EQ(first.settings->isInitializing, "false");
    EXPECT_EQ(first.e().prefs().GetInt("Initiilzed", 0), 0);
    EXPECT_FALSE(first.e().prefs().HasKey("AndroidRewarded"));
    EXPECT_FALSE(first.e().prefs().HasKey("RateURL"));
    EXPECT_FALSE(first.AdsAwake());
    EXPECT_FALSE(std::filesystem::exists(first.data.path() / "JOV_SettingsFile.jov"));
    EXPECT_LT(first.seconds, 3 * kTimeout + 1.0) << "the chain waited past its timeouts";
    RecordProperty("first_launch_seconds", std::to_string(first.seconds));
    std::printf("[ fault    ] %-16s first launch  %.3f s  %s\n", GetParam().name, first.seconds,
                first.settings->error_.c_str());
  }
  {  // A returning player: the cached ids at once, the ads awake, the cache untouched.
    Launch later(base, true);
    ASSERT_NE(later.settings, nullptr);
    EXPECT_FALSE(later.settings->isInitialized);
    EXPECT_EQ(later.e().prefs().GetString("AndroidRewarded"), "cached-rewarded");
    EXPECT_EQ(later.e().prefs().GetString("RateURL"),
              "https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en");
    EXPECT_TRUE(later.AdsAwake());
    EXPECT_EQ(jov::ReadCacheFile(later.data.path() / "JOV_SettingsFile.jov"), later.old);
    EXPECT_LT(later.seconds, 3 * kTimeout + 1.0);
    std::printf("[ fault    ] %-16s later launch  %.3f s\n", GetParam().name, later.seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChainFaults,
    testing::Values(FaultCase{"Refused", Fault::Refused}, FaultCase{"NeverAnswers", Fault::NeverAnswers},
                    FaultCase{"NotFound", Fault::NotFound}, FaultCase{"ServerError", Fault::ServerError},
                    FaultCase{"CutOff", Fault::CutOff}, FaultCase{"OverCap", Fault::OverCap},
                    FaultCase{"SlowBody", Fault::SlowBody}, FaultCase{"Malformed", Fault::Malformed},
                    FaultCase{"WrongShape", Fault::WrongShape}, FaultCase{"RedirectLoop", Fault::RedirectLoop},
                    FaultCase{"RedirectToFile", Fault::RedirectToFile},
                    FaultCase{"RedirectToFtp", Fault::RedirectToFtp}),
    [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// The same server with nothing wrong: the whole chain in four frames, the
// cache written and read back whole, the ids in place and the ads awake.
TEST_F(ChainFaults, AWellBehavedServerFinishesTheChainAndWakesTheAds) {
  LoopbackServer server(ServeShipped);
  Launch first(server.base(), false);
  ASSERT_NE(first.settings, nullptr);
  EXPECT_TRUE(first.settings->isInitialized);
  EXPECT_EQ(first.settings->isInitializing, "true");
  EXPECT_EQ(first.e().prefs().GetInt("Initiilzed", 0), 1);
  EXPECT_EQ(first.e().prefs().GetString("AndroidRewarded"), "test-rewarded");
  EXPECT_EQ(first.e().prefs().GetString("AndriodBanner"), "test-banner");
  EXPECT_TRUE(first.AdsAwake());
  EXPECT_EQ(jov::ReadCacheFile(first.data.path() / "JOV_SettingsFile.jov"), ShippedData());
}

}  // namespace
