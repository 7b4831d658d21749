// The shipped sort levels played as a player plays them: objects carried
// over the labelled containers with one finger, the right kind gliding in,
// dropping and shrinking, wrong kinds and a full container's own kind
// thrown back, the lids, the win and a restart that fills again.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>

#include "app/bot/view.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_camera.h"
#include "game/sort/sort_objects_handler.h"
#include "game/sort/sorted_object_container.h"
#include "tests/game/match/shipped_match.h"

namespace {

using game::DragRigidbody;
using game::GameHandler;
using game::GameState;
using game::SortedObjectContainer;
using game::SortObjectsHandler;
using match_test::ShippedMatch;

// Adds to the shipped match the two objects these tests keep asking, the sort handler and the
// canvas manager. Both are raw pointers into the loaded scene, so they hold only until the scene
// is loaded anew.
struct ShippedSort : ShippedMatch {
  explicit ShippedSort(const std::string& scene = "SortToys",
                       knk_test::TestEngineOptions options = match_test::ShippedOptions())
      : ShippedMatch(scene, options) {
    // The lookup comes before any frame has run, so a test can still change the handler's settings
    // before its first Run, which is when the level sets itself up.
    Find();
  }
  // Must be called again after a restart has loaded the level, as the win test does; until then
  // the pointers still mean the objects of the level before.
  void Find() {
    sort = engine.world().FindObjectOfType<SortObjectsHandler>();
    screens = engine.world().FindObjectOfType<game::CanvasManager>();
  }
  // Counts from 0 with no range check of its own. Indices below containerInitialized are the
  // containers in play.
  SortedObjectContainer& Container(int i) { return *sort->objectContainers[static_cast<size_t>(i)].get(); }

  // Where a finger carries an object to put it over the container.
  engine::Vec2 Over(const SortedObjectContainer& c) {
    // Aims 1.3 units above the container's origin and keeps just the pixels of the projected
    // point. The label check uses the same point, so a label is compared with where a finger would
    // go.
    const engine::Vec3 s = engine::Camera::main()->WorldToScreenPoint(c.transform().position() + engine::Vec3{0, 1.3f, 0});
    return {s.x, s.y};
  }
  // A loose object of the kind that a finger can pick up where it shows
  // (the drag camera's ray meets it first); null when the pile hides all.
  engine::GameObject* Reachable(const std::string& kind, engine::Vec2& at) {
    // Goes through the loose objects in the order the world lists them and takes the first that
    // passes both tests: the bot's view sees it, and a ray through the seen point hits it. `at` is
    // written only on success.
    app::bot::View view(engine.engine());
    engine::Camera* cam = engine::Camera::main();
    for (DragRigidbody* d : engine.world().FindObjectsOfType<DragRigidbody>()) {
      // The kind is the object's name, shared by its copies. A disabled drag component means the
      // object cannot be picked up now.
      if (d->gameObject().name() != kind || !d->enabled()) continue;
      app::bot::SeenObject s;
      if (!view.Seen(d->gameObject(), s)) continue;
      engine::RaycastHit hit;
      // The ray uses the match camera's own layer mask, so that layers outside the mask cannot
      // block the object here.
      const int mask = cam->gameObject().GetComponent<game::MatchCamera>()->layerMask;
      // When something else lies in front, the ray returns that collider, the comparison fails and
      // the next object of the kind is tried.
      if (engine::Physics::Raycast(cam->ScreenPointToRay({s.point.x, s.point.y, 0}), 1000, mask, hit) &&
          &hit.collider->gameObject() == &d->gameObject()) {
        at = s.point;
        return &d->gameObject();
      }
    }
    return nullptr;
  }
  // Carries a reachable object of the kind over the container; the object carried.
  engine::GameObject* Carry(const std::string& kind, const SortedObjectContainer& c) {
    // The pointer returned is good for a null check. The contents of a filled container vanish, so
    // a test that looks at the object later holds an ObjectRef instead.
    engine::Vec2 from;
    engine::GameObject* o = Reachable(kind, from);
    if (!o) return nullptr;
    const engine::Vec2 to = Over(c);
    // The doubled braces are fmt's escape for single ones: the script is a JSON list with one drag
    // that starts at 0 and takes 0.9 seconds.
    Play(fmt::format(R"([{{"at": 0, "drag": {{"from": [{}, {}], "to": [{}, {}], "seconds": 0.9}}}}])", from.x, from.y,
                     to.x, to.y));
    return o;
  }
  void Fill(SortedObjectContainer& c) {
    // Asks the container after each carry instead of counting carries, so an object that did not
    // go in is simply followed by another. A failed ASSERT leaves this method alone, not the
    // calling test.
    while (!c.full()) {
      ASSERT_NE(Carry(c.containerObjectName, c), nullptr) << c.containerObjectName << " out of reach";
      Run(0.6f);
    }
  }
  // Sorted objects lose their drag component, so they drop out of this count while thrown back
  // ones stay in it. That makes it the measure of what is still loose.
  int Objects(const std::string& kind) {
    int n = 0;
    for (DragRigidbody* d : engine.world().FindObjectsOfType<DragRigidbody>())
      if (d->gameObject().name() == kind && d->enabled()) ++n;
    return n;
  }

