// The order of the lifecycle hooks, within a frame and across loads,
// activation, enabling and destruction, read from the probes' call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Note;
using knk_test::Probe;
using knk_test::TakeCalls;
using knk_test::When;
using Lines = std::vector<std::string>;

// The awaiter and the text are taken by value, so they live in the coroutine frame. References to
// the caller's temporaries would dangle by the time the wait is over.
engine::Routine NoteAfter(engine::WaitAwaiter wait, std::string line) {
  co_await wait;
  Note(std::move(line));
}

// The first wait carries the routine out of the frame that started it, so its note comes at the
// end of the following frame, not the current one.
engine::Routine NoteAtNextEndOfFrame(std::string line) {
  co_await engine::NextFrame();
  co_await engine::EndOfFrame();
  Note(std::move(line));
}

class Lifecycle : public ::testing::Test {
 protected:
  // No physics steps: FixedUpdate has its place in the frame-order test.
  Lifecycle() { eng_.engine().time().fixedDeltaTime = 0; }

  // Declared before eng_, so it is built first and destroyed last: whatever the engine does while
  // it is torn down still happens inside the probe scope.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;

  // The name must belong to an active object, because World::Find returns null for an inactive
  // one. A bare name also reaches nested objects, such as Leaf below Root and Mid.
  engine::GameObject& Find(const char* name) {
    engine::GameObject* o = eng_.world().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // With several probes on one object this gives the first in component order, so the tests that
  // use it put a single probe on the object.
  Probe& ProbeOn(const char* name) { return *Find(name).GetComponent<Probe>(); }
};

// One frame, every phase: fixed steps (FixedUpdate, then routines waiting for
// the physics step), Start of what was enabled last frame, Update, the
// routines after the update, timed callbacks, LateUpdate, end-of-frame
// routines, deferred destroys, and last the scene replacement.
TEST(LifecycleFrame, EveryPhaseRunsInFrameOrder) {
  // This test builds its own scope and engine instead of using the fixture, which turns fixed
  // steps off and gives its engine no content directory.
  knk_test::ProbeScope probes;
  knk_test::TestEngineOptions options;
  options.contentDir = std::string(KNK_TEST_FIXTURES) + "/scenes/flow";
  knk_test::TestEngine eng(options);
  eng.engine().time().fixedDeltaTime = eng.dt();  // one physics step per frame
  ASSERT_TRUE(eng.engine().Boot(0));
  EXPECT_EQ(TakeCalls(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "D.Awake", "D.OnEnable"}));

  const float dt = eng.dt();
  // A probe logs its call before it runs the action set here, so whatever the action triggers at
  // once appears in the log right after "A.Update".
  When("A.Update", [&](Probe& a) {
    // Update runs every frame, so the frame number limits each action to one frame. The first
    // Step() is frame 1, which makes this the second.
    if (engine::Time::frameCount() == 2) {
      // Started in this Update: each resumes at its point of the next frame.
      a.StartCoroutine(NoteAfter(engine::NextFixedStep(), "routine.NextFixedStep"));
      a.StartCoroutine(NoteAfter(engine::NextFrame(), "routine.NextFrame"));
      // The wait is exactly one frame long, so it is due in frame 3, together with the waits that
      // count frames.
      a.StartCoroutine(NoteAfter(engine::WaitSeconds(dt), "routine.WaitSeconds"));
      // The condition is already true, yet the routine does not resume in the frame that started
      // it: frame 2 logs no routine line.
      a.StartCoroutine(NoteAfter(engine::WaitUntil([] { return true; }), "routine.WaitUntil"));
      a.StartCoroutine(NoteAtNextEndOfFrame("routine.EndOfFrame"));
      // A delay of zero still means the next frame. "A.Ping" is logged in frame 3, after the
      // routines and before LateUpdate.
      a.Invoke("Ping", 0);
    } else if (engine::Time::frameCount() == 3) {
      // Both requests are made in A's Update but wait for the end of the frame. D goes first as a
      // deferred destroy, then the scene change takes A, B and C.
      engine::Destroy(*engine::GameObject::Find("D"));
      engine::Scenes::LoadScene(1);
    }
  });
  When("B.Update", [](Probe&) {
    // AddComponent runs Awake and OnEnable before it returns, which puts C's two lines between
    // "B.Update" and "D.Update". The probe has no label, so it logs under its object's name.
    if (engine::Time::frameCount() == 2) engine::GameObject::Create("C").AddComponent<Probe>();
  });

