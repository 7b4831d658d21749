// The shipped game played headless from the splash, as a new player would:
// the consent prompt, the menu's Play, the first level won, its next level
// (the first again, the only one so far) lost when its time and its revive
// offer run out. The analytics services start on the splash and stay for
// the run; every level event reaches its service with its names and
// parameters, as the stand-ins log them in service-events.jsonl.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/binary_test.h"

namespace {

using nlohmann::json;

class KnickknackAnalytics : public knk_test::BinaryTest {
 protected:
  // The services' lines of the run, the ads' left out.
  std::vector<json> AnalyticsLines() {
    std::vector<json> out;
    std::ifstream file(dir_ / "data" / "service-events.jsonl");
    std::string line;
    while (std::getline(file, line)) {
      json j = json::parse(line);
      const std::string service = j["service"];
      if (service == "progression" || service == "cloud" || service == "social") out.push_back(std::move(j));
    }
    return out;
  }
};

TEST_F(KnickknackAnalytics, AWinAndALossFromTheSplashSendEveryLevelEventToItsInitialisedService) {
  // The shipped win of the first level, then the next level left to run out
  // of time: with no ads (a first launch offline) the revive offer stands
  // until the player declines it.
  json script;
  std::ifstream(std::string(KNK_CONTENT_DIR) + "/scripts/win-first-level.json") >> script;
  script["steps"].push_back({{"at", 110.0}, {"press", "Canvas/Revive/Close"}});
  std::ofstream(dir_ / "win-then-lose.json") << script.dump();
  const knk_test::Outcome run = Exec("--headless --content '" + std::string(KNK_CONTENT_DIR) + "' --data-dir '" +
                                     (dir_ / "data").string() + "' --script '" + (dir_ / "win-then-lose.json").string() +
                                     "' --seconds 115");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<json> lines = AnalyticsLines();

  // Start-up on the splash: each service once, the cloud check passed, the
  // social SDK initialised and the app's activation sent.
  auto count = [&](const std::string& service, const std::string& call) {
    int n = 0;
    for (const json& j : lines) n += j["service"] == service && j["call"] == call;
    return n;
  };
  EXPECT_EQ(count("progression", "Initialize"), 1);
  EXPECT_EQ(count("cloud", "CheckAndFixDependencies"), 1);
  EXPECT_EQ(count("social", "Init"), 1);
  EXPECT_EQ(count("social", "ActivateApp"), 1);
  for (const json& j : lines) {
    if (j["call"] == "DependencyCheckCompleted") {
      EXPECT_EQ(j["status"], "Available");
    }
    if (j["call"] == "InitCompleted") {
      EXPECT_EQ(j["initialized"], true);
    }
  }

  // The level events, in the order they were sent: the first level is
  // level 1 when it starts and when it is won; the next play is level 2.
  struct Expected {
    const char* service;
    const char* name;  // the progression status, or the event's name
    const char* key;   // the parameter (none for progression)
    json value;        // the level number, as the service takes it
  };
  const std::vector<Expected> expected = {
      {"progression", "Start", "", "1"},  {"cloud", "LevelPlaying", "EventlevelStart", "1"},
      {"social", "LevelStarted", "level", 1},
      {"progression", "Complete", "", "1"}, {"cloud", "LevelEnded", "EventLevelCompleted", "1"},
      {"social", "LevelComplete", "level", 1},
      {"progression", "Start", "", "2"},  {"cloud", "LevelPlaying", "EventlevelStart", "2"},
      {"social", "LevelStarted", "level", 2},
      {"progression", "Fail", "", "2"},   {"cloud", "LevelEnded", "EventLevelFailed", "2"},
      {"social", "LevelFailed", "level", 2},
  };
  std::vector<json> sent;
  for (const json& j : lines)
    if (j["call"] == "NewProgressionEvent" || j["call"] == "LogEvent" || j["call"] == "LogAppEvent") sent.push_back(j);
  ASSERT_EQ(sent.size(), expected.size()) << run.out;
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const json& j = sent[i];
    SCOPED_TRACE(j.dump());
    EXPECT_EQ(j["service"], e.service);
    if (std::string(e.service) == "progression") {
      EXPECT_EQ(j["status"], e.name);
      EXPECT_EQ(j["progression01"], sent[0]["progression01"]);  // the app's version
      EXPECT_NE(j["progression01"], "");
      EXPECT_EQ(j["progression02"], e.value);
      EXPECT_EQ(j["initialized"], true);
    } else {
      EXPECT_EQ(j["name"], e.name);
      EXPECT_EQ(j["params"], json({{e.key, e.value}}));
    }
    if (std::string(e.service) == "social") {
      EXPECT_TRUE(j["value_to_sum"].is_null());
    }
  }
}

}  // namespace
