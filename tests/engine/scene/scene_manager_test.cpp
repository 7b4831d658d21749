// Scene replacement through the build list (tests/fixtures/scenes/flow):
// when it happens, what it keeps, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Probe;
using knk_test::TakeCalls;
using knk_test::When;
using Lines = std::vector<std::string>;

// Changes scenes in a running engine through a fixture's build list and checks the order of probe
// callbacks, which objects live on, and what is logged. The values here are positions in that
// list, so the two must stay in step. SceneFlow's Boot starts a scene, runs one frame and then
// empties the recorded calls, loads and log, so a test sees only what happens afterwards. Load
// requests take effect while Step runs frames, so tests step before they look.
enum Scene { kOrder = 0, kNext = 1, kBroken = 2, kMissing = 3, kPersist = 4 };

knk_test::TestEngineOptions FlowContent() {
  knk_test::TestEngineOptions options;
  options.contentDir = std::string(KNK_TEST_FIXTURES) + "/scenes/flow";
  return options;
}

class SceneFlow : public ::testing::Test {
 protected:
  SceneFlow() : eng_(FlowContent()) {
    eng_.engine().time().fixedDeltaTime = 0;
    // Records the index of each completed load, in order, so a refused request leaves the list
    // empty.
    eng_.engine().scenes().sceneLoaded.push_back([this](int index) { loaded_.push_back(index); });
  }
  // The frame stepped here uses up the scene's Start calls, which is why later lists begin with
  // Update. A hook on Awake must be set before this call, because Awake runs inside it.
  void Boot(Scene scene) {
    ASSERT_TRUE(eng_.engine().Boot(scene)) << ::testing::PrintToString(eng_.log().Texts());
    eng_.Step();
    TakeCalls();
    loaded_.clear();
    eng_.log().Clear();
  }
  engine::SceneManager& scenes() { return eng_.engine().scenes(); }
  bool Has(const char* name) { return eng_.world().Find(name) != nullptr; }

  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
  std::vector<int> loaded_;
};

TEST_F(SceneFlow, LoadSceneReplacesTheSceneAtTheEndOfTheFrame) {
  Boot(kOrder);
  When("B.Update", [](Probe&) {
    engine::Scenes::LoadScene(kPersist);
    engine::Scenes::LoadScene(kNext);  // the last request of the frame wins
  });
  eng_.Step();
  // B asks for the change in its Update, yet D still updates and every LateUpdate runs before the
  // old scene is torn down. The new scene wakes in the same step, but its Start waits for the next
  // one.
  EXPECT_EQ(TakeCalls(), (Lines{"A.Update", "B.Update", "D.Update", "A.LateUpdate", "B.LateUpdate", "D.LateUpdate",
                                "A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy", "D.OnDisable",
                                "D.OnDestroy", "N.Awake", "N.OnEnable"}));
  EXPECT_EQ(scenes().activeBuildIndex(), kNext);
  EXPECT_EQ(scenes().activeSceneName(), "Next");
  // One entry only: the earlier request for kPersist was dropped, not loaded and then replaced.
  EXPECT_EQ(loaded_, (std::vector<int>{kNext}));
  EXPECT_EQ(eng_.world().roots().size(), 1u);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"N.Start", "N.Update", "N.LateUpdate"}));
}

TEST_F(SceneFlow, LoadSceneAsyncReplacesAFrameLater) {
  Boot(kOrder);
  std::shared_ptr<engine::AsyncLoad> op;
  When("A.Update", [&](Probe&) {
    // The guard keeps this to a single request if the hook runs again in a later frame.
    if (!op) op = engine::Scenes::LoadSceneAsync(kNext);
  });
  eng_.Step();
  ASSERT_TRUE(op);
  // The request is made in the first step, which leaves the old scene in place with progress 0;
  // the second step makes the change and completes the operation.
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(op->progress, 0);
  EXPECT_TRUE(Has("A"));
  EXPECT_FALSE(Has("N"));
  eng_.Step();
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(op->progress, 1);
  EXPECT_FALSE(Has("A"));
  EXPECT_TRUE(Has("N"));
  EXPECT_EQ(loaded_, (std::vector<int>{kNext}));
}

