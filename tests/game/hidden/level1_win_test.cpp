// Winning the shipped first level through its findable objects' own find:
// the saved progress advances and the session's service log, which a
// designer reads, holds the start and win events with the level's number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "game/analytics/init_firebase.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/shell/shell_types.h"
#include "services/social/social_sdk.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;

TEST(Level1Win, WritesProgressAndTheServiceLogHoldsTheStartAndWin) {
  game::InitFireBase::isFireBaseInitialized = true;  // the cloud check has passed
  fs::path data = fs::path(testing::TempDir()) / "knk-level1-win";
  fs::remove_all(data);
  {
    knk_test::TestEngineOptions options;
    options.contentDir = KNK_CONTENT_DIR;
    options.dataDir = data.string();
    knk_test::TestEngine e(options);
    game::RegisterShellTypes();
    // A second level after the first, so the win does not wrap.
    e.engine().scenes().SetBuildList(
        {"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json", "scenes/Level1.json"});
    knk_test::CurrentServices().social().Init([] {});
    e.Step(1);
    ASSERT_TRUE(e.engine().scenes().LoadSceneNow(2));
    e.StepSeconds(2.2f);  // past the objective panel
    auto* level = e.world().FindObjectOfType<game::Level_Handler>();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->objs_Hidden.size(), 5u);
    while (!level->objs_Hidden.empty()) {
      level->objs_Hidden.front()->ObjectFound();
      e.Step(1);
    }
    e.StepSeconds(2.1f);  // the win routine's wait

    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelSelected"), 2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelCompleted"), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelVariant1"), 1);  // the next variant of level 1
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 10);
  }

  std::vector<std::string> sent;
  std::ifstream log(data / "service-events.jsonl");
  ASSERT_TRUE(log) << "no service log in " << data;
  for (std::string line; std::getline(log, line);) {
    nlohmann::json j = nlohmann::json::parse(line);
    std::string service = j["service"];
    if (service == "progression" && j["call"] == "NewProgressionEvent")
      sent.push_back("progression " + j["status"].get<std::string>() + " " + j["progression02"].get<std::string>());
    if (service == "cloud" && j["call"] == "LogEvent") sent.push_back("cloud " + j.dump());
    if (service == "social" && j["call"] == "LogAppEvent")
      sent.push_back("social " + j["name"].get<std::string>() + " " + j["params"].dump());
  }
  ASSERT_GE(sent.size(), 6u) << testing::PrintToString(sent);
  EXPECT_EQ(sent[0], "progression Start 1");
  EXPECT_NE(sent[1].find("\"LevelPlaying\""), std::string::npos) << sent[1];
  EXPECT_NE(sent[1].find("\"EventlevelStart\""), std::string::npos) << sent[1];
  EXPECT_EQ(sent[2], "social LevelStarted {\"level\":1}");
  EXPECT_EQ(sent[3], "progression Complete 1");
  EXPECT_NE(sent[4].find("\"EventLevelCompleted\""), std::string::npos) << sent[4];
  EXPECT_EQ(sent[5], "social LevelComplete {\"level\":1}");
  game::InitFireBase::isFireBaseInitialized = false;
  fs::remove_all(data);
}

}  // namespace
