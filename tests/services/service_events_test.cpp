// The service events file: one JSON line per call of every stand-in, in the
// data folder, with the service, the call, the frame and game time (null on
// the cloud check's worker) and the call's own fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "services/analytics/cloud_analytics.h"
#include "services/analytics/progression_analytics.h"
#include "services/attribution/attribution_sdk.h"
#include "services/common/service_events.h"
#include "services/platform/link_opener.h"
#include "services/platform/vibration.h"
#include "services/social/social_sdk.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesEventFile = knk_test::ServicesFixture;
using nlohmann::json;

class Panel : public engine::Component, public services::StoreLinkReceiver {
 public:
  static constexpr const char* kTypeName = "EventFilePanel";
  static void Reflect(engine::Reflector<Panel>&) {}
  void onOpenStoreLinkGenerated(const std::string&) override {}
};

// The fields every line begins with, then the call's own.
json Line(const char* service, const char* call, json frame, json fields = json::object()) {
  json line = {{"service", service}, {"call", call}, {"frame", frame}};
  line["time"] = frame.is_null() ? json() : json(frame.get<int>() / 60.0);
  for (auto& [key, value] : fields.items()) line[key] = value;
  return line;
}

TEST_F(ServicesEventFile, EveryCallOfASessionIsOneLine) {
  knk_test::TempDataDir data;
  knk_test::TestEngineOptions options;
  options.dataDir = data.path().string();
  knk_test::TestEngine eng(options);
  const std::filesystem::path file = data.path() / "service-events.jsonl";

  services::CloudAnalytics& cloud = knk_test::CurrentServices().cloud();
  cloud.SetDependencyStatus(services::DependencyStatus::UnavailableMissing);
  cloud.CheckAndFixDependenciesAsync({});
  cloud.WaitForChecks();  // its line comes from the worker: wait for it here, so the order is fixed
  eng.Step(1);
  knk_test::CurrentServices().progression().Initialize();
  knk_test::CurrentServices().progression().NewProgressionEvent(services::ProgressionStatus::Complete, "0.1.0", "3");
  cloud.LogEvent("Native", "Blocks_Master", "Show");
  knk_test::CurrentServices().social().Init({});
  eng.Step(1);
  knk_test::CurrentServices().social().ActivateApp();
  knk_test::CurrentServices().social().LogAppEvent("SkinPurchased", std::nullopt, {{"skin", 4}});
  knk_test::CurrentServices().attribution().RecordCrossPromoteImpression("com.maker.blocks", "Native",
                                                                         {{"custom_param", "val2"}});
  auto* panel = eng.world().CreateObject("Panel").AddComponent<Panel>();
  knk_test::CurrentServices().attribution().AttributeAndOpenStore("com.maker.blocks", "Native", {}, *panel);
  eng.Step(1);
  knk_test::CurrentServices().vibration().Vibrate(100);
  knk_test::CurrentServices().links().OpenURL("market://details?id=com.maker.blocks");
  knk_test::CurrentServices().links().OpenURL("file:///etc/hosts");
  // Text that is not UTF-8 (a name from a damaged download) still makes a line.
  knk_test::CurrentServices().links().OpenURL("https://maker.example/\xff");

  const std::string link = "https://play.google.com/store/apps/details?id=com.maker.blocks&c=Native";
  const std::vector<json> want = {
      Line("cloud", "CheckAndFixDependencies", 0),
      Line("cloud", "DependencyCheckCompleted", nullptr, {{"status", "UnavailableMissing"}}),
      Line("progression", "Initialize", 1),
      Line("progression", "NewProgressionEvent", 1,
           {{"status", "Complete"}, {"progression01", "0.1.0"}, {"progression02", "3"}, {"initialized", true}}),
      Line("cloud", "LogEvent", 1, {{"name", "Native"}, {"params", {{"Blocks_Master", "Show"}}}}),
      Line("social", "Init", 1),
      Line("social", "InitCompleted", 2, {{"initialized", true}}),
      Line("social", "ActivateApp", 2),
      Line("social", "LogAppEvent", 2, {{"name", "SkinPurchased"}, {"value_to_sum", nullptr}, {"params", {{"skin", 4}}}}),
      Line("attribution", "RecordCrossPromoteImpression", 2,
           {{"app_id", "com.maker.blocks"}, {"campaign", "Native"}, {"params", {{"custom_param", "val2"}}}}),
      Line("attribution", "AttributeAndOpenStore", 2,
           {{"app_id", "com.maker.blocks"}, {"campaign", "Native"}, {"params", json::object()}}),
      Line("attribution", "StoreLinkGenerated", 3,
           {{"app_id", "com.maker.blocks"}, {"link", link}, {"delivered", true}}),
      Line("vibration", "Vibrate", 3, {{"milliseconds", 100}}),
      Line("links", "OpenURL", 3,
           {{"url", "market://details?id=com.maker.blocks"}, {"opened", true}, {"scheme", "market"}}),
      Line("links", "OpenURL", 3, {{"url", "file:///etc/hosts"}, {"opened", false}, {"scheme", "file"}}),
      Line("links", "OpenURL", 3, {{"url", "https://maker.example/\xEF\xBF\xBD"}, {"opened", false}, {"scheme", "https"}}),
  };
  const std::vector<json> lines = knk_test::ReadJsonLines(file);
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(lines[i].contains("time"));
    if (!want[i]["time"].is_null()) {
      EXPECT_NEAR(lines[i]["time"].get<double>(), want[i]["time"].get<double>(), 1e-6);
      json got = lines[i], expected = want[i];
      got.erase("time");
      expected.erase("time");
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_EQ(lines[i], want[i]);
    }
  }

  // Every line begins with the same four fields, for a reader scanning the file.
  std::ifstream in(file);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first.rfind(R"({"service":"cloud","call":"CheckAndFixDependencies","frame":0,"time":0.0)", 0), 0u)
      << first;
}

TEST_F(ServicesEventFile, WithoutADataFolderCallsAreKeptButNoFileIsWritten) {
  services::Services services;
  {
    knk_test::TestEngineOptions options;  // preferences in memory, no data folder
    options.services = &services;
    knk_test::TestEngine eng(options);
    EXPECT_EQ(services.events().dataFolder(), "");
    services.vibration().Vibrate(100);
  }
  services.vibration().Vibrate(100);  // no engine at all
  ASSERT_EQ(services.vibration().calls().size(), 2u);
  EXPECT_TRUE(services.vibration().calls()[0].at.known);
  EXPECT_FALSE(services.vibration().calls()[1].at.known);
  // Not next to the running program either.
  EXPECT_FALSE(std::filesystem::exists(services::kServiceEventsFile));
}

}  // namespace