  eng.Step();
  // There is no FixedUpdate in frame 1 although a step is due each frame: fixed steps come before
  // Start, and a component gets none until it has started.
  EXPECT_EQ(TakeCalls(), (Lines{"A.Start", "B.Start", "D.Start", "A.Update", "B.Update", "D.Update", "A.LateUpdate",
                                "B.LateUpdate", "D.LateUpdate"}));
  eng.Step();
  // C is awake and enabled by now but gets neither Update nor LateUpdate in the frame that created
  // it; its Start comes first, in frame 3.
  EXPECT_EQ(TakeCalls(),
            (Lines{"A.FixedUpdate", "B.FixedUpdate", "D.FixedUpdate", "A.Update", "B.Update", "C.Awake", "C.OnEnable",
                   "D.Update", "A.LateUpdate", "B.LateUpdate", "D.LateUpdate"}));
  eng.Step();
  // Scene teardown finishes one root before the next, so OnDisable and OnDestroy alternate here. C
  // was created last and leaves last. N wakes within the same Step() but has to wait for the next
  // one to start.
  EXPECT_EQ(TakeCalls(), (Lines{
                             "A.FixedUpdate", "B.FixedUpdate", "D.FixedUpdate",  // C is not started yet
                             "routine.NextFixedStep",
                             "C.Start",
                             "A.Update", "B.Update", "D.Update", "C.Update",  // D answers until the frame ends
                             "routine.NextFrame", "routine.WaitSeconds", "routine.WaitUntil",
                             "A.Ping",
                             "A.LateUpdate", "B.LateUpdate", "D.LateUpdate", "C.LateUpdate",
                             "routine.EndOfFrame",
                             "D.OnDisable", "D.OnDestroy",
                             "A.OnDisable", "A.OnDestroy", "B.OnDisable", "B.OnDestroy", "C.OnDisable", "C.OnDestroy",
                             "N.Awake", "N.OnEnable",
                         }));
  eng.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"N.Start", "N.Update", "N.LateUpdate"}));
}

TEST_F(Lifecycle, EveryAwakeOfALoadRunsBeforeAnyStart) {
  eng_.Load(R"({"objects": [
    {"name": "P", "components": [{"type": "TestProbe"}, {"type": "TestProbe", "fields": {"label": "P2"}}],
     "children": [{"name": "Kid", "components": [{"type": "TestProbe"}]}]},
    {"name": "Q", "components": [{"type": "TestProbe"}]}
  ]})");
  // Load() itself makes these calls. The order is depth first: an object's components, then its
  // children, then the next root. Awake and OnEnable come as a pair for each component, not as two
  // passes over the scene.
  EXPECT_EQ(TakeCalls(), (Lines{"P.Awake", "P.OnEnable", "P2.Awake", "P2.OnEnable", "Kid.Awake", "Kid.OnEnable",
                                "Q.Awake", "Q.OnEnable"}));
  eng_.Step();
  // Each later phase is a full pass in the same order, so Q has started before P gets its first
  // Update.
  EXPECT_EQ(TakeCalls(), (Lines{"P.Start", "P2.Start", "Kid.Start", "Q.Start", "P.Update", "P2.Update",
                                "Kid.Update", "Q.Update", "P.LateUpdate", "P2.LateUpdate", "Kid.LateUpdate",
                                "Q.LateUpdate"}));
}

