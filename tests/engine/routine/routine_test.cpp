// Routines: where each wait resumes, nesting, ownership, and stopping (which
// must destroy the coroutine frames: counted with a local RAII tracker).
#include <gtest/gtest.h>

#include <stdexcept>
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

// Counts the frames of routines: made when the body starts, gone when the
// frame is destroyed (finished or stopped).
struct FrameTracker {
  // Shared by the whole test program, so counts carry over from one test to the next unless
  // Reset() runs first.
  static inline int made = 0, gone = 0;
  FrameTracker() { ++made; }
  ~FrameTracker() { ++gone; }
  // A copy would be counted when destroyed but not when made, which would throw alive() off.
  FrameTracker(const FrameTracker&) = delete;
  FrameTracker& operator=(const FrameTracker&) = delete;
  static void Reset() { made = gone = 0; }
  static int alive() { return made - gone; }
};

// Stamps the frame at the moment of the call, so a note tells when its routine really ran.
std::string FrameNote(const std::string& what) { return what + "@" + std::to_string(engine::Time::frameCount()); }

// The lines the routines wrote ("what@frame"), not the probes' hooks.
Lines Notes() {
  // TakeCalls() hands over the lines and clears them, so each call to Notes() gives only what was
  // written since the last one. The hooks' lines have no '@', which is what tells the two apart.
  Lines out;
  for (auto& line : TakeCalls())
    if (line.find('@') != std::string::npos) out.push_back(line);
  return out;
}

// Never ends by itself, so only stopping it can destroy the tracker. The name is taken by value:
// it is then kept in the coroutine's frame, where a reference to the caller's temporary would
// dangle after the first wait.
engine::Routine Ticker(std::string name) {
  FrameTracker tracker;
  for (;;) {
    Note(FrameNote(name));
    co_await engine::NextFrame();
  }
}

class Routines : public ::testing::Test {
 protected:
  Routines() {
    FrameTracker::Reset();
    eng_.engine().time().fixedDeltaTime = 0;
    eng_.Load(R"({"objects": [
      {"name": "Host", "components": [{"type": "TestProbe"}]},
      {"name": "Other", "components": [{"type": "TestProbe"}]}
    ]})");
    // One frame is run and its hook lines dropped before the test body starts. Routines started
    // straight from a test body therefore begin on frame 1, which the literal frame numbers in the
    // tests below rely on.
    eng_.Step();
    TakeCalls();
  }
  Probe& host() { return *eng_.world().Find("Host")->GetComponent<Probe>(); }
  Probe& other() { return *eng_.world().Find("Other")->GetComponent<Probe>(); }

  // Declared before the engine, so it is set up first and is still there while the engine is being
  // torn down.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

engine::Routine WaitThenNote(float seconds) {
  co_await engine::WaitSeconds(seconds);
  Note(FrameNote("woke"));
}

