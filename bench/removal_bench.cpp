// What taking things out of the world costs as there are more of them, from
// 1,000 to 32,000: each should grow in proportion (Google Benchmark fits the
// growth and prints it as the "BigO" row; the time per item is the
// "per_item" counter, which stays flat when the cost is linear).
//   UnloadRoots:       World::UnloadScene of N root objects.
//   DestroySiblings:   N children of one parent destroyed in one frame.
//   StopRoutines:      one component's N routines, stopped by deactivating
//                      its object, or finishing on their own in one frame.
//   Timers:            one component's N timed callbacks, ended by destroying
//                      it, or all coming due in one frame.
// Building the objects before each run is not measured.
//   build/default/bench/knk_bench --benchmark_filter=Removal
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/smoke.h"
#include "engine/routine/routine.h"
#include "engine/runtime/engine.h"
#include "engine/scene/component.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

engine::EngineConfig BenchConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 5;
  return config;
}

// Owns routines and timers; no per-frame hook of its own.
class Holder : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BenchHolder";
  static void Reflect(engine::Reflector<Holder>&) {}
};

engine::Routine WaitOneFrame() { co_await engine::NextFrame(); }
engine::Routine WaitLong() { co_await engine::WaitSeconds(1e6f); }

void Finish(benchmark::State& state, int count) {
  state.SetComplexityN(count);
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_RemovalUnloadRoots(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng(BenchConfig());
  engine::World& world = eng.world();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i) world.CreateObject("Prop " + std::to_string(i)).AddComponent<Holder>();
    state.ResumeTiming();
    world.UnloadScene();
  }
  if (world.objectCount() != 0) state.SkipWithError("objects are left after the unload");
  Finish(state, count);
}

void BM_RemovalDestroySiblings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng(BenchConfig());
  engine::World& world = eng.world();
  engine::GameObject& shelf = world.CreateObject("Shelf");
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < count; ++i) world.CreateObject("Prop " + std::to_string(i), &shelf.transform());
    for (engine::Transform* t : shelf.transform().children()) world.Destroy(t->gameObject());
    state.ResumeTiming();
    world.FlushDestroys();
  }
  if (shelf.transform().childCount() != 0) state.SkipWithError("children are left after the destroys");
  Finish(state, count);
}

// Stopped by deactivating the object, or finishing on their own (each waits
// for the next frame and ends there).
void BM_RemovalStopRoutines(benchmark::State& state, bool finishing) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng(BenchConfig());
  engine::World& world = eng.world();
  engine::GameObject& o = world.CreateObject("Clockwork");
  auto* holder = o.AddComponent<Holder>();
  eng.Step(kFrame);
  for (auto _ : state) {
    state.PauseTiming();
    o.SetActive(true);
    for (int i = 0; i < count; ++i) holder->StartCoroutine(finishing ? WaitOneFrame() : WaitLong());
    state.ResumeTiming();
    if (finishing) eng.Step(kFrame);
    else o.SetActive(false);
  }
  if (world.routines().running() != 0) state.SkipWithError("routines are left running");
  Finish(state, count);
}

// Ended by destroying the component, or all coming due in one frame (each
// made with no delay, so due in the next).
void BM_RemovalTimers(benchmark::State& state, bool due) {
  const int count = static_cast<int>(state.range(0));
  engine::Engine eng(BenchConfig());
  engine::World& world = eng.world();
  engine::GameObject& o = world.CreateObject("Alarm");
  int calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto* holder = o.AddComponent<Holder>();
    for (int i = 0; i < count; ++i) holder->InvokeAfter(due ? 0.0f : 1e6f, [&calls] { ++calls; });
    state.ResumeTiming();
    if (due) eng.Step(kFrame);
    world.Destroy(*holder);
    world.FlushDestroys();
  }
  if (due && calls != count * static_cast<int>(state.iterations())) state.SkipWithError("callbacks went missing");
  Finish(state, count);
}

void Sizes(benchmark::internal::Benchmark* b) {
  bench::Sizes(b, {1000, 4000, 16000, 32000});
  b->Unit(benchmark::kMillisecond);
  if (!bench::Smoke()) b->Complexity();  // a fit needs more than one size
}
BENCHMARK(BM_RemovalUnloadRoots)->Apply(Sizes);
BENCHMARK(BM_RemovalDestroySiblings)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RemovalStopRoutines, deactivated, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RemovalStopRoutines, finishing, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RemovalTimers, destroyed, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RemovalTimers, due, true)->Apply(Sizes);

}  // namespace