// Awake may look up anything of its scene: objects later in the file and
// children are already active, though not yet awoken.
TEST_F(Lifecycle, AwakeAndOnEnableSeeTheWholeActiveScene) {
  std::vector<bool> seen;
  // The action has to be set before Load(), since Awake runs inside that call.
  When("First.Awake", [&](Probe& p) {
    engine::GameObject* second = engine::GameObject::Find("Second/Inner");
    seen.push_back(second != nullptr);
    // The null test comes first so that a failed lookup is reported as a false entry instead of a
    // crash.
    seen.push_back(second && second->activeInHierarchy());
    // The four are First, Second, Inner and Third. The probe on "Off" is not counted because its
    // object is inactive.
    seen.push_back(engine::FindObjectsOfType<Probe>().size() == 4);
    seen.push_back(p.gameObject().transform().GetChild(0)->gameObject().activeInHierarchy());
  });
  eng_.Load(R"({"objects": [
    {"name": "First", "components": [{"type": "TestProbe"}], "children": [{"name": "Child"}]},
    {"name": "Second", "components": [{"type": "TestProbe"}], "children": [{"name": "Inner", "components": [{"type": "TestProbe"}]},
                                    {"name": "Off", "active": false, "components": [{"type": "TestProbe"}]}]},
    {"name": "Third", "components": [{"type": "TestProbe"}]}
  ]})");
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, true}));

  // Activating a parent: its OnEnable already sees its active children.
  engine::GameObject& second = Find("Second");
  second.SetActive(false);
  std::vector<size_t> enabledChildren;
  When("Second.OnEnable", [&](Probe& p) {
    enabledChildren.push_back(p.gameObject().GetComponentsInChildren<Probe>().size());
  });
  // Taking the calls also empties the log. This drops the lines of the load and of the
  // deactivation, so the last check sees the reactivation alone.
  TakeCalls();
  second.SetActive(true);
  EXPECT_EQ(enabledChildren, (std::vector<size_t>{2}));  // its own and Inner's; "Off" stays off
  // Neither object is awoken again: Awake ran during the load and is not repeated on reactivation.
  EXPECT_EQ(TakeCalls(), (Lines{"Second.OnEnable", "Inner.OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeAwakesAtOnceAndStartsNextFrame) {
  eng_.Load(R"({"objects": [{"name": "Host", "components": [{"type": "TestProbe", "fields": {"label": "Old"}}]}]})");
  eng_.Step();
  TakeCalls();
  When("Old.Update", [](Probe& p) {
    // Without the frame check another probe would be added in frame 3 as well, and the second list
    // would not hold.
    if (engine::Time::frameCount() == 2) p.gameObject().AddComponent<Probe>();
  });
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Old.Update", "Host.Awake", "Host.OnEnable", "Old.LateUpdate"}));
  eng_.Step();
  // The new component's Start comes before the Update of the older one, because all pending Starts
  // run before the first Update of the frame.
  EXPECT_EQ(TakeCalls(), (Lines{"Host.Start", "Old.Update", "Host.Update", "Old.LateUpdate", "Host.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectIsNotAwokenUntilActivated) {
  eng_.Load(R"({"objects": [
    {"name": "Off", "active": false, "components": [{"type": "TestProbe"}],
     "children": [{"name": "OffKid", "components": [{"type": "TestProbe"}]}]}
  ]})");
  eng_.Step(2);
  EXPECT_TRUE(TakeCalls().empty());
  // The object is reached through the list of roots, which includes inactive ones; a lookup by
  // name would not find it.
  engine::GameObject* off = eng_.world().roots().front();
  ASSERT_EQ(off->name(), "Off");
  EXPECT_FALSE(off->activeInHierarchy());
  EXPECT_EQ(eng_.world().Find("Off"), nullptr);
  off->SetActive(true);
  // Activation wakes the whole subtree before SetActive() returns. OffKid was active in its own
  // right and was held back only by its parent.
  EXPECT_EQ(TakeCalls(), (Lines{"Off.Awake", "Off.OnEnable", "OffKid.Awake", "OffKid.OnEnable"}));
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Off.Start", "OffKid.Start", "Off.Update", "OffKid.Update", "Off.LateUpdate",
                                "OffKid.LateUpdate"}));
}

