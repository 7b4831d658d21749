// 100,000 routines parked on WaitSeconds: what the scheduler costs per frame
// when a few of them are due, and when none is.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/random.h"
#include "engine/routine/routine.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/component.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRoutines = 100000;
constexpr int kOwners = 1000;  // a hundred routines per component

// Owns routines; no per-frame hook of its own.
class Clockwork : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BenchClockwork";
  static void Reflect(engine::Reflector<Clockwork>&) {}
};

// Waits `first` seconds, then wakes every `period` seconds for ever.
engine::Routine Tick(float first, float period, uint64_t* wakes) {
  co_await engine::WaitSeconds(first);
  for (;;) {
    ++*wakes;
    co_await engine::WaitSeconds(period);
  }
}

engine::EngineConfig BenchConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 11;
  return config;
}

// range(0): the period in seconds. With first waits spread evenly over one
// period, 100,000 / (period * 60) routines are due per frame. 0: every
// routine waits far beyond the run (a billion seconds and more), none is due.
void BM_RoutinesWaitingSeconds(benchmark::State& state) {
  const bool noneDue = state.range(0) == 0;
  const float period = noneDue ? 1e9f : static_cast<float>(state.range(0));
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  engine::RandomSource rng(1234);
  uint64_t wakes = 0;
  for (int o = 0; o < kOwners; ++o) {
    auto* owner = world.CreateObject("Clock " + std::to_string(o)).AddComponent<Clockwork>();
    for (int r = 0; r < kRoutines / kOwners; ++r) {
      float first = noneDue ? period + rng.Range(0.0f, period) : rng.Range(0.0f, period);
      auto handle = owner->StartCoroutine(Tick(first, period, &wakes));
      benchmark::DoNotOptimize(handle);
    }
  }
  if (world.routines().running() != static_cast<size_t>(kRoutines)) {
    state.SkipWithError("not every routine is running");
    return;
  }
  engine.Step(kFrame);
  const uint64_t before = wakes;

  for (auto _ : state) engine.Step(kFrame);

  state.counters["routines"] = static_cast<double>(world.routines().running());
  state.counters["resumed/frame"] =
      benchmark::Counter(static_cast<double>(wakes - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RoutinesWaitingSeconds)
    ->ArgName("period_s")
    ->Arg(300)         // about 5.6 due per frame
    ->Arg(30)          // about 56 due per frame
    ->Arg(0)           // none due
    ->Unit(benchmark::kMicrosecond);

}  // namespace
