// Physics benchmarks: the engine's physics layer against the same scenes on
// plain Bullet (engine/physics/reference_world.h), measured in the same run.
//   Crates:     a level with 500 awake crates on a floor, 600 physics steps,
//               through the engine's frame loop.
//   SphereCast: a sphere (radius 0.2) swept 30 m through 1,000 to 100,000
//               pieces of static scenery, collecting every hit.
//   IdleStep:   a hidden-object level at rest (scenery and a few sleeping
//               crates): the cost of one physics step.
// Scenes come from a fixed seed; the frame time is the physics step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/smoke.h"
#include "engine/physics/physics.h"
#include "engine/physics/reference_world.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"

namespace {

using engine::Vec3;

constexpr float kStep = 0.02f;
constexpr int kCrates = 500;
int LevelSteps() { return bench::Steps(600, 10); }
void CastSizes(benchmark::internal::Benchmark* b) { bench::Sizes(b, {1000, 10000, 100000}); }
void IdleSizes(benchmark::internal::Benchmark* b) { bench::Sizes(b, {1000, 10000}); }
constexpr float kCastRadius = 0.2f;
constexpr float kCastLength = 30.0f;

engine::EngineConfig BenchConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 7;
  config.fixedDeltaTime = kStep;
  return config;
}

// ---- Scenes -----------------------------------------------------------------

constexpr Vec3 kFloorHalf{500, 0.5f, 500};
constexpr Vec3 kFloorAt{0, -0.5f, 0};
constexpr Vec3 kCrateHalf{0.5f, 0.5f, 0.5f};

// Crates resting on the floor in rows, one every 1.5 m.
Vec3 CrateAt(int i) { return {-20 + 1.5f * static_cast<float>(i % 25), 0.5f, -20 + 1.5f * static_cast<float>(i / 25)}; }

// Shelves of props: four levels, one every 2 m on the ground, a few sizes.
struct Prop {
  Vec3 at;
  Vec3 half;
};
std::vector<Prop> Scenery(int count) {
  static const Vec3 kSizes[4] = {{0.15f, 0.15f, 0.15f}, {0.3f, 0.2f, 0.25f}, {0.4f, 0.4f, 0.1f}, {0.5f, 0.3f, 0.5f}};
  std::mt19937 rng(42);
  std::uniform_real_distribution<float> jitter(-0.4f, 0.4f);
  const int side = static_cast<int>(std::ceil(std::sqrt(count / 4.0)));
  std::vector<Prop> props;
  props.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int cell = i / 4, level = i % 4;
    const Vec3 at{2.0f * static_cast<float>(cell % side) + jitter(rng), 0.6f + 1.5f * static_cast<float>(level),
                  2.0f * static_cast<float>(cell / side) + jitter(rng)};
    props.push_back({at, kSizes[rng() % 4]});
  }
  return props;
}

// Casts across the scenery: from a point among the shelves, nearly level.
struct Cast {
  Vec3 from;
  Vec3 direction;
};
std::vector<Cast> Casts(int count) {
  const float extent = 2.0f * static_cast<float>(std::ceil(std::sqrt(count / 4.0)));
  std::mt19937 rng(99);
  std::uniform_real_distribution<float> across(0, extent), height(0.3f, 5.0f), turn(0, 2 * engine::kPi),
      tilt(-0.1f, 0.1f);
  std::vector<Cast> casts;
  for (int i = 0; i < 64; ++i) {
    const float a = turn(rng);
    casts.push_back({{across(rng), height(rng), across(rng)}, Vec3{std::cos(a), tilt(rng), std::sin(a)}.normalized()});
  }
  return casts;
}

// The engine's version of a scene: one object per collider.
engine::GameObject& Static(engine::World& world, const std::string& name, Vec3 at, Vec3 half) {
  engine::GameObject& o = world.CreateObject(name);
  o.transform().SetPosition(at);
  o.AddComponent<engine::BoxCollider>()->SetSize(half * 2.0f);
  return o;
}

void Crate(engine::World& world, int i, bool sleeps) {
  engine::GameObject& o = world.CreateObject("Crate " + std::to_string(i));
  o.transform().SetPosition(CrateAt(i));
  auto* rb = o.AddComponent<engine::Rigidbody>();
  if (!sleeps) rb->SetSleepThreshold(0);
  o.AddComponent<engine::BoxCollider>()->SetSize(kCrateHalf * 2.0f);
}

// ---- A level of awake crates ---------------------------------------------------

double MsPerStep(std::chrono::steady_clock::duration d, benchmark::IterationCount iterations) {
  return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(iterations * LevelSteps());
}

void BM_PhysicsCratesEngine(benchmark::State& state) {
  std::chrono::steady_clock::duration stepping{};
  for (auto _ : state) {
    state.PauseTiming();
    auto running = std::make_unique<engine::ScopedEngine>(BenchConfig());
    engine::Engine* eng = &running->get();
    Static(eng->world(), "Floor", kFloorAt, kFloorHalf);
    for (int i = 0; i < kCrates; ++i) Crate(eng->world(), i, false);
    eng->Step(kStep);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < LevelSteps(); ++i) eng->Step(kStep);
    stepping += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    state.counters["awake"] = eng->physics().counts().awakeBodies;
    running.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = MsPerStep(stepping, state.iterations());
}
BENCHMARK(BM_PhysicsCratesEngine)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

