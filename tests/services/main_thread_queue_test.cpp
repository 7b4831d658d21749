// The main-thread queue: callbacks run in the frame after they were posted,
// in order, on the main thread, also when posted from a worker; and an
// engine that ends takes its callbacks with it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/common/main_thread_queue.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesMainThreadQueue = knk_test::ServicesFixture;
using services::MainThreadQueue;

TEST_F(ServicesMainThreadQueue, ACallbackRunsInTheNextFrameInOrderAndNeverInsideTheCall) {
  knk_test::TestEngine eng;
  eng.Step(2);
  MainThreadQueue& queue = knk_test::CurrentServices().queue();
  std::vector<std::string> seen;
  auto note = [&](const std::string& what) { seen.push_back(what + "@" + std::to_string(eng.engine().frame())); };

  queue.Post([&] { note("first"); });
  queue.Post([&] {
    note("second");
    // Posted while frame 3 runs: waits for frame 4.
    queue.Post([&] { note("from inside"); });
  });
  EXPECT_TRUE(seen.empty());
  eng.Step(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"first@3", "second@3"}));
  eng.Step(1);
  EXPECT_EQ(seen.back(), "from inside@4");

  // Once joined, the queue serves every frame: a post between frames 4 and 5 runs in 5.
  EXPECT_TRUE(queue.attachedTo(eng.engine()));
  queue.Post([&] { note("later"); });
  eng.Step(1);
  EXPECT_EQ(seen.back(), "later@5");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(queue.pending(), 0u);
}

TEST_F(ServicesMainThreadQueue, AWorkerPostRunsOnTheMainThreadInTheNextFrame) {
  knk_test::TestEngine eng;
  MainThreadQueue& queue = knk_test::CurrentServices().queue();
  queue.EnsureAttached();
  eng.Step(1);
  ASSERT_TRUE(queue.attachedTo(eng.engine()));

  std::optional<std::thread::id> ranOn;
  std::thread worker([&] { queue.PostFromWorker([&] { ranOn = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_FALSE(ranOn.has_value());
  eng.Step(1);
  ASSERT_TRUE(ranOn.has_value());
  EXPECT_EQ(*ranOn, std::this_thread::get_id());
}

TEST_F(ServicesMainThreadQueue, AnEngineThatEndsTakesItsCallbacksWithIt) {
  // One services object handed to three engines in turn.
  services::Services services;
  knk_test::TestEngineOptions options;
  options.services = &services;
  MainThreadQueue& queue = services.queue();
  int ran = 0;
  {
    // Ends before the queue could join it.
    knk_test::TestEngine first(options);
    queue.Post([&] { ++ran; });
  }
  {
    // Ends after the queue joined it, with a callback still waiting.
    knk_test::TestEngine second(options);
    queue.Post([&] { ++ran; });
    second.Step(1);
    ASSERT_EQ(ran, 1);
    queue.Post([&] { ran += 10; });
  }
  EXPECT_EQ(queue.pending(), 0u);
  EXPECT_EQ(ran, 1);

  // The next engine is served from scratch.
  knk_test::TestEngine third(options);
  queue.Post([&] { ran += 100; });
  third.Step(1);
  EXPECT_EQ(ran, 101);
  EXPECT_TRUE(queue.attachedTo(third.engine()));
}

TEST_F(ServicesMainThreadQueue, DrainRunsEverythingWithoutAnEngine) {
  services::Services services;
  MainThreadQueue& queue = services.queue();
  std::vector<int> seen;
  queue.Post([&] { seen.push_back(1); });
  queue.PostFromWorker([&] { seen.push_back(2); });
  EXPECT_EQ(queue.pending(), 2u);
  queue.Drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.pending(), 0u);
}

}  // namespace
