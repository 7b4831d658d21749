// One frame of a busy level: 10,000 objects, each with one component whose
// Update nudges its transform. Measures Engine::Step at a fixed 1/60 s.
#include <benchmark/benchmark.h>

#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/component.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The smallest per-frame behaviour there is: drift along a fixed velocity.
class Drifter : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BenchDrifter";
  static void Reflect(engine::Reflector<Drifter>& r) { r.Field("velocity", &Drifter::velocity); }

  void Update() override {
    engine::Transform& t = transform();
    t.SetLocalPosition(t.localPosition() + velocity * engine::Time::deltaTime());
  }

  engine::Vec3 velocity{0.0f, 0.25f, 0.0f};
};

engine::EngineConfig BenchConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 7;
  return config;
}

void BM_FrameStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  for (int i = 0; i < count; ++i) {
    engine::GameObject& o = world.CreateObject("Crate " + std::to_string(i));
    const int row = i / 100;
    o.transform().SetLocalPosition({static_cast<float>(i % 100), 0.0f, static_cast<float>(row)});
    auto* d = o.AddComponent<Drifter>();
    d->velocity = {0.0f, 0.01f * static_cast<float>(i % 7), 0.0f};
  }
  engine.Step(kFrame);  // Start runs here, outside the measured frames

  for (auto _ : state) engine.Step(kFrame);

  const engine::GameObject& last = *world.roots().back();
  benchmark::DoNotOptimize(last.transform().localPosition());
  state.counters["objects"] = static_cast<double>(world.objectCount());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same frame with nothing in the world: the fixed cost of a step.
void BM_FrameStepEmpty(benchmark::State& state) {
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine.Step(kFrame);
  for (auto _ : state) engine.Step(kFrame);
}
BENCHMARK(BM_FrameStepEmpty)->Unit(benchmark::kNanosecond);

}  // namespace
