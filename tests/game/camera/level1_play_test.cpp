// The first level played by touch: the intro hands the camera over about
// four seconds after play starts, taps on the level's objects win it,
// tapping at random brings the red flash and its cost, and a first-time
// player is guided to one object before anything else can be found.
#include <gtest/gtest.h>

#include "app/script_player.h"
#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/render/outline.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/camera/continuous_touch_handler.h"
#include "game/camera/touch_handler.h"
#include "services/platform/vibration.h"
#include "tests/game/hidden/shipped_level1.h"

namespace {

using engine::TouchPhase;
using game::GameHandler;
using game::GameState;
using spine_test::Shipped;
using Level1Play = spine_test::SpineTest;

game::CameraMotionControls& Controls() {
  return *engine::Camera::main()->gameObject().GetComponent<game::CameraMotionControls>();
}
game::TouchHandler& Taps() { return *GameHandler::instance->touchHandler; }

void Touch(Shipped& s, TouchPhase phase, engine::Vec2 at, int id = 0) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.position = at;
  s.engine.engine().input().Queue(e);
}

// A finger laid on the object where the camera shows it, lifted a frame later.
void TapOn(Shipped& s, const engine::GameObject& object) {
  engine::Vec2 at;
  ASSERT_TRUE(app::ScriptPlayer::TapPoint(s.engine.engine(), object, at)) << object.name() << " is off the screen";
  Touch(s, TouchPhase::Began, at);
  s.engine.Step();
  Touch(s, TouchPhase::Ended, at);
  s.engine.Step();
}

// Steps until the camera is the player's (or `limit` seconds pass); returns
// the seconds from the level's start of play.
float PlayUntilTheIntroEnds(Shipped& s, float limit = 10) {
  s.engine.Step();
  while (!Controls().canControl) s.engine.Step();  // the objective panel
  float t = 0;
  while (Controls().preLevelStart && t < limit) {
    s.engine.Step();
    t += s.engine.dt();
  }
  return t;
}

TEST_F(Level1Play, TheIntroZoomsInAndHandsTheCameraOverAboutFourSecondsAfterPlayStarts) {
  Shipped s;
  ASSERT_NE(s.handler, nullptr);
  EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, 10);  // starts zoomed out
  const float released = PlayUntilTheIntroEnds(s);
  EXPECT_NEAR(released, 4.0f, 0.05f);
  EXPECT_FLOAT_EQ(engine::Camera::main()->orthographicSize, 7);  // the designed size
  EXPECT_FALSE(GameHandler::instance->userGuide->gameObject().activeSelf());
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

