// A lost bomb level: the chain of camera cuts and blasts, its timing, what a
// blast does to the colliders and bodies around it, the swap of look-alikes
// for physical props, the events, and defusing a bomb by finding it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/analytics/init_firebase.h"
#include "game/hidden/bomb.h"
#include "game/shell/vibratory_motion.h"
#include "services/analytics/cloud_analytics.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::Bomb;
using game::GameHandler;
using game::GameState;
using spine_test::Level;
using spine_test::LevelShape;

// BombLevel builds a level, hangs a bomb on the chosen hidden objects and starts play; Lose() then
// enters the loss and Until() moves to moments measured from that entry. Most tests look just
// before and just after a due time, 0.05 s to either side, to pin the chain's timing. Each bomb
// takes three seconds, and the loss panel follows one second after the last. The remaining tests
// look at what the loss, a blast or a find does to the scene.
constexpr int kBombLevel = 1;

class BombChain : public spine_test::SpineTest {};

// A bomb level of `bombs` objects to find, each carrying a bomb (but those
// listed in `bombless`), with a camera pose per bomb.
struct BombLevel {
  // Indices in `bombless` refer to the order of objs_Hidden after the level has picked its
  // objects, so the two frames must run before the loop. Play starts only once the bombs are in
  // place.
  explicit BombLevel(int bombs, std::vector<int> bombless = {})
      : level(LevelShape{.levelType = kBombLevel, .objectsToBeFound = bombs}) {
    level.engine.Step(2);  // the level picks its objects
    for (size_t i = 0; i < level.handler->objs_Hidden.size(); ++i) {
      if (std::find(bombless.begin(), bombless.end(), static_cast<int>(i)) != bombless.end()) continue;
      engine::GameObject& o = level.handler->objs_Hidden[i]->gameObject();
      Bomb* bomb = o.AddComponent<Bomb>();
      engine::GameObject& pose = level.engine.world().CreateObject("CamPos" + std::to_string(i));
      // A different x for each bomb, so a camera position tells which pose was used.
      pose.transform().SetPosition({static_cast<float>(i), 4, -4});
      bomb->camPos = engine::ObjectRef(&pose);
      engine::GameObject& spark = level.engine.world().CreateObject("Spark" + std::to_string(i));
      // The spark hangs under the bomb's object and keeps its local placement, so it sits at the
      // bomb.
      spark.transform().SetParent(&o.transform(), false);
      bomb->sparkEffect = engine::ObjectRef(&spark);
      bomb->blastRadius = 2;
      bomb->blastForce = 800;
    }
    level.handler->StartGamePlay();
  }
  // Time runs out and the revive offer is declined: the loss entry.
  void Lose() {
    // The state is set first because StateManager() takes no argument and has to find the new
    // state there.
    GameHandler::gameState = GameState::LevelFailed;
    GameHandler::instance->StateManager();
  }
  float CameraSize() const { return engine::Camera::main()->orthographicSize; }
  bool LossPanel() const { return level.screens->levelFailed->activeSelf(); }
  // Counts every object still to be found, with or without a bomb.
  size_t Left() const { return level.handler->objs_Hidden.size(); }
  // Steps frames until `seconds` after the loss entry.
  void Until(float seconds) {
    // Steps only the time not yet played, so calls must come in rising order and Lose() must come
    // before the first one. Until(0.95f) then Until(1.05f) plays 0.1 s in the second call.
    level.engine.StepSeconds(seconds - elapsed_);
    elapsed_ = seconds;
  }
  Level level;
  float elapsed_ = 0;
};

TEST_F(BombChain, OneBombLeftCutsAtOneSecondBlowsAtTwoAndShowsTheLossAtFour) {
  BombLevel b(3);
  b.level.handler->objs_Hidden[0]->ObjectFound();
  // Found objects leave the list only at the frame's end, so index 1 is still the second object
  // here; the step below then removes both.
  b.level.handler->objs_Hidden[1]->ObjectFound();
  b.level.engine.Step(1);
  ASSERT_EQ(b.Left(), 1u);
  // Copied before the loss, because the object leaves the list when its bomb blows.
  const engine::Vec3 pose = b.level.handler->objs_Hidden[0]->gameObject().GetComponent<Bomb>()->camPos->transform().position();
  b.Lose();
  b.Until(0.95f);
  EXPECT_NE(b.CameraSize(), Bomb::kCutOrthographicSize);
  b.Until(1.05f);
  EXPECT_EQ(b.CameraSize(), Bomb::kCutOrthographicSize);
  EXPECT_EQ(engine::Camera::main()->transform().position(), pose);
  b.Until(1.95f);
  EXPECT_EQ(b.Left(), 1u);
  b.Until(2.05f);
  EXPECT_EQ(b.Left(), 0u);
  b.Until(3.95f);
  EXPECT_FALSE(b.LossPanel());
  b.Until(4.05f);
  EXPECT_TRUE(b.LossPanel());
  EXPECT_EQ(GameHandler::gameState, GameState::LevelFailed);
}

