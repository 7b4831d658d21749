// Findable objects: the tap collider's growth, a find and its collect
// routine at the end of the frame, the ghost look and the hint display.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/reflector.h"
#include "engine/ui/rect_transform.h"
#include "services/platform/vibration.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;
using game::Objects_Hidden;
using spine_test::Level;
using Findable = spine_test::SpineTest;

// Finds its target in its update pass and reads the controller's list in
// the late pass of the same frame.
class SpineTapper : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SpineTapper";
  // Reflects no fields: the test sets the target by hand once the component has been added, and
  // Update does nothing while it is null.
  static void Reflect(engine::Reflector<SpineTapper>&) {}
  void Update() override {
    if (target && !done) {
      // The size is read straight after the call, in the same pass, to catch a find that would
      // shrink the list at once. The done flag limits the component to one find.
      target->ObjectFound();
      done = true;
      listedAfterUpdate = static_cast<int>(target->level_Handler->objs_Hidden.size());
    }
  }
  void LateUpdate() override {
    // Only the first late pass after the find is recorded. The -1 start value marks "not read
    // yet", so later frames, when the list is shorter, cannot overwrite the reading.
    if (done && listedInLate < 0) listedInLate = static_cast<int>(target->level_Handler->objs_Hidden.size());
  }
  Objects_Hidden* target = nullptr;
  bool done = false;
  int listedAfterUpdate = -1;
  int listedInLate = -1;
};

TEST_F(Findable, AChosenObjectSwapsItsBoxForACapsuleThatGrowsOnlyWhenSmall) {
  struct Case {
    float scale;
    float firstFrameRadius;
    int xSteps;
  } cases[] = {{1, 0.5f, 0}, {0.1f, 0.6f, 10}};
  // At scale 1 the radius stays at 0.5 with no steps. At 0.1 the first frame gives 0.6, which is
  // one step of 0.1 in total, and x later stops at its limit of 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Level lv({.childScale = c.scale});
    lv.engine.Step(2);  // the chosen objects start in the second frame: collider swap, first growth step
    Objects_Hidden* h = lv.handler->objs_Hidden.front().get();
    EXPECT_EQ(h->gameObject().GetComponent<engine::BoxCollider>(), nullptr);
    ASSERT_TRUE(h->collider);
    EXPECT_EQ(h->collider.get(), h->gameObject().GetComponent<engine::CapsuleCollider>());
    EXPECT_NEAR(h->collider->radius(), c.firstFrameRadius, 1e-5);
    lv.engine.Step(60);
    EXPECT_EQ(h->growthSteps(0), c.xSteps);  // at most 10 steps on an axis
    for (int axis = 0; axis < 3; ++axis) EXPECT_LE(h->growthSteps(axis), 10);
    // Steps on all three axes add to the same radius, so the sum counts and not the largest: 10
    // steps on each axis would give 0.5 + 0.1 * 30 = 3.5.
    const float steps = static_cast<float>(h->growthSteps(0) + h->growthSteps(1) + h->growthSteps(2));
    EXPECT_NEAR(h->collider->radius(), 0.5f + 0.1f * steps, 1e-4);
    EXPECT_EQ(h->rend_.get(), h->gameObject().GetComponent<engine::Renderer>());
    // The ghost is the object's first child, so the order of children in the scene matters.
    EXPECT_EQ(h->ghostObj.get(), &h->transform().GetChild(0)->gameObject());
    spine_test::SpineTest::Clean();
  }
}

