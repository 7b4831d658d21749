// A shipped match level loaded from the content folder's build list and
// played as a player plays it: fingers laid on objects where the camera
// shows them and carried, through the input script's object drag.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/script_player.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"
#include "game/match/match_objects.h"
#include "game/match/match_objects_handler.h"
#include "game/shell/shell_types.h"
#include "tests/support/test_engine.h"

namespace match_test {

inline knk_test::TestEngineOptions ShippedOptions(int width = 1080, int height = 1920) {
  knk_test::TestEngineOptions o;
  o.contentDir = KNK_CONTENT_DIR;
  o.screenWidth = width;
  o.screenHeight = height;
  return o;
}

struct ShippedMatch {
  // `scene`: "MatchTray" or "MatchPicnic", loaded at its place in the build list.
  explicit ShippedMatch(const std::string& scene = "MatchTray", knk_test::TestEngineOptions options = ShippedOptions())
      : engine(options) {
    game::RegisterShellTypes();
    engine.engine().prefs().SetInt("Tutorial", 1);
    auto& scenes = engine.engine().scenes();
    EXPECT_TRUE(scenes.LoadBuildList());
    const auto& list = scenes.buildList();
    const auto it = std::find(list.begin(), list.end(), "scenes/" + scene + ".json");
    EXPECT_NE(it, list.end()) << scene << " is not in the build list";
    buildIndex = static_cast<int>(it - list.begin());
    EXPECT_TRUE(scenes.LoadSceneNow(buildIndex));
    handler = engine.world().FindObjectOfType<game::MatchObjectsHandler>();
    zone = engine.world().FindObjectOfType<game::MatchObjects>();
    screens = engine.world().FindObjectOfType<game::CanvasManager>();
  }

  // Steps frames, running the script's due steps before each.
  void Run(float seconds) {
    const int frames = static_cast<int>(seconds / engine.dt() + 0.5f);
    for (int i = 0; i < frames; ++i) {
      if (player) player->BeforeFrame(engine.engine(), now);
      engine.Step(1);
      now += engine.dt();
      if (onFrame) onFrame();
    }
  }
  // Plays script steps (times from now) to their end.
  void Play(const std::string& stepsJson) {
    std::string error;
    auto script = app::ParseInputScript(stepsJson, error);
    ASSERT_TRUE(script) << error;
    for (auto& step : script->steps) step.at += now;
    player.emplace(*script);
    while (!player->finished()) Run(engine.dt());
    Run(0.1f);
  }
  // Drags the next loose object of that name into the zone.
  void DragToZone(const std::string& name) {
    Play(R"([{"at": 0, "drag": {"object": ")" + name + R"(", "to": "MatchZone"}}])");
  }
  std::vector<engine::GameObject*> Loose(const std::string& name) {
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* o : engine.world().FindAll("Active Object Holder/" + name))
      if (o->activeInHierarchy()) out.push_back(o);
    return out;
  }
  std::string Counter() const { return screens && screens->objectMatchTarget_Text ? screens->objectMatchTarget_Text->text : ""; }
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& l : engine.log().lines())
      if (l.level != engine::LogLevel::Info) out.push_back(l.text);
    return out;
  }

  mutable knk_test::TestEngine engine;
  int buildIndex = 0;
  game::MatchObjectsHandler* handler = nullptr;
  game::MatchObjects* zone = nullptr;
  game::CanvasManager* screens = nullptr;
  std::optional<app::ScriptPlayer> player;
  std::function<void()> onFrame;  // after every frame
  double now = 0;
};

}  // namespace match_test