TEST_F(BombChain, KBombsLeftShowTheLossPanelAfterThreeSecondsEachAndOneMore) {
  for (int k : {2, 4}) {
    SCOPED_TRACE(k);
    BombLevel b(k);
    b.Lose();
    // Two bombs are due at 7 s and four at 13 s.
    const float due = 3.0f * k + 1;
    b.Until(due - 0.05f);
    EXPECT_FALSE(b.LossPanel());
    // The list is already empty while the panel is still hidden: the last second comes after the
    // last blast.
    EXPECT_EQ(b.Left(), 0u);
    b.Until(due + 0.05f);
    EXPECT_TRUE(b.LossPanel());
    Clean();
  }
}

TEST_F(BombChain, ALostBombLevelReportsTheLossTwiceWithTheSameLevelNumber) {
  // A static flag that outlives the level, so it is put back to false at the end of the test.
  game::InitFireBase::isFireBaseInitialized = true;  // the cloud check has passed
  BombLevel b(2);
  b.Lose();
  // Reads the recorded events afresh at each call, so the same check serves before and after the
  // panel.
  auto failed = [] {
    std::vector<std::string> out;
    for (const auto& e : knk_test::CurrentServices().cloud().events())
      if (e.parameterName == "EventLevelFailed") out.push_back(e.parameterValue);
    return out;
  };
  EXPECT_EQ(failed(), (std::vector<std::string>{"1"})) << "at the loss entry";
  // Two bombs put the panel at 7 s; this is just past it.
  b.Until(7.1f);
  EXPECT_EQ(failed(), (std::vector<std::string>{"1", "1"})) << "and with the loss panel";
  game::InitFireBase::isFireBaseInitialized = false;
}

TEST_F(BombChain, TheLossSwapsLookAlikesForPhysicalPropsWhereTheLevelHasThem) {
  for (bool withSwap : {false, true}) {
    SCOPED_TRACE(withSwap);
    BombLevel b(1);
    engine::GameObject& fake = b.level.engine.world().CreateObject("Fake");
    engine::GameObject& real = b.level.engine.world().CreateObject("Real");
    // Real and the wall's collider start off and Fake starts on, so each must flip for the swap to
    // pass and stay put without it.
    real.SetActive(false);
    engine::GameObject& wall = b.level.engine.world().CreateObject("Wall");
    auto* col = wall.AddComponent<engine::BoxCollider>();
    col->SetEnabled(false);
    if (withSwap) {
      b.level.handler->fakeRbs = engine::ObjectRef(&fake);
      b.level.handler->orignalRbs = engine::ObjectRef(&real);
      b.level.handler->rb_Cols = {engine::Ref<engine::Collider>(col)};
    }
    b.Lose();
    // No frame has run since Lose(), so the swap must happen within the loss entry itself and not
    // later in the chain.
    EXPECT_EQ(fake.activeSelf(), !withSwap);
    EXPECT_EQ(real.activeSelf(), withSwap);
    EXPECT_EQ(col->enabled(), withSwap);
    b.Until(4.05f);
    EXPECT_EQ(b.Left(), 0u) << "the bomb still went off";
    EXPECT_TRUE(b.LossPanel());
    Clean();
  }
}

