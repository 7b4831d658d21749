// Timed callbacks: Invoke by name, InvokeRepeating, cancelling, and who
// they belong to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Probe;
using knk_test::When;
using Frames = std::vector<uint64_t>;

// Checks timers by stepping a test engine frame by frame and comparing the frame numbers at which
// callbacks ran. The fixture loads one Host with a probe, steps once, and then hooks Ping and Pong
// so that a call appends the current frame to pings_ or pongs_. Tests therefore start at frame 1,
// and a delay of d seconds comes due at frame 1 + 60d.
class Timed : public ::testing::Test {
 protected:
  Timed() {
    eng_.engine().time().fixedDeltaTime = 0;
    eng_.Load(R"({"objects": [{"name": "Host", "components": [{"type": "TestProbe"}]}]})");
    eng_.Step();  // frame 1: game time 1/60
    host_ = eng_.world().Find("Host")->GetComponent<Probe>();
    When("Host.Ping", [this](Probe&) { pings_.push_back(engine::Time::frameCount()); });
    When("Host.Pong", [this](Probe&) { pongs_.push_back(engine::Time::frameCount()); });
  }
  Probe& host() { return *host_; }

  // Declared before eng_ and so destroyed after it: the probe scope is still there while the
  // engine is torn down.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
  Probe* host_ = nullptr;
  Frames pings_, pongs_;
};

TEST_F(Timed, InvokeCallsTheNamedActionOnceAfterTheDelay) {
  host().Invoke("Ping", 0.5f);
  EXPECT_TRUE(host().IsInvoking("Ping"));
  EXPECT_TRUE(host().IsInvoking());
  eng_.Step(40);
  EXPECT_EQ(pings_, (Frames{31}));  // 30 frames of 1/60 s after frame 1
  EXPECT_FALSE(host().IsInvoking("Ping"));
  EXPECT_FALSE(host().IsInvoking());
}

TEST_F(Timed, InvokeRepeatingCallsAfterTheDelayThenAtTheRate) {
  host().InvokeRepeating("Ping", 0.1f, 0.25f);
  eng_.Step(60);
  // 0.1 s is 6 frames, so the first call is in frame 7; 0.25 s is 15 frames, which gives 22, 37
  // and 52. The next, 67, lies past the last frame stepped, 61.
  EXPECT_EQ(pings_, (Frames{7, 22, 37, 52}));
  EXPECT_TRUE(host().IsInvoking("Ping"));
}

TEST_F(Timed, RepeatingFasterThanTheFrameRunsOnceAFrame) {
  host().InvokeRepeating("Ping", 0, 0.001f);
  eng_.Step(3);
  // A frame of about 16.7 ms spans some sixteen periods of 1 ms, yet the extra calls are not made
  // up.
  EXPECT_EQ(pings_, (Frames{2, 3, 4}));
}

TEST_F(Timed, CancelInvokeByNameLeavesTheOthers) {
  host().InvokeRepeating("Ping", 0.1f, 0.1f);
  host().Invoke("Pong", 0.5f);
  // Reaches frame 8: Ping has run once, in frame 7, and its next call, in frame 13, is still
  // pending when it is cancelled.
  eng_.Step(7);
  host().CancelInvoke("Ping");
  EXPECT_FALSE(host().IsInvoking("Ping"));
  EXPECT_TRUE(host().IsInvoking("Pong"));
  EXPECT_TRUE(host().IsInvoking());
  eng_.Step(40);
  EXPECT_EQ(pings_, (Frames{7}));
  EXPECT_EQ(pongs_, (Frames{31}));
}

TEST_F(Timed, CancelInvokeWithoutANameCancelsEverything) {
  host().InvokeRepeating("Ping", 0.1f, 0.1f);
  host().Invoke("Pong", 0.5f);
  host().CancelInvoke();
  EXPECT_FALSE(host().IsInvoking());
  eng_.Step(60);
  EXPECT_TRUE(pings_.empty());
  EXPECT_TRUE(pongs_.empty());
}