void BM_PhysicsCratesRaw(benchmark::State& state) {
  std::chrono::steady_clock::duration stepping{};
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::ReferenceWorld>();
    world->AddStaticBox(kFloorAt, kFloorHalf);
    for (int i = 0; i < kCrates; ++i) world->AddDynamicBox(CrateAt(i), kCrateHalf, 1, false);
    world->Step(kStep);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < LevelSteps(); ++i) world->Step(kStep);
    stepping += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    state.counters["awake"] = world->awakeBodies();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = MsPerStep(stepping, state.iterations());
}
BENCHMARK(BM_PhysicsCratesRaw)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(5));

// ---- Sphere casts through scenery ----------------------------------------------

void BM_PhysicsSphereCastEngine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& eng = *running;
  for (const Prop& p : Scenery(count)) Static(eng.world(), "Prop", p.at, p.half);
  for (int i = 0; i < 3; ++i) eng.Step(kStep);
  const std::vector<Cast> casts = Casts(count);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Cast& c = casts[i++ % casts.size()];
    auto found = engine::Physics::SphereCastAll(engine::Ray(c.from, c.direction), kCastRadius, kCastLength,
                                                engine::kAllLayers);
    hits += found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hits_per_cast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSphereCastEngine)->Apply(CastSizes)->Unit(benchmark::kMicrosecond);

void SphereCastRaw(benchmark::State& state, bool rebuilt) {
  const int count = static_cast<int>(state.range(0));
  engine::ReferenceWorld world;
  for (const Prop& p : Scenery(count)) world.AddStaticBox(p.at, p.half);
  for (int i = 0; i < 3; ++i) world.Step(kStep);
  if (rebuilt) world.RebuildBroadphase();
  const std::vector<Cast> casts = Casts(count);
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Cast& c = casts[i++ % casts.size()];
    hits += world.SphereCastAll(c.from, c.from + c.direction * kCastLength, kCastRadius);
  }
  state.counters["hits_per_cast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Bullet as it comes: the broadphase tree as its insertions and updates left it.
void BM_PhysicsSphereCastRaw(benchmark::State& state) { SphereCastRaw(state, false); }
BENCHMARK(BM_PhysicsSphereCastRaw)->Apply(CastSizes)->Unit(benchmark::kMicrosecond);

// With the tree rebuilt as the engine rebuilds its own: what is left is the
// cost of the engine's layer over the same sweep.
void BM_PhysicsSphereCastRawRebuilt(benchmark::State& state) { SphereCastRaw(state, true); }
BENCHMARK(BM_PhysicsSphereCastRawRebuilt)->Apply(CastSizes)->Unit(benchmark::kMicrosecond);

// ---- An idle hidden-object level -------------------------------------------------

constexpr int kIdleCrates = 5;
// Four seconds: the crates fall asleep.
int SettleSteps() { return bench::Steps(200, 10); }

void BM_PhysicsIdleStepEngine(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& eng = *running;
  Static(eng.world(), "Floor", kFloorAt, kFloorHalf);
  for (const Prop& p : Scenery(count)) Static(eng.world(), "Prop", p.at, p.half);
  for (int i = 0; i < kIdleCrates; ++i) Crate(eng.world(), i, true);
  for (int i = 0; i < SettleSteps(); ++i) eng.Step(kStep);
  engine::PhysicsWorld& physics = eng.physics();
  for (auto _ : state) {
    physics.PhysicsStep(kStep);
    physics.DeliverContacts();
  }
  state.counters["awake"] = physics.counts().awakeBodies;
}
BENCHMARK(BM_PhysicsIdleStepEngine)->Apply(IdleSizes)->Unit(benchmark::kMicrosecond);

void IdleRaw(benchmark::State& state, bool quietStatics) {
  const int count = static_cast<int>(state.range(0));
  engine::ReferenceWorld world({quietStatics});
  world.AddStaticBox(kFloorAt, kFloorHalf);
  for (const Prop& p : Scenery(count)) world.AddStaticBox(p.at, p.half);
  for (int i = 0; i < kIdleCrates; ++i) world.AddDynamicBox(CrateAt(i), kCrateHalf, 1, true);
  for (int i = 0; i < SettleSteps(); ++i) world.Step(kStep);
  for (auto _ : state) world.Step(kStep);
  state.counters["awake"] = world.awakeBodies();
}

// Bullet as it comes: every object's box refreshed every step.
void BM_PhysicsIdleStepRaw(benchmark::State& state) { IdleRaw(state, false); }
BENCHMARK(BM_PhysicsIdleStepRaw)->Apply(IdleSizes)->Unit(benchmark::kMicrosecond);

// Bullet kept the engine's way: scenery asleep, only awake boxes refreshed.
void BM_PhysicsIdleStepRawQuiet(benchmark::State& state) { IdleRaw(state, true); }
BENCHMARK(BM_PhysicsIdleStepRawQuiet)->Apply(IdleSizes)->Unit(benchmark::kMicrosecond);

}  // namespace