TEST_F(BombChain, ABlastMakesTriggersSolidAndThrowsTheKinematicBodiesInItsRadius) {
  BombLevel b(1);
  engine::World& world = b.level.engine.world();
  const engine::Vec3 at = b.level.handler->objs_Hidden[0]->transform().position();
  // Puts a small box at an offset from the bomb and returns its collider and its body, which is
  // null when no body is asked for.
  auto place = [&](const char* name, engine::Vec3 offset, bool body, bool trigger) {
    engine::GameObject& o = world.CreateObject(name);
    o.transform().SetPosition(at + offset);
    auto* c = o.AddComponent<engine::BoxCollider>();
    c->SetSize({0.3f, 0.3f, 0.3f});
    c->SetIsTrigger(trigger);
    engine::Rigidbody* rb = nullptr;
    if (body) {
      rb = o.AddComponent<engine::Rigidbody>();
      // Kinematic and without gravity, the body stays still by itself, so any later movement comes
      // from the blast.
      rb->SetIsKinematic(true);
      rb->SetUseGravity(false);
    }
    return std::pair{c, rb};
  };
  auto [trigger, none] = place("Trigger", {0, 0, 1}, false, true);
  // The blast radius is 2: Trigger and Near are 1 away and inside it, Far is 6 away and outside.
  auto [nearCol, nearBody] = place("Near", {1, 0, 0}, true, false);
  auto [farCol, farBody] = place("Far", {6, 0, 0}, true, false);
  b.level.engine.Step(1);
  const engine::Vec3 nearStart = nearCol->transform().position();
  const engine::Vec3 farStart = farCol->transform().position();
  b.Lose();
  b.Until(2.05f);
  EXPECT_FALSE(trigger->isTrigger()) << "a trigger in the radius became solid, with no body";
  EXPECT_FALSE(nearBody->isKinematic());
  EXPECT_TRUE(farBody->isKinematic());
  // The blast is at 2 s, and the extra time lets the freed body travel a measurable distance.
  b.Until(2.5f);
  EXPECT_GT(engine::Vec3::Distance(nearCol->transform().position(), nearStart), 0.05f) << "thrown";
  EXPECT_EQ(farCol->transform().position(), farStart);
}

TEST_F(BombChain, FindingABombDefusesItAtOnceAndStartsTheCollectInTheSameFrame) {
  BombLevel b(2);
  Bomb* bomb = b.level.handler->objs_Hidden[0]->gameObject().GetComponent<Bomb>();
  auto* pulse = bomb->gameObject().AddComponent<game::VibratoryMotion>();
  // The pulse drives the bomb's own object, and ten frames of it run before the scale is noted.
  pulse->cube = engine::ObjectRef(&bomb->gameObject());
  b.level.engine.Step(10);
  engine::GameObject& effect = b.level.engine.world().CreateObject("Defuse");
  effect.SetActive(false);
  effect.transform().SetEulerAngles({0, 30, 0});
  bomb->diffuseEffect = engine::ObjectRef(&effect);
  const engine::Vec3 scale = bomb->transform().localScale();
  // Taken after the template was created, so the template is already counted and the one extra
  // root is the clone.
  const size_t before = b.level.engine.world().roots().size();

  b.level.handler->objs_Hidden[0]->ObjectFound();
  EXPECT_EQ(b.level.engine.world().roots().size(), before + 1) << "the defuse effect is cloned at once";
  // New roots are added at the end, so the last one is the clone.
  engine::GameObject* clone = b.level.engine.world().roots().back();
  EXPECT_EQ(clone->transform().position(), bomb->transform().position());
  EXPECT_EQ(clone->transform().rotation(), effect.transform().rotation()) << "the template's own rotation";
  EXPECT_FALSE(bomb->sparkEffect->activeSelf());
  EXPECT_EQ(b.Left(), 2u) << "the collect routine takes the object off the list at the frame's end";
  b.level.engine.Step(1);
  EXPECT_EQ(b.Left(), 1u);
  // Long enough for a pulse still running to move the scale away from the noted value.
  b.level.engine.Step(30);
  EXPECT_EQ(bomb->transform().localScale(), scale) << "the pulse stopped where it was";
}

TEST_F(BombChain, AnObjectWithoutABombIsPassedOverAndTheLossPanelStillComes) {
  // Mended: an object to find that carries no bomb would stop the chain for good.
  struct Case {
    std::vector<int> bombless;
    // Objects without a bomb cost no time, so this is three seconds per real bomb plus one: 4 with
    // one bomb, 1 with none.
    float panelAt;
  } cases[] = {{{0}, 4}, {{0, 1}, 1}, {{1}, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bombless));
    BombLevel b(2, c.bombless);
    // Copied before the loss, while the list still holds the object.
    const std::string name = b.level.handler->objs_Hidden[c.bombless[0]]->gameObject().name();
    b.Lose();
    b.Until(c.panelAt - 0.05f);
    EXPECT_FALSE(b.LossPanel());
    b.Until(c.panelAt + 0.05f);
    EXPECT_TRUE(b.LossPanel());
    int said = 0;
    // Counts whole-line matches for this one object, so in the case with two bombless objects the
    // other's line is not included.
    for (const std::string& line : b.level.engine.log().Texts()) said += line == name + " has no Bomb to explode";
    EXPECT_EQ(said, 1);
    Clean();
  }
}

}  // namespace