  SortObjectsHandler* sort = nullptr;
};

TEST(SortLevel, EachShippedLevelLabelsUpToFourContainersWithKindsInPlayAndStartsAtOnce) {
  for (const char* scene : {"SortToys", "SortKitchen"}) {
    SCOPED_TRACE(scene);
    ShippedSort s(scene, match_test::ShippedOptions(720, 1280));
    // A tenth of a second is enough for the level to choose its kinds and label its containers;
    // the checks below read the result.
    s.Run(0.1f);
    ASSERT_NE(s.sort, nullptr);
    EXPECT_EQ(GameHandler::gameState, GameState::GameStart) << "no objective panel, no countdown";
    EXPECT_TRUE(s.sort->camera->isCamActive) << "dragging at once";
    EXPECT_FALSE(s.screens->TimerObj->activeSelf());
    EXPECT_FALSE(s.screens->hintParent->activeSelf()) << "the level canvas's hint button is not for sort levels";
    // There is one entry for each kind, not for each object: six kinds give min(4, 6) = 4
    // containers, and four kinds give 4 as well.
    const int kinds = static_cast<int>(s.sort->activeObjects.size());
    EXPECT_GE(kinds, 4);
    EXPECT_EQ(s.sort->containerInitialized, std::min(4, kinds));
    std::set<std::string> labelled;
    for (int i = 0; i < s.sort->containerInitialized; ++i) {
      SortedObjectContainer& c = s.Container(i);
      EXPECT_TRUE(c.isInitialized);
      EXPECT_FALSE(c.ContainerLid->activeSelf()) << "open";
      EXPECT_EQ(c.nameText->text, c.containerObjectName);
      labelled.insert(c.containerObjectName);
      const int objects = s.Objects(c.containerObjectName);
      EXPECT_GE(c.objectCapacity, 1);
      EXPECT_LT(c.objectCapacity, objects) << "one of the kind is always left over";
      // The label shows over its container, large enough to read on a phone.
      const engine::Vec2 at = s.Over(c);
      // The plate is placed by its anchor, a fraction of the screen's width. Times the 720 pixels
      // asked for above, an anchor of 0.25 would be pixel 180, to be compared with the container's
      // projected x.
      const auto* rect = c.labelPlate->GetComponent<engine::RectTransform>();
      EXPECT_NEAR(rect->anchorMin.x * 720, at.x, 80) << c.containerObjectName;
      EXPECT_GE(c.nameText->fontSize, 44);
      EXPECT_TRUE(c.labelPlate->activeInHierarchy()) << "a container in play shows its plate";
    }
    for (size_t i = static_cast<size_t>(s.sort->containerInitialized); i < s.sort->objectContainers.size(); ++i)
      EXPECT_FALSE(s.sort->objectContainers[i]->labelPlate->activeSelf()) << "no plate over a container out of play";
    // A set keeps one of equal names, so two containers with the same kind would make it smaller
    // than the number of containers.
    EXPECT_EQ(labelled.size(), static_cast<size_t>(s.sort->containerInitialized)) << "one kind a container";
    EXPECT_TRUE(s.Problems().empty()) << s.Problems().front();
  }
}

TEST(SortLevel, SetUpDrawsCapacityOneForAPairAndLeavesKindsPastFourWithoutAContainer) {
  ShippedSort s;
  // Set before the first Run, since the level draws from these ranges while setting up. The upper
  // ends are exclusive: {6, 7} can only give 6 kinds, and 1 to 2 only one copy.
  s.sort->objectsToSpawnMinMaxRange = {6, 7};
  s.sort->spawnObjectCloneMinRange = 1;
  s.sort->spawnObjectCloneMaxRange = 2;  // one copy: two of each kind
  s.Run(0.1f);
  ASSERT_EQ(s.sort->activeObjects.size(), 6u);
  EXPECT_EQ(s.sort->containerInitialized, 4);
  std::set<std::string> labelled;
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Container(i).objectCapacity, 1) << s.Container(i).containerObjectName;
    labelled.insert(s.Container(i).containerObjectName);
  }
  // The original and its one copy make two. With a capacity of 1 that leaves one of each labelled
  // kind over.
  for (const auto& kind : s.sort->activeObjects) EXPECT_EQ(s.Objects(kind.name), 2) << kind.name;
  // A kind without a container is thrown back by every container.
  std::string homeless;
  // Six kinds less four labelled ones leave two without a container; the last of them found is
  // used.
  for (const auto& kind : s.sort->activeObjects)
    if (!labelled.count(kind.name)) homeless = kind.name;
  ASSERT_FALSE(homeless.empty());
  ASSERT_NE(s.Carry(homeless, s.Container(0)), nullptr);
  s.Run(0.5f);
  EXPECT_EQ(s.Container(0).objectCapacityUsed, 0);
  EXPECT_EQ(s.Objects(homeless), 2);
}

