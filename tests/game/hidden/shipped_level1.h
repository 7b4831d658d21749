// The first level as shipped, loaded straight into the level scene (build
// index 2) with the content folder's own data.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/shell_types.h"
#include "tests/game/core/spine/spine_scene.h"
#include "tests/game/promo/promo_fixture.h"

namespace spine_test {

struct Shipped {
  using Prefs = std::vector<std::pair<std::string, int>>;
  // A returning player by default: one who has done the tutorial.
  // `setUp` runs on the engine before the level loads.
  // `sceneFile`, when given, is played in the level's place (a fixture).
  explicit Shipped(const Prefs& prefs = {{"Tutorial", 1}},
                   const std::function<void(engine::Engine&)>& setUp = {},
                   const std::filesystem::path& sceneFile = {})
      : engine(Options()) {
    game::RegisterShellTypes();  // the scene's sound player
    for (const auto& [key, value] : prefs) engine.engine().prefs().SetInt(key, value);
    if (setUp) setUp(engine.engine());
    // Splash, menu, then the level: level 1 is build index 2. The ads object
    // comes from the splash, woken with the ids of a cached configuration.
    engine.engine().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
    promo_test::LaunchAdsFromSplash(engine.engine(), data.path());
    if (sceneFile.empty()) EXPECT_TRUE(engine.engine().scenes().LoadSceneNow(2));
    else EXPECT_TRUE(engine.engine().scenes().LoadSceneFileNow(sceneFile));
    handler = engine.world().FindObjectOfType<game::Level_Handler>();
    screens = engine.world().FindObjectOfType<game::CanvasManager>();
  }
  static knk_test::TestEngineOptions Options() {
    knk_test::TestEngineOptions o;
    o.contentDir = KNK_CONTENT_DIR;
    return o;
  }
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& l : engine.log().lines())
      if (l.level != engine::LogLevel::Info) out.push_back(l.text);
    return out;
  }
  promo_test::ScratchFolder data;  // before the engine: it outlives it
  mutable knk_test::TestEngine engine;
  game::Level_Handler* handler = nullptr;
  game::CanvasManager* screens = nullptr;
};

}  // namespace spine_test