TEST_F(Timed, ARepeatingCallbackCanCancelItself) {
  // Adds to the fixture's hook and does not replace it, so pings_ is still filled. The call in
  // frame 3 is recorded and is the last.
  When("Host.Ping", [](Probe& p) {
    if (engine::Time::frameCount() >= 3) p.CancelInvoke("Ping");
  });
  host().InvokeRepeating("Ping", 0, 1.0f / 60.0f);
  eng_.Step(6);
  EXPECT_EQ(pings_, (Frames{2, 3}));
  EXPECT_FALSE(host().IsInvoking());
}

TEST_F(Timed, CallbacksGoOnWhileInactiveOrDisabledAndEndWithTheComponent) {
  host().InvokeRepeating("Ping", 0, 1.0f / 60.0f);
  eng_.Step();
  host().SetEnabled(false);
  eng_.Step();
  host().gameObject().SetActive(false);
  eng_.Step();
  EXPECT_EQ(pings_, (Frames{2, 3, 4}));
  host().gameObject().SetActive(true);
  engine::Destroy(host());
  eng_.Step();  // the component answers until the frame ends
  EXPECT_EQ(pings_, (Frames{2, 3, 4, 5}));
  // host() points to a destroyed component from here on, so only pings_ is read.
  eng_.Step(3);
  EXPECT_EQ(pings_.size(), 4u);
}

TEST_F(Timed, AZeroDelayInvokeMadeInUpdateRunsNextFrame) {
  When("Host.Update", [](Probe& p) {
    if (engine::Time::frameCount() == 3) p.Invoke("Ping", 0);
  });
  When("Host.Ping", [](Probe& p) {
    if (engine::Time::frameCount() == 4) p.Invoke("Pong", 0);  // from a callback: the next frame too
  });
  eng_.Step(5);
  EXPECT_EQ(pings_, (Frames{4}));
  EXPECT_EQ(pongs_, (Frames{5}));
}

TEST_F(Timed, AnUnknownMethodIsLoggedWhenItIsDue) {
  host().Invoke("Explode", 0.1f);
  eng_.Step(10);
  // Due in frame 7 of the 11 reached; a count of one shows that the failed call is not retried.
  EXPECT_EQ(eng_.log().Count("Trying to Invoke method: TestProbe.Explode couldn't be called."), 1u);
}

TEST_F(Timed, AMethodNeedingAnArgumentCannotBeInvoked) {
  host().Invoke("SetLabel", 0);
  eng_.Step();
  EXPECT_TRUE(pongs_.empty());
  EXPECT_TRUE(eng_.log().Contains("TestProbe.SetLabel: takes a string, not nothing"));
  EXPECT_EQ(host().label, "");
}

TEST_F(Timed, RepeatingNeedsARateAboveZero) {
  host().InvokeRepeating("Ping", 0.1f, 0);
  // Refused at the call itself: no step has run, and no timer is left behind.
  EXPECT_FALSE(host().IsInvoking());
  EXPECT_TRUE(eng_.log().Contains("InvokeRepeating of Ping needs a rate above zero"));
}

TEST_F(Timed, ClosuresRunAfterTheirDelayAndCancelByHandle) {
  Frames ran;
  host().InvokeAfter(0.25f, [&] { ran.push_back(engine::Time::frameCount()); });
  engine::TimerHandle cancelled = host().InvokeAfter(0.25f, [&] { ran.push_back(0); });
  host().CancelTimer(cancelled);
  eng_.Step(30);
  EXPECT_EQ(ran, (Frames{16}));
}

TEST_F(Timed, DestroyWithADelayWaitsThatLong) {
  engine::ObjectRef ref = &host().gameObject();
  engine::Destroy(host().gameObject(), 0.5f);
  // Reaches frame 30, one short of the due frame, 1 + 30 = 31.
  eng_.Step(29);
  EXPECT_TRUE(ref);
  eng_.Step();
  EXPECT_FALSE(ref);  // frame 31: due, and destroyed at its end
}

}  // namespace