// At 1/60 s a frame, a wait of n frames' time resumes n frames after the one
// that began it: float frame times summed up must not make it one late.
TEST_F(Routines, WaitSecondsResumesAtTheExpectedFrame) {
  struct Case {
    float seconds;
    int frames;
  };
  // Waits are rounded up to whole frames: 0.02 s is 1.2 frames and resumes after 2, while 0.1 s is
  // exactly 6 and must not become 7. A wait of zero still gives up one frame.
  const Case cases[] = {{0.0f, 1},  {1.0f / 60.0f, 1}, {0.1f, 6},   {0.25f, 15}, {0.5f, 30},
                        {1.0f, 60}, {2.5f, 150},       {10.0f, 600}, {0.02f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    // The next frame to run, in which the reaction below starts the wait from inside Update.
    uint64_t begun = eng_.engine().frame() + 1;
    When("Host.Update", [&](Probe& p) {
      // Update comes round on each frame; without this check a new routine would start on each of
      // them.
      if (engine::Time::frameCount() == begun) p.StartCoroutine(WaitThenNote(c.seconds));
    });
    // One step for the frame that begins the wait, c.frames for the wait, and one spare. A routine
    // waking a frame late is then still noted, and fails with its frame number rather than with an
    // empty list.
    eng_.Step(c.frames + 2);
    EXPECT_EQ(Notes(), (Lines{"woke@" + std::to_string(begun + static_cast<uint64_t>(c.frames))}));
    // The reaction refers to begun and c, which belong to this pass of the loop, so it must be
    // gone before they are.
    knk_test::ClearReactions();
  }
}

engine::Routine Scaled(bool realtime) {
  if (realtime) co_await engine::WaitSecondsRealtime(0.5f);
  else co_await engine::WaitSeconds(0.5f);
  Note(FrameNote(realtime ? "realtime" : "scaled"));
}

TEST_F(Routines, GameTimeWaitsFreezeWithTheTimeScaleRealtimeWaitsDoNot) {
  uint64_t begun = eng_.engine().frame();
  host().StartCoroutine(Scaled(false));
  host().StartCoroutine(Scaled(true));
  engine::Time::SetTimeScale(0);
  eng_.Step(40);
  // Half a second is 30 frames of 1/60 s. With the time scale at 0 only the realtime wait gets
  // through them; the other has gained nothing after 40 frames.
  EXPECT_EQ(Notes(), (Lines{"realtime@" + std::to_string(begun + 30)}));
  engine::Time::SetTimeScale(1);
  eng_.Step(31);
  // The scaled wait starts counting when time runs again: 40 frozen frames and then 30 running
  // ones make 70.
  EXPECT_EQ(Notes(), (Lines{"scaled@" + std::to_string(begun + 70)}));
}

// The conditions look at the caller's variable through the reference, so it must outlive the
// routine's wait.
engine::Routine Until(const bool& ready, bool whileForm) {
  if (whileForm) co_await engine::WaitWhile([&] { return !ready; });
  else co_await engine::WaitUntil([&] { return ready; });
  Note(FrameNote(whileForm ? "while" : "until"));
}

TEST_F(Routines, WaitUntilAndWaitWhileResumeTheFrameTheConditionHolds) {
  bool ready = false;
  host().StartCoroutine(Until(ready, false));
  host().StartCoroutine(Until(ready, true));
  eng_.Step(3);
  EXPECT_TRUE(Notes().empty());
  When("Host.Update", [&](Probe&) { ready = true; });  // set in the update, seen after it
  eng_.Step();
  std::string frame = std::to_string(eng_.engine().frame());
  // Both conditions are tested after Update, so they see the change in the same frame, and the
  // routines resume in the order they were started.
  EXPECT_EQ(Notes(), (Lines{"until@" + frame, "while@" + frame}));
}

engine::Routine Inner() {
  FrameTracker tracker;
  Note(FrameNote("inner.begin"));
  co_await engine::NextFrame();
  Note(FrameNote("inner.end"));
}

engine::Routine StartsAnother(Probe& p) {
  FrameTracker tracker;
  Note(FrameNote("outer.begin"));
  // Runs Inner up to its first wait before returning. The two are then independent, unlike a
  // co_await, which would hold this routine until Inner had ended.
  p.StartCoroutine(Inner());
  Note(FrameNote("outer.after-start"));
  co_await engine::NextFrame();
  Note(FrameNote("outer.end"));
}

TEST_F(Routines, RoutineStartedInsideAnotherRunsAtOnceToItsFirstWait) {
  std::string f = std::to_string(eng_.engine().frame());
  host().StartCoroutine(StartsAnother(host()));
  EXPECT_EQ(Notes(), (Lines{"outer.begin@" + f, "inner.begin@" + f, "outer.after-start@" + f}));
  eng_.Step();
  std::string g = std::to_string(eng_.engine().frame());
  EXPECT_EQ(Notes(), (Lines{"inner.end@" + g, "outer.end@" + g}));  // the inner one began waiting first
  EXPECT_EQ(FrameTracker::made, 2);
  EXPECT_EQ(FrameTracker::alive(), 0);
}

engine::Routine Child(int frames) {
  FrameTracker tracker;
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
  Note(FrameNote("child.end" + std::to_string(frames)));
}

engine::Routine Parent() {
  FrameTracker tracker;
  Note(FrameNote("parent.begin"));
  // The child's frame belongs to this wait: the parent stays suspended until the child ends, and
  // stopping the parent takes the child with it.
  co_await Child(2);
  Note(FrameNote("parent.middle"));
  co_await Child(0);  // ends without waiting: the parent goes straight on
  Note(FrameNote("parent.end"));
  co_await engine::EndOfFrame();
  Note(FrameNote("parent.endOfFrame"));
}

TEST_F(Routines, AwaitingAChildResumesTheParentWhenTheChildEnds) {
  uint64_t f = eng_.engine().frame();
  engine::RoutineHandle h = host().StartCoroutine(Parent());
  EXPECT_TRUE(host().IsRunning(h));
  eng_.Step(3);
  auto at = [&](const char* what, uint64_t frame) { return std::string(what) + "@" + std::to_string(frame); };
  // Child(2) starts on f and waits twice, so it ends on f + 2. The parent goes on in that same
  // frame, passes through Child(0) without losing one, and its EndOfFrame wait also ends within f
  // + 2.
  EXPECT_EQ(Notes(), (Lines{at("parent.begin", f), at("child.end2", f + 2), at("parent.middle", f + 2),
                            at("child.end0", f + 2), at("parent.end", f + 2), at("parent.endOfFrame", f + 2)}));
  EXPECT_FALSE(host().IsRunning(h));
  EXPECT_EQ(FrameTracker::made, 3);
  EXPECT_EQ(FrameTracker::alive(), 0);
}

TEST_F(Routines, StoppingAParentDestroysTheChildItAwaits) {
  engine::RoutineHandle h = host().StartCoroutine(Parent());
  eng_.Step();
  // The parent and the Child(2) it is waiting for.
  EXPECT_EQ(FrameTracker::alive(), 2);
  host().StopCoroutine(h);
  // Stopped from outside while suspended, both frames are destroyed at once, without waiting for a
  // step.
  EXPECT_EQ(FrameTracker::alive(), 0);
  EXPECT_FALSE(host().IsRunning(h));
  eng_.Step(3);
  EXPECT_EQ(Notes(), (Lines{"parent.begin@1"}));
}

// Which owner changes stop a ticking routine, and whether its frame is gone.
TEST(RoutineOwnership, OwnerChangesDecideWhenARoutineStops) {
  struct Case {
    const char* name;
    std::function<void(Probe&)> act;
    bool stops;
  };
  const Case cases[] = {
      {"component disabled", [](Probe& p) { p.SetEnabled(false); }, false},
      {"object deactivated", [](Probe& p) { p.gameObject().SetActive(false); }, true},
      {"parent deactivated", [](Probe& p) { p.transform().parent()->gameObject().SetActive(false); }, true},
      {"object destroyed", [](Probe& p) { engine::Destroy(p.gameObject()); }, true},
      {"component destroyed", [](Probe& p) { engine::Destroy(p); }, true},
      {"other object deactivated", [](Probe&) { engine::GameObject::Find("Other")->SetActive(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::ProbeScope scope;
    FrameTracker::Reset();
    knk_test::TestEngine eng;
    eng.engine().time().fixedDeltaTime = 0;
    eng.Load(R"({"objects": [{"name": "Parent", "children": [{"name": "Ticking", "components": [{"type": "TestProbe"}]}]},
                            {"name": "Other"}]})");
    Probe& p = *eng.world().Find("Ticking")->GetComponent<Probe>();
    engine::RoutineHandle h = p.StartCoroutine(Ticker("tick"));
    // Read from the case's name, so a case that destroys something must have "destroyed" in its
    // name to get the right expectations.
    const bool destroyed = std::string(c.name).find("destroyed") != std::string::npos;
    eng.Step(2);
    c.act(p);
    EXPECT_EQ(FrameTracker::alive(), c.stops && !destroyed ? 0 : 1);  // a destroy waits for the frame's end
    eng.Step(2);
    EXPECT_EQ(FrameTracker::alive(), c.stops ? 0 : 1);
    // The engine is fresh and not stepped before the start, so the first tick is on frame 0 and
    // the two steps add 1 and 2.
    Lines expected = {"tick@0", "tick@1", "tick@2"};
    // Destroying takes effect at the end of the next frame, so the routine still ticks once more,
    // on frame 3. Deactivating stops it at once.
    if (!c.stops) expected.insert(expected.end(), {"tick@3", "tick@4"});
    else if (destroyed) expected.push_back("tick@3");
    EXPECT_EQ(Notes(), expected);
    // Left out for destroyed owners, as p no longer refers to a living component by now.
    if (c.stops && !destroyed) {
      // Coming back does not bring the routine back.
      eng.world().roots().front()->SetActive(true);
      // Either the parent or the object itself may have been switched off by the case, so both are
      // switched on again.
      p.gameObject().SetActive(true);
      eng.Step(2);
      EXPECT_TRUE(Notes().empty());
      EXPECT_FALSE(p.IsRunning(h));
    }
  }
}

engine::Routine StopsItself(Probe& p, engine::RoutineHandle& self) {
  FrameTracker tracker;
  // The caller's handle is filled only when StartCoroutine returns, which is at this first wait.
  // Stopping before it would use a handle that is still null.
  co_await engine::NextFrame();
  // A running coroutine cannot have its frame destroyed under it, so the stop is carried out when
  // it reaches its next wait.
  p.StopCoroutine(self);
  Note(FrameNote("self.stopped-but-runs-to-its-wait"));
  co_await engine::NextFrame();
  Note(FrameNote("self.never"));
}

engine::Routine StopsAllOfItsOwner(Probe& p) {
  FrameTracker tracker;
  co_await engine::NextFrame();
  p.StopAllCoroutines();
  Note(FrameNote("all.stopped"));
  co_await engine::NextFrame();
  Note(FrameNote("all.never"));
}

// The victim is taken by reference because it is started after this routine: the handle is null
// now and filled in by the time the wait ends.
engine::Routine StopsAnother(Probe& p, const engine::RoutineHandle& victim) {
  FrameTracker tracker;
  co_await engine::NextFrame();
  p.StopCoroutine(victim);
  Note(FrameNote("stopper.done"));
}

TEST_F(Routines, RoutineStoppingItselfEndsAtItsNextWait) {
  engine::RoutineHandle self;
  self = host().StartCoroutine(StopsItself(host(), self));
  eng_.Step(3);
  EXPECT_EQ(Notes(), (Lines{"self.stopped-but-runs-to-its-wait@2"}));
  EXPECT_FALSE(host().IsRunning(self));
  EXPECT_EQ(FrameTracker::alive(), 0);
}

TEST_F(Routines, StopAllFromInsideARoutineStopsItAndItsSiblingsButNotOthers) {
  engine::RoutineHandle sibling = host().StartCoroutine(Ticker("sibling"));
  engine::RoutineHandle stranger = other().StartCoroutine(Ticker("stranger"));
  engine::RoutineHandle stopper = host().StartCoroutine(StopsAllOfItsOwner(host()));
  EXPECT_EQ(FrameTracker::alive(), 3);
  eng_.Step(2);
  // Routines resume in the order they began waiting, so on frame 2 the sibling has ticked before
  // the stopper gets its turn. From frame 3 only the other owner's routine is left.
  EXPECT_EQ(Notes(), (Lines{"sibling@1", "stranger@1", "sibling@2", "stranger@2", "all.stopped@2", "stranger@3"}));
  EXPECT_FALSE(host().IsRunning(sibling));
  EXPECT_FALSE(host().IsRunning(stopper));
  EXPECT_TRUE(other().IsRunning(stranger));
  EXPECT_EQ(FrameTracker::alive(), 1);
}

TEST_F(Routines, RoutineCanStopAnotherOfTheSameOwnerBeforeItsTurn) {
  engine::RoutineHandle victim;
  host().StartCoroutine(StopsAnother(host(), victim));  // waits first, so it resumes first
  victim = host().StartCoroutine(Ticker("victim"));
  eng_.Step(2);
  // The victim ticked on frame 1 as it started. On frame 2 the stopper comes first, so the
  // victim's turn, already due in that frame, is dropped.
  EXPECT_EQ(Notes(), (Lines{"victim@1", "stopper.done@2"}));
  EXPECT_EQ(FrameTracker::alive(), 0);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndRunsNothing) {
  Probe& p = host();
  p.gameObject().SetActive(false);
  // Cleared so that the message found below can only come from StartCoroutine.
  eng_.log().Clear();
  engine::RoutineHandle h = p.StartCoroutine(Ticker("never"));
  EXPECT_TRUE(h.null());
  EXPECT_TRUE(eng_.log().Contains("Coroutine couldn't be started because the the game object 'Host' is inactive!"));
  // Calling Ticker() only makes the coroutine; its body starts when StartCoroutine accepts it. The
  // refused one is destroyed without having made a tracker.
  EXPECT_EQ(FrameTracker::made, 0);  // the body never began
  eng_.Step(2);
  EXPECT_TRUE(Notes().empty());
}

engine::Routine Throws() {
  FrameTracker tracker;
  co_await engine::NextFrame();
  throw std::runtime_error("the cup fell");
}

TEST_F(Routines, AnErrorInARoutineIsLoggedAndEndsIt) {
  engine::RoutineHandle h = host().StartCoroutine(Throws());
  eng_.Step();
  // The exception goes no further than the routine: Step() returns normally, the error's text goes
  // to the log, and the frame is destroyed like that of a routine that has finished.
  EXPECT_TRUE(eng_.log().Contains("Routine stopped by an error: the cup fell"));
  EXPECT_FALSE(host().IsRunning(h));
  EXPECT_EQ(FrameTracker::alive(), 0);
}

}  // namespace
