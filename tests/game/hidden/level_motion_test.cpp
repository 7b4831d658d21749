// The shipped first level's motion: the clock's pulse in the last ten
// seconds, a found object's icon flying to its HUD slot, and the panels
// popping in (the win panel counting its cash) without holding back their
// buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/animation/count_up_text.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/hidden/icon_flight.h"
#include "game/hidden/timer.h"
#include "tests/game/core/spine/shipped_level1.h"

namespace {

using game::GameHandler;
using game::GameState;
using LevelMotion = spine_test::SpineTest;

engine::GameObject* Find(spine_test::Shipped& lv, const char* path) { return lv.engine.world().Find(path); }

float Distance(engine::Vec2 a, engine::Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST_F(LevelMotion, TheClockPulsesWithTheWarningInTheLastTenSecondsAndNotBefore) {
  spine_test::Shipped lv;
  lv.engine.StepSeconds(2.2f);  // past the objective
  ASSERT_EQ(GameHandler::gameState, GameState::GameStart);
  auto* timer = lv.engine.world().FindObjectOfType<game::Timer>();
  ASSERT_NE(timer, nullptr);
  engine::Animator* pulse = timer->pulse.get();
  ASSERT_NE(pulse, nullptr) << "the shipped timer has its pulse";
  engine::Text* clock = lv.screens->timerText.get();
  const engine::Color calm = clock->color;

  // Count down across ten seconds: the pulse comes on with the warning
  // sound, on the first frame that begins under ten seconds.
  timer->remainingTime = 10.2f;
  bool crossed = false;
  for (int frame = 0; frame < 30; ++frame) {
    const bool under = timer->remainingTime < 10;
    lv.engine.Step();
    EXPECT_EQ(timer->pulsing(), under) << "frame " << frame << " began at " << timer->remainingTime;
    EXPECT_EQ(timer->pulsing(), timer->timerAudio->isPlaying());
    crossed |= under;
  }
  ASSERT_TRUE(crossed);
  EXPECT_EQ(pulse->currentState(), "Pulse");
  EXPECT_GT(clock->color.r, 0.9f);
  EXPECT_LT(clock->color.g, 0.6f) << "red";

  struct Step {
    const char* what;
    void (*act)(spine_test::Shipped&, game::Timer&);
    bool pulsing;
  } steps[] = {
      {"paused", [](spine_test::Shipped& l, game::Timer&) { l.screens->GamePause(); }, false},
      {"resumed", [](spine_test::Shipped& l, game::Timer&) { l.screens->Resume(); }, true},
      {"given 25 seconds", [](spine_test::Shipped&, game::Timer& t) { t.Revive(25); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(lv, *timer);
    lv.engine.Step(5);
    EXPECT_EQ(timer->pulsing(), s.pulsing);
    EXPECT_EQ(pulse->currentState(), s.pulsing ? "Pulse" : "Calm");
    if (!s.pulsing) {
      EXPECT_EQ(clock->color, calm) << "the clock takes back its colour";
      EXPECT_EQ(clock->transform().localScale().x, 1) << "and its size";
    }
  }
}

// The screen centre of an element.
engine::Vec2 Centre(const engine::GameObject& o) { return o.GetComponent<engine::RectTransform>()->screenRect().center(); }
engine::Vec2 Centre(const engine::Image& i) { return Centre(i.gameObject()); }

TEST_F(LevelMotion, AFoundObjectsIconFliesFromTheTapToItsSlotWhichFillsWhenItLands) {
  struct Case {
    const char* name;
    bool pauseMidFlight;
  } cases[] = {{"a whole flight", false}, {"the pause cuts it short", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spine_test::Shipped lv;
    lv.engine.StepSeconds(2.2f);
    ASSERT_EQ(GameHandler::gameState, GameState::GameStart);
    game::Objects_Hidden* cup = lv.handler->objs_Hidden[2].get();
    engine::Image* slot = lv.handler->hiddeenObjectsIconCopy[2].get();
    const engine::Color dim = slot->color;
    ASSERT_LT(dim.a, 1);
    const engine::Vec2 tap{200, 900};
    cup->ObjectFoundAt(tap);
    lv.engine.Step();  // the find lands at the end of the frame
    EXPECT_EQ(slot->color, dim) << "the slot waits for its icon";
    engine::GameObject* copy = Find(lv, "Canvas/HUD/FlyingIcon");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<engine::Image>()->sprite, slot->sprite);
    EXPECT_LT(Distance(Centre(*copy), tap), 40) << "it leaves from the tap";
    EXPECT_GT(copy->transform().localScale().x, 1.3f) << "large, as it leaves";

    if (c.pauseMidFlight) {
      lv.engine.Step(10);
      lv.screens->GamePause();
      lv.engine.Step();
      EXPECT_EQ(slot->color, (engine::Color{1, 1, 1, 1})) << "a flight cut short fills its slot at once";
      EXPECT_EQ(Find(lv, "Canvas/HUD/FlyingIcon"), nullptr);
      continue;
    }
    const engine::Vec2 home = Centre(slot->gameObject());
    float last = Distance(Centre(*copy), home);
    engine::Vec2 at = Centre(*copy);
    int frames = 0;
    for (; Find(lv, "Canvas/HUD/FlyingIcon") && frames < 60; ++frames) {
      at = Centre(*copy);
      const float d = Distance(at, home);
      EXPECT_LE(d, last + 1e-3f) << "always nearer, frame " << frames;
      last = d;
      if (slot->color.a == 1) break;
      EXPECT_EQ(slot->color, dim);
      lv.engine.Step();
    }
    EXPECT_NEAR(frames, 30, 2) << "half a second";
    EXPECT_LT(Distance(at, home), 1) << "it ends on the slot";
    EXPECT_EQ(slot->color, (engine::Color{1, 1, 1, 1}));
    // On the filled slot the copy bounces, outside the row: the row keeps still.
    const engine::Vec2 first = Centre(*lv.handler->hiddeenObjectsIconCopy[0]);
    float peak = 0;
    for (int frame = 0; frame < 16 && Find(lv, "Canvas/HUD/FlyingIcon"); ++frame) {
      peak = std::max(peak, copy->transform().localScale().x);
      EXPECT_LT(Distance(Centre(*copy), home), 1);
      EXPECT_EQ(Centre(*lv.handler->hiddeenObjectsIconCopy[0]), first);
      lv.engine.Step();
    }
    EXPECT_GT(peak, 1.15f);
    EXPECT_EQ(Find(lv, "Canvas/HUD/FlyingIcon"), nullptr) << "and goes";
  }
}

// Each panel pops in (fades in and settles to its size) over a quarter
// second, and its button can be pressed from the frame it is shown.
TEST_F(LevelMotion, PanelsPopInWithoutHoldingBackTheirButtons) {
  struct Case {
    const char* panel;
    const char* button;
    void (*open)(spine_test::Shipped&);
  } cases[] = {
      // (The pause panel pops the same way, but an interstitial covers it.)
      {"Canvas/HintPopup", "Canvas/HintPopup/Close",
       [](spine_test::Shipped& l) {
         ASSERT_TRUE(l.engine.engine().ui().PressButton(*l.engine.world().Find("Canvas/HUD/HintParent/Hint")));
       }},
      {"Canvas/Win", "Canvas/Win/Next",
       [](spine_test::Shipped& l) {
         while (!l.handler->objs_Hidden.empty()) {
           l.handler->objs_Hidden.front()->ObjectFound();
           l.engine.Step();
         }
         l.engine.StepSeconds(2.0f - 0.1f);  // the win routine's wait, up to its last frames
         while (!l.engine.world().Find("Canvas/Win")) l.engine.Step();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    spine_test::Shipped lv;
    lv.engine.StepSeconds(2.2f);
    c.open(lv);
    engine::GameObject* panel = Find(lv, c.panel);
    ASSERT_NE(panel, nullptr);
    auto* group = panel->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_LT(group->alpha, 0.5f) << "it fades in";
    // A full-screen panel settles from a little larger, so its backdrop
    // never shows an edge.
    EXPECT_GT(panel->transform().localScale().x, 1) << "and settles";
    engine::GameObject* button = Find(lv, c.button);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(lv.engine.engine().ui().IsReachable(*button)) << "pressable at once";
    lv.engine.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1);
    EXPECT_FLOAT_EQ(group->alpha, 1);
  }
}

TEST_F(LevelMotion, TheWinPanelCountsTheRewardUpAndItsStarsPopIn) {
  spine_test::Shipped lv;
  lv.engine.StepSeconds(2.2f);
  while (!lv.handler->objs_Hidden.empty()) {
    lv.handler->objs_Hidden.front()->ObjectFound();
    lv.engine.Step();
  }
  while (!Find(lv, "Canvas/Win")) lv.engine.Step();
  engine::GameObject* reward = Find(lv, "Canvas/Win/Reward");
  ASSERT_NE(reward, nullptr);
  engine::Text* text = reward->GetComponent<engine::Text>();
  EXPECT_EQ(text->text, "+0");
  int shownBefore = 0;
  for (int frame = 0; frame < 120; ++frame) {
    lv.engine.Step();
    const int shown = reward->GetComponent<engine::CountUpText>()->shown();
    EXPECT_GE(shown, shownBefore);
    shownBefore = shown;
  }
  EXPECT_EQ(text->text, "+10") << "the cash the win paid";
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 10);
  for (const char* star : {"Canvas/Win/Stars/Star1", "Canvas/Win/Stars/Star2", "Canvas/Win/Stars/Star3"}) {
    SCOPED_TRACE(star);
    ASSERT_NE(Find(lv, star), nullptr);
    EXPECT_FLOAT_EQ(Find(lv, star)->transform().localScale().x, 1);
  }
}

}  // namespace