// Requests the current scene must survive: each is logged and the game goes on.
TEST_F(SceneFlow, RefusedLoadsKeepTheCurrentSceneRunning) {
  struct Case {
    const char* name;
    int index;
    bool async;
    std::string expected;  // the start of the logged error
  };
  const std::string dir = std::string(KNK_TEST_FIXTURES) + "/scenes/flow/scenes/";
  // With 5 scenes the valid indexes are 0 to 4, so 9 and -1 fall outside. kMissing is a valid
  // index whose file cannot be opened.
  const Case cases[] = {
      {"index past the end", 9, false, "Scene with build index 9 couldn't be loaded: the build has 5 scenes"},
      {"negative index, async", -1, true, "Scene with build index -1 couldn't be loaded: the build has 5 scenes"},
      {"not valid JSON", kBroken, false, dir + "Broken.json: not valid JSON: parse error at line 3, column 1"},
      {"not valid JSON, async", kBroken, true, dir + "Broken.json: not valid JSON: parse error at line 3, column 1"},
      {"file missing", kMissing, false, dir + "Missing.json: cannot be opened"},
  };
  Boot(kOrder);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng_.log().Clear();
    std::shared_ptr<engine::AsyncLoad> op;
    if (c.async) op = engine::Scenes::LoadSceneAsync(c.index);
    else engine::Scenes::LoadScene(c.index);
    // An async load needs two frames, so three leave time for a late change to show.
    eng_.Step(3);
    // Exactly one line in three frames: a refused request is dropped, not tried again each frame.
    ASSERT_EQ(eng_.log().lines().size(), 1u) << ::testing::PrintToString(eng_.log().Texts());
    EXPECT_EQ(eng_.log().lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(eng_.log().lines()[0].text.substr(0, c.expected.size()), c.expected);
    // A refused async load still finishes, so code that waits for isDone does not wait for ever.
    if (op) {
      EXPECT_TRUE(op->isDone);
    }
    EXPECT_EQ(scenes().activeBuildIndex(), kOrder);
    EXPECT_TRUE(loaded_.empty());
    EXPECT_TRUE(Has("A") && Has("B") && Has("D"));
    Lines calls = TakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.Update"), 3);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.OnDestroy"), 0);
  }
}

TEST_F(SceneFlow, DontDestroyOnLoadKeepsARootAndItsSubtree) {
  When("Keeper.Awake", [](Probe& p) { engine::DontDestroyOnLoad(p.gameObject()); });
  Boot(kPersist);
  engine::GameObject& keeper = *eng_.world().Find("Keeper");
  // These references turn false once their object is destroyed, so they can be tested after the
  // load, as propRef is.
  engine::ObjectRef keeperRef = &keeper;
  engine::ObjectRef childRef = eng_.world().Find("Keeper/KeeperChild");
  engine::ObjectRef propRef = eng_.world().Find("Prop");
  engine::GameObject& later = eng_.world().CreateObject("Later", &keeper.transform());  // joins the kept subtree
  engine::ObjectRef laterRef = &later;

  // Refused because it is not a root, but the child survives all the same, through its kept
  // parent.
  engine::DontDestroyOnLoad(*childRef);
  EXPECT_TRUE(eng_.log().Contains(
      "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));

  engine::Scenes::LoadScene(kNext);
  eng_.Step();
  // Only Prop is disabled and destroyed; the kept objects get no callback from the change.
  EXPECT_EQ(TakeCalls(), (Lines{"Keeper.Update", "KeeperChild.Update", "Prop.Update", "Keeper.LateUpdate",
                                "KeeperChild.LateUpdate", "Prop.LateUpdate", "Prop.OnDisable", "Prop.OnDestroy",
                                "N.Awake", "N.OnEnable"}));
  EXPECT_TRUE(keeperRef && childRef && laterRef);
  EXPECT_FALSE(propRef);
  EXPECT_EQ(eng_.world().Find("Keeper/KeeperChild"), childRef.get());
  EXPECT_TRUE(Has("N"));

  eng_.Step();
  // Kept objects do not start again, and they update before the objects of the new scene.
  EXPECT_EQ(TakeCalls(), (Lines{"N.Start", "Keeper.Update", "KeeperChild.Update", "N.Update", "Keeper.LateUpdate",
                                "KeeperChild.LateUpdate", "N.LateUpdate"}));

  // Kept through a second change as well.
  engine::Scenes::LoadScene(kOrder);
  eng_.Step();
  EXPECT_TRUE(keeperRef && childRef);
  EXPECT_FALSE(Has("N"));
  EXPECT_TRUE(Has("A"));
}

}  // namespace