TEST(SortLevel, TheRightKindGlidesInAtItsEntryHeightThenDropsAndShrinksToTwoThirds) {
  ShippedSort s;
  s.Run(0.1f);
  SortedObjectContainer& c = s.Container(0);
  // With a drawn capacity of 1 this object would fill the container, and the contents of a full
  // container vanish before they can be measured.
  c.objectCapacity = 2;  // not filled by one: the object stays to be looked at
  engine::Vec2 from;
  // An ObjectRef turns false when its object is destroyed, so the second ASSERT_TRUE on it below
  // really tells whether the object is still there.
  engine::ObjectRef o = s.Reachable(c.containerObjectName, from);
  ASSERT_TRUE(o);
  const engine::Vec3 scale = o->transform().localScale();
  float entryY = 0;
  bool entered = false, glided = false;
  std::vector<engine::Vec3> after;
  // Watches every frame of the drag and the second after it. The frame in which the used count
  // reaches 1 gives the entry height, and positions are collected from that frame on.
  s.onFrame = [&] {
    if (!entered && c.objectCapacityUsed == 1) {
      entered = true;
      entryY = o->transform().position().y;
    }
    if (entered) after.push_back(o->transform().position());
  };
  const engine::Vec2 to = s.Over(c);
  s.Play(fmt::format(R"([{{"at": 0, "drag": {{"from": [{}, {}], "to": [{}, {}], "seconds": 0.9}}}}])", from.x,
                     from.y, to.x, to.y));
  s.Run(1.0f);
  // The callback refers to locals of this test, which go away before `s` does, so it is taken off
  // once the recording is done.
  s.onFrame = nullptr;
  ASSERT_TRUE(entered);
  ASSERT_TRUE(o);
  EXPECT_EQ(o->GetComponent<DragRigidbody>(), nullptr) << "it can no longer be picked up";
  EXPECT_EQ(o->layer(), 0);
  // The glide: a quarter of a second at its entry height, ending over the container.
  for (size_t i = 0; i < after.size() && i < 14; ++i) EXPECT_NEAR(after[i].y, entryY, 1e-3) << "frame " << i;
  // One frame with both x and z within a thousandth of the goal is enough. The end position would
  // not do: after the drop the object may have shifted, which is why x gets 0.3 of room below.
  for (const engine::Vec3& p : after)
    if (std::abs(p.x - c.requiredPos.x) < 1e-3f && std::abs(p.z - c.requiredPos.z) < 1e-3f) glided = true;
  EXPECT_TRUE(glided);
  // Then the drop into the container.
  EXPECT_LT(o->transform().position().y, entryY - 0.5f);
  EXPECT_NEAR(std::abs(o->transform().position().x - c.requiredPos.x), 0, 0.3f);
  // A kinematic body would ignore gravity; the drop needs the physics to have the object back.
  EXPECT_FALSE(o->GetComponent<engine::Rigidbody>()->isKinematic());
  // Dividing by 1.5 is the two thirds of the test's name: a scale of 0.9 would end at 0.6.
  EXPECT_NEAR(o->transform().localScale().x, scale.x / 1.5f, 1e-4);
  EXPECT_NEAR(o->transform().localScale().y, scale.y / 1.5f, 1e-4);
}