TEST_F(Level1Play, TappingTheFiveObjectsWinsTheLevel) {
  Shipped s;
  PlayUntilTheIntroEnds(s);
  const auto objects = s.handler->objs_Hidden;
  ASSERT_EQ(objects.size(), 5u);
  for (const auto& object : objects) {
    TapOn(s, object->gameObject());
    EXPECT_TRUE(object->found()) << object->gameObject().name();
    s.engine.StepSeconds(0.5f);  // unhurried: no penalty
  }
  s.engine.StepSeconds(2.1f);
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
  EXPECT_TRUE(s.screens->levelComplete->activeSelf());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelCompleted"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 10);
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

struct RapidCase {
  const char* name;
  int taps;
  float gap;  // seconds between taps
  bool penalty;
};

class Level1RapidTaps : public spine_test::SpineTest, public testing::WithParamInterface<RapidCase> {};

TEST_P(Level1RapidTaps, FourTapsWithinASecondCostFiveSecondsAfterTheFourthTapsFind) {
  const RapidCase& c = GetParam();
  Shipped s;
  PlayUntilTheIntroEnds(s);
  const auto objects = s.handler->objs_Hidden;
  const float before = s.handler->timer->remainingTime;
  float played = 0;
  for (int i = 0; i < c.taps; ++i) {
    TapOn(s, objects[static_cast<size_t>(i)]->gameObject());
    EXPECT_TRUE(objects[static_cast<size_t>(i)]->found()) << "tap " << i + 1;  // each tap's own find counts
    const int rest = static_cast<int>(std::lround(c.gap / s.engine.dt())) - 2;
    if (i + 1 < c.taps) s.engine.Step(rest);
    played += 2 * s.engine.dt() + (i + 1 < c.taps ? static_cast<float>(rest) * s.engine.dt() : 0);
  }
  const float penalty = before - played - s.handler->timer->remainingTime;
  EXPECT_NEAR(penalty, c.penalty ? 5.0f : 0.0f, 0.05f);
  EXPECT_EQ(Taps().canTouch, !c.penalty);
  EXPECT_EQ(static_cast<bool>(Taps().redBG), c.penalty);
  // A fresh install has vibration on: each find buzzes, and so does the penalty.
  EXPECT_EQ(knk_test::CurrentServices().vibration().calls().size(), static_cast<size_t>(c.taps + (c.penalty ? 1 : 0)));
}

INSTANTIATE_TEST_SUITE_P(Rhythms, Level1RapidTaps,
                         testing::Values(RapidCase{"ThreeQuickTaps", 3, 0.1f, false},
                                         RapidCase{"FourQuickTaps", 4, 0.1f, true},
                                         RapidCase{"FourTapsSpreadOverMoreThanASecond", 4, 0.4f, false}),
                         [](const testing::TestParamInfo<RapidCase>& i) { return std::string(i.param.name); });

TEST_F(Level1Play, DuringTheRedFlashTapsFindNothingYetCountAndTheFlashEndsTheCoolDown) {
  Shipped s;
  PlayUntilTheIntroEnds(s);
  const auto objects = s.handler->objs_Hidden;
  engine::GameObject& floor = *s.engine.world().Find("Floor");
  for (int i = 0; i < 4; ++i) TapOn(s, floor);  // random taps on the floor
  ASSERT_FALSE(Taps().canTouch);
  game::ContinuousTouchHandler& red = *Taps().redBG;
  EXPECT_TRUE(red.gameObject().activeSelf());
  s.engine.StepSeconds(0.5f);
  // A third of a second to full strength, then the slow fade-out.
  EXPECT_GT(red.img->color.a, 0.9f);
  EXPECT_LT(red.img->color.a, 1);

  const size_t counted = Taps().clickTimeList.size();
  TapOn(s, objects[0]->gameObject());
  EXPECT_FALSE(objects[0]->found());
  EXPECT_EQ(Taps().clickTimeList.size(), counted + 1);

  // Three seconds of fade-out after the last cross, then finds work again.
  s.engine.StepSeconds(2.9f);
  EXPECT_FALSE(Taps().canTouch);
  s.engine.StepSeconds(0.3f);
  EXPECT_TRUE(Taps().canTouch);
  EXPECT_FALSE(red.gameObject().activeSelf());
  TapOn(s, objects[0]->gameObject());
  EXPECT_TRUE(objects[0]->found());
  EXPECT_EQ(s.Problems(), std::vector<std::string>{});
}

TEST_F(Level1Play, APenaltyDuringTheFadeShowsACrossAgainAndRestartsTheFade) {
  Shipped s;
  PlayUntilTheIntroEnds(s);
  engine::GameObject& floor = *s.engine.world().Find("Floor");
  for (int i = 0; i < 4; ++i) TapOn(s, floor);
  game::ContinuousTouchHandler& red = *Taps().redBG;
  s.engine.StepSeconds(1.5f);  // well into the fade-out; the first cross has gone
  ASSERT_LT(red.img->color.a, 0.7f);
  const float remaining = s.handler->timer->remainingTime;
  for (int i = 0; i < 4; ++i) TapOn(s, floor);  // the earlier taps are more than a second old
  EXPECT_NEAR(remaining - s.handler->timer->remainingTime, 5.0f + 8 * s.engine.dt(), 0.01f);
  EXPECT_GT(red.img->color.a, 0.95f);  // back to full strength
  ASSERT_FALSE(red.redCrossList.empty());
  EXPECT_TRUE(red.redCrossList.back()->gameObject().activeSelf());
  s.engine.StepSeconds(2.8f);
  EXPECT_FALSE(Taps().canTouch);  // three more seconds of fade from the second penalty
  s.engine.StepSeconds(0.4f);
  EXPECT_TRUE(Taps().canTouch);
}

TEST_F(Level1Play, AFirstTimePlayerIsGuidedToTheFirstObjectAndOnlyItCanBeFound) {
  Shipped s(Shipped::Prefs{});
  PlayUntilTheIntroEnds(s);  // the guide keeps the camera locked
  s.engine.StepSeconds(4.1f);
  game::Guide& guide = *GameHandler::instance->userGuide;
  ASSERT_TRUE(guide.handGuide->activeSelf());
  const auto objects = s.handler->objs_Hidden;
  auto* outline = objects[0]->gameObject().GetComponent<engine::Outline>();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->color, (engine::Color{0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(outline->width, 0.7f);
  EXPECT_TRUE(Controls().preLevelStart);
  EXPECT_FALSE(s.handler->timer->isInitialized);  // no countdown during the lesson

  TapOn(s, objects[1]->gameObject());
  EXPECT_FALSE(objects[1]->found());
  const float pitch = Controls().yRotationAxis;
  Touch(s, TouchPhase::Began, {500, 800});
  s.engine.Step();
  for (int i = 1; i <= 10; ++i) {
    Touch(s, TouchPhase::Moved, {500, 800.0f + 30 * i});
    s.engine.Step();
  }
  Touch(s, TouchPhase::Ended, {500, 1100});
  s.engine.Step();
  EXPECT_FLOAT_EQ(Controls().yRotationAxis, pitch);  // the camera ignores the player

  s.engine.StepSeconds(1.1f);  // past the rapid-tap second
  TapOn(s, objects[0]->gameObject());
  EXPECT_TRUE(objects[0]->found());
  EXPECT_FALSE(guide.handGuide->activeSelf());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial"), 1);
  EXPECT_FALSE(Controls().preLevelStart);
  EXPECT_TRUE(s.handler->timer->isInitialized);
  EXPECT_TRUE(objects[1]->collider->enabled());

  s.engine.StepSeconds(91);  // the countdown runs out
  EXPECT_EQ(GameHandler::gameState, GameState::Revive);
  s.engine.StepSeconds(20);  // the revive offer lapses: the level is lost
  EXPECT_EQ(GameHandler::gameState, GameState::LevelFailed);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Tutorial"), 1);
}

TEST_F(Level1Play, APlayerWhoHasWonALevelSeesNoGuideEvenWithoutTheTutorial) {
  Shipped s({{"LevelCompleted", 1}});
  const float released = PlayUntilTheIntroEnds(s);
  EXPECT_NEAR(released, 4.0f, 0.05f);
  EXPECT_FALSE(GameHandler::instance->userGuide->gameObject().activeSelf());
  EXPECT_TRUE(s.handler->timer->isInitialized);
}

}  // namespace
