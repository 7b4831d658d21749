// The first level as shipped, with its ads object, its hint and revive
// pop-ups and the test ads set for the case, played through its buttons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/assist/hints.h"
#include "game/assist/revive.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/hidden/timer.h"
#include "tests/game/ads/ads_fixture.h"
#include "tests/game/hidden/shipped_level1.h"

namespace assist_test {

struct LevelSetup {
  int cash = 0;
  services::ads::AdsBehaviour ads{};  // loads of 1 s, videos of 3 s watched to their end
  bool editor = false;
};

struct ShippedLevel : spine_test::Shipped {
  explicit ShippedLevel(const LevelSetup& setup = {})
      : Shipped({{"PlayerCash", setup.cash}, {"LevelCompleted", 1}},  // no tutorial
                [&setup](engine::Engine& e) {
                  e.platform().isEditor = setup.editor;
                  knk_test::CurrentServices().ads().SetBehaviour(setup.ads);
                }) {
    game::GameHandler* gh = game::GameHandler::instance.get();
    revive = gh ? gh->reviveManager.get() : nullptr;
    hints = gh ? gh->hintsManager.get() : nullptr;
    service = engine.world().FindObjectOfType<game::GoogleMobileAdsMediationScript>();
  }
  // The objective panel's animation ends: play, and the first test ads loaded.
  void StartPlay() {
    engine.StepSeconds(2.2f);
    ASSERT_EQ(game::GameHandler::gameState, game::GameState::GameStart);
  }
  // The countdown runs out in the next frame: the revive offer opens.
  void TimeUp() {
    handler->timer->remainingTime = 0.001f;
    engine.Step(1);
    ASSERT_EQ(game::GameHandler::gameState, game::GameState::Revive);
  }
  // Presses the button at `path` as a player would; false when it cannot be pressed.
  bool Press(const std::string& path) {
    engine::GameObject* o = engine.world().Find(path);
    return o && engine.engine().pressButton(*o);
  }
  engine::GameObject* Find(const std::string& path) const { return engine.world().Find(path); }
  engine::CanvasGroup* Group(const std::string& path) const {
    engine::GameObject* o = Find(path);
    return o ? o->GetComponent<engine::CanvasGroup>() : nullptr;
  }
  // The countdown of the offer on the button at `path`: the bar along it.
  float Fill(const std::string& path) const {
    engine::GameObject* o = Find(path + "/Countdown/Fill");
    return o ? o->GetComponent<engine::Image>()->fillAmount() : -1;
  }
  float Left() const { return handler->timer->remainingTime; }
  game::GameState State() const { return game::GameHandler::gameState; }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : engine.log().Texts()) n += l == line;
    return n;
  }
  game::ReviveManager* revive = nullptr;
  game::Hints* hints = nullptr;
  game::GoogleMobileAdsMediationScript* service = nullptr;
};

inline constexpr const char* kReviveCash = "Canvas/Revive/CashButton";
inline constexpr const char* kReviveVideo = "Canvas/Revive/VideoButton";
inline constexpr const char* kReviveClose = "Canvas/Revive/Close";
inline constexpr const char* kHintButton = "Canvas/HUD/HintParent/Hint";
inline constexpr const char* kHintVideo = "Canvas/HintPopup/VideoButton";
inline constexpr const char* kHintClose = "Canvas/HintPopup/Close";
inline constexpr const char* kHintNotice = "Canvas/HintPopup/AdNotAvailable";

class AssistTest : public ads_test::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    game::Objects_Hidden::OnObjectFound.Clear();
  }
};

}  // namespace assist_test