TEST(SortLevel, WrongKindsAndAFullContainersOwnKindAreThrownBackAndTheLidClosesOverTheContents) {
  ShippedSort s;
  s.Run(0.1f);
  SortedObjectContainer& c = s.Container(0);
    // The wrong kind is the far container's, so that a throw cannot land it in its own.
  const std::string own = c.containerObjectName, other = s.Container(s.sort->containerInitialized - 1).containerObjectName;
  struct Throw {
    const char* what;
    std::string kind;
  };
  // Used twice, with a wrong kind at the open container and with its own kind once it is full.
  // Both must leave the container's count and the number of loose objects as they were.
  auto expectThrownBack = [&](const Throw& t) {
    SCOPED_TRACE(t.what);
    const int used = c.objectCapacityUsed, before = s.Objects(t.kind);
    engine::Vec2 from;
    engine::GameObject* o = s.Reachable(t.kind, from);
    ASSERT_NE(o, nullptr);
    auto* body = o->GetComponent<engine::Rigidbody>();
    float up = 0, away = 0;
    s.onFrame = [&] {
      // Keeps the highest speeds seen, because the fling is short and a reading after it would
      // miss the peak. Starting from 0, movement down or toward -z does not count.
      up = std::max(up, body->velocity().y);
      away = std::max(away, body->velocity().z);
    };
    const engine::Vec2 to = s.Over(c);
    s.Play(fmt::format(R"([{{"at": 0, "drag": {{"from": [{}, {}], "to": [{}, {}], "seconds": 0.9}}}}])", from.x,
                       from.y, to.x, to.y));
    s.Run(0.3f);
    s.onFrame = nullptr;
    EXPECT_EQ(c.objectCapacityUsed, used);
    EXPECT_EQ(s.Objects(t.kind), before) << "still loose and draggable";
    // Flung up and back toward the pile.
    EXPECT_GT(up, 3.0f);
    EXPECT_GT(away, 0.5f);
    // Gives the thrown object time to come down before the test goes on to pick up others.
    s.Run(1.5f);
  };
  expectThrownBack({"another kind", other});

  std::vector<engine::ObjectRef> sorted;
  s.Fill(c);
  ASSERT_TRUE(c.full());
  // Copied while the container still lists them: its own list is empty afterwards and could not
  // tell whether the objects are gone.
  for (const auto& o : c.collectedObjects) sorted.push_back(o);
  s.Run(0.5f);
  EXPECT_TRUE(c.ContainerLid->activeSelf()) << "closed over the last one";
  for (const auto& o : sorted) EXPECT_FALSE(o) << "the contents vanish once the last has settled";
  EXPECT_TRUE(c.collectedObjects.empty());

  // Follows from a capacity below the number of objects, checked in the first test. Without a
  // leftover there would be nothing to throw at the full container.
  ASSERT_GE(s.Objects(own), 1) << "a container never takes all of its kind";
  expectThrownBack({"its own kind, once full", own});
  EXPECT_TRUE(s.Problems().empty()) << s.Problems().front();
}

TEST(SortLevel, PauseStopsTheDraggingUnderItsPanelAndResumeGivesItBack) {
  ShippedSort s;
  s.Run(0.1f);
  s.screens->GamePause();
  EXPECT_EQ(GameHandler::gameState, GameState::GamePaused);
  EXPECT_TRUE(s.screens->pausePanel->activeSelf());
  EXPECT_FALSE(s.screens->hUD->activeSelf()) << "the labels go with the HUD";
  EXPECT_FALSE(s.sort->camera->isCamActive);
  s.screens->Resume();
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  EXPECT_FALSE(s.screens->pausePanel->activeSelf());
  EXPECT_TRUE(s.sort->camera->isCamActive);
}

TEST(SortLevel, FillingEveryContainerWinsOnceAndARestartCanFillAgain) {
  ShippedSort s;
  s.engine.engine().prefs().SetInt("LevelSelected", 6);  // the build list's level 6 is this one
  // Known starting values make the sums below exact: the first win takes the completed level from
  // 6 to 7 and the cash from 100 to 110.
  s.engine.engine().prefs().SetInt("LevelCompleted", 6);
  s.engine.engine().prefs().SetInt("PlayerCash", 100);
  s.Run(0.1f);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NE(s.sort, nullptr);
    for (int i = 0; i < s.sort->containerInitialized; ++i) {
      // Checked before each filling, so a win that came before the last container was full would
      // show here.
      EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
      s.Fill(s.Container(i));
    }
    // The count and the camera are checked right after the last filling; the state and the win
    // panel get two more seconds to follow.
    EXPECT_EQ(s.sort->containerFilled, s.sort->containerInitialized);
    EXPECT_FALSE(s.sort->camera->isCamActive) << "no more dragging once won";
    s.Run(2.0f);
    EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
    EXPECT_TRUE(s.screens->levelComplete->activeSelf()) << "the win panel";
    EXPECT_EQ(game::Prefs::Get(game::Constant::levelSelected), 7);
    // The restart puts back the selected level but not the completed one or the cash, so the
    // second win expects 8 and 120.
    EXPECT_EQ(game::Prefs::Get(game::Constant::levelCompleted), 7 + round);
    EXPECT_EQ(game::Prefs::Get(game::Constant::playerCash), 110 + 10 * round);
    // The win panel's Restart undoes the advance and loads the level again.
    s.screens->RestartScene();
    s.Run(3.0f);
    // The old pointers belong to the level before the restart. The next round starts by checking
    // that a new handler was found.
    s.Find();
    EXPECT_EQ(game::Prefs::Get(game::Constant::levelSelected), 6);
  }
  EXPECT_TRUE(s.Problems().empty()) << s.Problems().front();
}

}  // namespace