TEST_F(Lifecycle, DisableAndEnableCallTheirHooksAndStartRunsOnce) {
  eng_.Load(R"({"objects": [{"name": "P", "components": [{"type": "TestProbe"}]}]})");
  eng_.Step();
  Probe& p = ProbeOn("P");
  TakeCalls();
  p.SetEnabled(false);
  p.SetEnabled(false);  // no change, no call
  EXPECT_FALSE(p.isActiveAndEnabled());
  // A whole frame passes while the probe is disabled and adds nothing to the log, hence no Update
  // between "P.OnDisable" and "P.OnEnable" below.
  eng_.Step();
  p.SetEnabled(true);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"P.OnDisable", "P.OnEnable", "P.Update", "P.LateUpdate"}));
}

TEST_F(Lifecycle, ComponentDisabledBeforeItsStartStartsWhenEnabled) {
  eng_.Load(R"({"objects": [{"name": "P", "components": [{"type": "TestProbe", "enabled": false}]}]})");
  EXPECT_EQ(TakeCalls(), (Lines{"P.Awake"}));  // awoken, but not enabled
  eng_.Step();
  EXPECT_TRUE(TakeCalls().empty());
  // GetComponent also returns disabled components, otherwise the probe could not be reached here.
  ProbeOn("P").SetEnabled(true);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"P.OnEnable", "P.Start", "P.Update", "P.LateUpdate"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeSubtree) {
  eng_.Load(R"({"objects": [
    {"name": "Root", "components": [{"type": "TestProbe"}], "children": [
      {"name": "Mid", "components": [{"type": "TestProbe"}], "children": [
        {"name": "Leaf", "components": [{"type": "TestProbe"}]},
        {"name": "Sleeper", "active": false, "components": [{"type": "TestProbe"}]}]}]}
  ]})");
  eng_.Step();
  TakeCalls();
  engine::GameObject& root = Find("Root");
  // Taken before the root is switched off, since afterwards Find() would no longer return it.
  engine::GameObject& leaf = Find("Leaf");
  root.SetActive(false);
  // Parents are told before their children. Sleeper gets no call, as it was not enabled to begin
  // with.
  EXPECT_EQ(TakeCalls(), (Lines{"Root.OnDisable", "Mid.OnDisable", "Leaf.OnDisable"}));
  // Deactivating the root leaves each child's own flag alone. That flag decides who returns later:
  // Leaf does, Sleeper does not.
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_FALSE(leaf.activeInHierarchy());
  eng_.Step();
  EXPECT_TRUE(TakeCalls().empty());
  root.SetActive(true);
  EXPECT_EQ(TakeCalls(), (Lines{"Root.OnEnable", "Mid.OnEnable", "Leaf.OnEnable"}));
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Root.Update", "Mid.Update", "Leaf.Update", "Root.LateUpdate", "Mid.LateUpdate",
                                "Leaf.LateUpdate"}));  // no second Start
}

TEST_F(Lifecycle, DestroyRunsOnDestroyOnceAtTheEndOfTheFrame) {
  eng_.Load(R"({"objects": [
    {"name": "Doomed", "components": [{"type": "TestProbe"}], "children": [{"name": "DoomedKid", "components": [{"type": "TestProbe"}]}]},
    {"name": "Watcher", "components": [{"type": "TestProbe"}]}
  ]})");
  eng_.Step();
  TakeCalls();
  engine::ObjectRef doomed = &Find("Doomed");
  bool answeredInFrame = false;
  When("Doomed.Update", [&](Probe& p) {
    engine::Destroy(p.gameObject());
    engine::Destroy(p.gameObject());  // a second call changes nothing
  });
  // Watcher's LateUpdate comes after Doomed's Update in the same frame, so it can look at the
  // object between the request and the actual destruction.
  When("Watcher.LateUpdate", [&](Probe&) {
    answeredInFrame = doomed && engine::GameObject::Find("Doomed/DoomedKid") != nullptr;
  });
  eng_.Step();
  EXPECT_TRUE(answeredInFrame);
  // The whole subtree is disabled first and only then destroyed, so DoomedKid's OnDisable still
  // comes before its parent's OnDestroy.
  EXPECT_EQ(TakeCalls(), (Lines{"Doomed.Update", "DoomedKid.Update", "Watcher.Update", "Doomed.LateUpdate",
                                "DoomedKid.LateUpdate", "Watcher.LateUpdate", "Doomed.OnDisable",
                                "DoomedKid.OnDisable", "Doomed.OnDestroy", "DoomedKid.OnDestroy"}));
  EXPECT_FALSE(doomed);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Watcher.Update", "Watcher.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
  eng_.Load(R"({"objects": [{"name": "Host", "components": [
    {"type": "TestProbe", "fields": {"label": "Gone"}}, {"type": "TestProbe", "fields": {"label": "Stays"}}]}]})");
  eng_.Step();
  TakeCalls();
  engine::GameObject& host = Find("Host");
  engine::Ref<Probe> gone = host.GetComponent<Probe>();
  // Called between two frames, so the request is carried out at the end of the next one. The
  // component still gets a full round of updates before it goes.
  engine::Destroy(*gone);
  EXPECT_TRUE(gone);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Gone.Update", "Stays.Update", "Gone.LateUpdate", "Stays.LateUpdate",
                                "Gone.OnDisable", "Gone.OnDestroy"}));
  EXPECT_FALSE(gone);
  EXPECT_EQ(host.components().size(), 1u);
  EXPECT_EQ(host.GetComponent<Probe>()->label, "Stays");
}