TEST_F(Findable, AFindLeavesTheListAtTheEndOfItsFrameAndTurnsTheObjectIntoAGhost) {
  Level lv({}, 1, 6, {{"Vibration", 1}});
  lv.StartPlay();
  // The find is made from inside a frame's update pass, because a call between frames could not
  // show that the list stays whole until the frame ends.
  auto& tapper = *lv.Obj("Level")->AddComponent<SpineTapper>();
  Objects_Hidden* second = lv.handler->objs_Hidden[1].get();
  tapper.target = second;
  Objects_Hidden* heard = nullptr;
  Objects_Hidden::OnObjectFound.Add([&](Objects_Hidden& h) { heard = &h; });
  engine::GameObject* ghost = second->ghostObj.get();

  lv.engine.Step(1);
  EXPECT_EQ(heard, second);
  EXPECT_EQ(tapper.listedAfterUpdate, 3);  // still listed during the frame of the find
  EXPECT_EQ(tapper.listedInLate, 3);
  EXPECT_FALSE(second->collider->enabled());  // no second tap
  EXPECT_EQ(lv.handler->objs_Hidden.size(), 2u);  // gone once the frame ended
  // The copy keeps its full length after a find, and the icons keep their places: the second
  // object still owns icon 1, which turns opaque while icon 0 stays at half alpha.
  EXPECT_EQ(lv.handler->objs_Hidden_Copy.size(), 3u);
  EXPECT_EQ(lv.handler->hiddeenObjectsIconCopy[1]->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(lv.handler->hiddeenObjectsIconCopy[0]->color, (engine::Color{1, 1, 1, 0.5f}));
  // The ghost has left its parent and is now a root object, still active.
  EXPECT_EQ(ghost->transform().parent(), nullptr);
  EXPECT_TRUE(ghost->activeSelf());
  ASSERT_EQ(knk_test::CurrentServices().vibration().calls().size(), 1u);
  EXPECT_EQ(knk_test::CurrentServices().vibration().calls()[0].milliseconds, 100);

  auto* rend = second->rend_.get();
  EXPECT_EQ(rend->sharedMaterial()->blend, engine::BlendMode::Transparent);
  lv.engine.StepSeconds(1.5f);
  // The faded alpha is compared with a tolerance because it advances by frames, while mat_ is
  // compared exactly because the fade must not write to it.
  EXPECT_NEAR(rend->sharedMaterial()->color.a, 0.25f, 0.01f);  // fades up to about a quarter
  EXPECT_EQ(second->mat_->color.a, 0.25f);  // the shared ghost material itself is untouched
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
}

TEST_F(Findable, WithoutVibrationAFindMakesNoVibrationAndTheLastFindStartsTheWin) {
  Level lv({.objectsToBeFound = 1}, 1, 6, {{"Vibration", 0}});
  lv.StartPlay();
  Objects_Hidden* only = lv.handler->objs_Hidden.front().get();
  only->ObjectFound();
  // Even the last find does not change the state inside the call. The collect routine at the end
  // of the frame empties the list, and the win starts from there.
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  lv.engine.Step(1);
  EXPECT_TRUE(lv.handler->objs_Hidden.empty());
  EXPECT_EQ(lv.handler->hiddeenObjectsIconCopy[0]->color, (engine::Color{1, 1, 1, 1}));
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
  EXPECT_TRUE(knk_test::CurrentServices().vibration().calls().empty());
}

TEST_F(Findable, ASecondFindOfTheSameObjectCountsForNothing) {
  // Two objects make a double count visible: if both taps on the first counted, the list would not
  // hold exactly one object after the frame.
  Level lv({.objectsToBeFound = 2}, 1, 6, {{"LevelSelected", 2}, {"LevelCompleted", 1}, {"LevelVariantOldUser", 1}});
  lv.StartPlay();
  Objects_Hidden* first = lv.handler->objs_Hidden[0].get();
  Objects_Hidden* second = lv.handler->objs_Hidden[1].get();
  first->ObjectFound();
  first->ObjectFound();  // two taps in one frame
  lv.engine.Step(1);
  EXPECT_EQ(lv.handler->objs_Hidden.size(), 1u);
  second->ObjectFound();
  lv.engine.Step(1);
  second->ObjectFound();  // after the list is empty
  lv.engine.Step(1);
  // The wait covers the win routine's delay, after which the progress is saved. One win moves
  // LevelCompleted from 1 to 2, LevelSelected from 2 to 3 and pays 10 cash; a repeated win would
  // push these further.
  lv.engine.StepSeconds(2.1f);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelCompleted"), 2);  // one win
  EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelSelected"), 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("PlayerCash"), 10);
}

TEST_F(Findable, AHintFliesThePointerDimsTheLightGrowsATinyObjectAndRestoresEverything) {
  Level lv({.childScale = 0.2f});
  lv.StartPlay();
  lv.engine.Step(1);
  Objects_Hidden* first = lv.handler->objs_Hidden.front().get();
  engine::Light* sun = GameHandler::instance->directionalLight.get();
  auto* pointer = lv.screens->hintPointer.get();
  auto* rect = pointer->gameObject().GetComponent<engine::RectTransform>();
  // Position, size and light are changed during the hint, so the starting values are taken before
  // ShowHint and compared at the end.
  const engine::Vec2 pointerStart = rect->anchoredPosition;
  const float half = first->rend_->bounds().extents.magnitude();
  // The object must measure under 0.4 for the hint to enlarge it. Its scale is then multiplied by
  // 0.4 / half: a half of 0.2 would double the scale from 0.2 to 0.4.
  ASSERT_LT(half, 0.4f);
  lv.handler->ShowHint();

  // The checks follow the hint's timeline from ShowHint: the collider is off at 1.05 seconds, the
  // pointer is at five times its size at 2.05, the object is grown and the light dimmed at 2.55,
  // and everything is back by 4.55. Changing one wait shifts all the later checks.
  lv.engine.StepSeconds(1.05f);
  EXPECT_FALSE(first->collider->enabled());  // its own hint cannot be tapped
  lv.engine.StepSeconds(1);
  EXPECT_NEAR(pointer->transform().localScale().x, 5, 1e-4);
  lv.engine.StepSeconds(0.5f);
  EXPECT_NEAR(first->transform().localScale().x, 0.2f * 0.4f / half, 1e-3);
  EXPECT_LT(sun->intensity, 0.6f);
  lv.engine.StepSeconds(2);
  EXPECT_NEAR(first->transform().localScale().x, 0.2f, 1e-6);
  EXPECT_EQ(sun->intensity, 1);
  EXPECT_TRUE(first->collider->enabled());
  EXPECT_EQ(rect->anchoredPosition, pointerStart);
  EXPECT_NEAR(pointer->transform().localScale().x, 1, 1e-6);
  ASSERT_NE(first->rend_->sharedMaterial(), nullptr);
  EXPECT_EQ(first->rend_->sharedMaterial()->name, "Wood");  // its own material is back
  EXPECT_EQ(lv.handler->objs_Hidden.size(), 3u);  // a hint finds nothing
}

}  // namespace