TEST_F(Lifecycle, OnDestroyOfObjectsThatWereNeverOrNoLongerActive) {
  eng_.Load(R"({"objects": [
    {"name": "WasOn", "components": [{"type": "TestProbe"}]},
    {"name": "NeverOn", "active": false, "components": [{"type": "TestProbe"}]}
  ]})");
  eng_.Step();
  engine::GameObject& wasOn = Find("WasOn");
  wasOn.SetActive(false);
  TakeCalls();
  engine::Destroy(wasOn);
  // NeverOn is inactive and cannot be found by name; it is the last root because it comes last in
  // the scene text.
  engine::Destroy(*eng_.world().roots().back());
  eng_.Step();
  // Already disabled: OnDestroy alone. Never awoken: nothing at all.
  EXPECT_EQ(TakeCalls(), (Lines{"WasOn.OnDestroy"}));
  // NeverOn logs no call, so the empty list of roots is what shows that it was destroyed too.
  EXPECT_EQ(eng_.world().roots().size(), 0u);
}

TEST_F(Lifecycle, HookThatDestroysOrDeactivatesDuringLoadIsSafe) {
  When("Early.Awake", [](Probe& p) { p.gameObject().SetActive(false); });
  // Destroy() is deferred even during a load, so Boom lives through its first frame.
  // DestroyImmediate() in the next action takes effect inside Awake.
  When("Boom.OnEnable", [](Probe& p) { engine::Destroy(p.gameObject()); });
  When("Gone.Awake", [](Probe& p) { p.gameObject().world().DestroyImmediate(p.gameObject()); });
  eng_.Load(R"({"objects": [
    {"name": "Early", "components": [{"type": "TestProbe"}, {"type": "TestProbe", "fields": {"label": "Early2"}}]},
    {"name": "Gone", "components": [{"type": "TestProbe"}, {"type": "TestProbe", "fields": {"label": "Gone2"}}]},
    {"name": "Boom", "components": [{"type": "TestProbe"}]}
  ]})");
  // Early deactivated itself in Awake: it was never enabled, nor its second
  // component awoken. Gone destroyed itself at once: OnDestroy, and nothing after.
  EXPECT_EQ(TakeCalls(), (Lines{"Early.Awake", "Gone.Awake", "Gone.OnDestroy", "Boom.Awake", "Boom.OnEnable"}));
  // Early, now inactive, and Boom, still waiting for its destruction, remain. Gone has already
  // left the world.
  EXPECT_EQ(eng_.world().roots().size(), 2u);
  eng_.Step();
  EXPECT_EQ(TakeCalls(), (Lines{"Boom.Start", "Boom.Update", "Boom.LateUpdate", "Boom.OnDisable", "Boom.OnDestroy"}));
}

}  // namespace
