// Match levels: how the drag feels and what the box of props costs.
//   DragFeel:   the shipped tray; a finger grabs an object, holds it up
//               until it hangs still, flicks it across the screen as fast as
//               a finger goes (1,000 px in 0.2 s), then stops. Counters: the
//               grabbed spot's largest distance behind the attachment point
//               during the flick (trail_m) and the time from the finger
//               stopping until the spot rests within 5 cm of where the
//               spring holds it (settle_s), at frame times of 1/30, 1/60
//               and 1/120 s.
//   RandomDrags: 1,000 seeded random grabs, flicks and drops in the shipped
//               tray; escaped counts objects that end outside the box or
//               below its floor (must be 0).
//   MatchBox:   40 awake convex-hull props (20 pairs of the tray's kinds)
//               tumbling in a walled tray at 60 steps a second, through the
//               engine and on plain Bullet with the same hulls.
//   AsleepBox:  the same 40 settled and asleep: the cost of one step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/smoke.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/physics/reference_world.h"
#include "engine/render/mesh.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/core/game_handler.h"
#include "game/game_types.h"
#include "game/match/camera_plane.h"
#include "game/match/drag_rigidbody.h"
#include "game/shell/shell_types.h"
#include "services/services.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// ---- The shipped tray ------------------------------------------------------------

// Inside of the tray walls and its floor (content/scenes/MatchTray.json).
constexpr float kTrayHalfWidth = 1.6f, kTrayNear = -1.75f, kTrayFar = 5.0f, kTrayTop = 4.4f;

struct Tray {
  explicit Tray(float dt) : dt(dt) {
    game::RegisterGameTypes();
    game::RegisterShellTypes();
    engine::EngineConfig config;
    config.contentDir = KNK_CONTENT_DIR;
    config.seed = 7;
    config.platform.screenWidth = 1080;
    config.platform.screenHeight = 1920;
    running = std::make_unique<engine::ScopedEngine>(config);
    eng = &running->get();
    services.AttachTo(*eng);
    eng->prefs().SetInt("Tutorial", 1);
    eng->scenes().LoadBuildList();
    const auto& list = eng->scenes().buildList();
    const auto it = std::find(list.begin(), list.end(), "scenes/MatchTray.json");
    eng->scenes().LoadSceneNow(static_cast<int>(it - list.begin()));
    Run(2.5f);  // past the objective panel
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += dt) eng->Step(dt);
  }
  void Finger(engine::TouchPhase phase, Vec2 at) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Touch;
    e.phase = phase;
    e.position = at;
    eng->input().Queue(e);
    eng->Step(dt);
  }
  std::vector<game::DragRigidbody*> Loose() {
    std::vector<game::DragRigidbody*> out;
    for (auto* d : eng->world().FindObjectsOfType<game::DragRigidbody>())
      if (d->rigidbody && d->objectState == game::DragRigidbody::objectStates::Not_Placed) out.push_back(d);
    return out;
  }
  Vec2 OnScreen(Vec3 world) const {
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  // The grabbed spot of a held object and its attachment point.
  static Vec3 Spot(const game::DragRigidbody& d) {
    const auto* joint = d.jointTrans ? d.jointTrans->GetComponent<engine::ConfigurableJoint>() : nullptr;
    return joint ? d.transform().TransformPoint(joint->connectedAnchor()) : d.transform().position();
  }
  static bool InBox(Vec3 p) {
    return p.y > -0.05f && p.y < kTrayTop && std::abs(p.x) < kTrayHalfWidth + 0.05f && p.z > kTrayNear - 0.05f &&
           p.z < kTrayFar + 0.05f;
  }
  float dt;
  services::Services services;  // the game's phone services: before the engine, gone after it
  std::unique_ptr<engine::ScopedEngine> running;
  engine::Engine* eng = nullptr;
};

void BM_MatchDragFeel(benchmark::State& state) {
  const float dt = 1.0f / static_cast<float>(state.range(0));
  double trail = 0, settle = 0;
  int flicks = 0;
  for (auto _ : state) {
    Tray tray(dt);
    for (int n = 0; n < 8; ++n) {
      auto loose = tray.Loose();
      if (loose.size() <= static_cast<size_t>(n)) break;
      game::DragRigidbody* d = loose[static_cast<size_t>(n)];
      const Vec2 from = tray.OnScreen(d->transform().position());
      tray.Finger(engine::TouchPhase::Began, from);
      if (!d->jointTrans) continue;  // something else lay on top
      // Lifted first, under the finger where it was grabbed, until it hangs still.
      for (double t = 0; t < 0.8; t += dt) tray.Finger(engine::TouchPhase::Moved, from);
      auto held = [d] { return d->jointTrans && d->rigidbody && d->objectState == game::DragRigidbody::objectStates::Not_Placed; };
      if (!held()) {  // it fell into the zone's slot on the way up
        tray.Finger(engine::TouchPhase::Ended, from);
        continue;
      }
      // Then a flick across the pile, 1,000 pixels in 0.2 s (5,000 px/s),
      // kept over the tray and away from the zone.
      const Vec2 to{std::clamp(from.x < 540 ? from.x + 800 : from.x - 800, 150.0f, 930.0f),
                    std::clamp(from.y < 1300 ? from.y + 600 : from.y - 600, 800.0f, 1700.0f)};
      double worst = 0;
      const int moves = std::max(1, static_cast<int>(0.2f / dt + 0.5f));
      for (int i = 1; i <= moves; ++i) {
        tray.Finger(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / moves));
        if (held()) worst = std::max<double>(worst, (Tray::Spot(*d) - d->jointTrans->transform().position()).magnitude());
      }
      double t = 0;
      for (; t < 3 && held(); t += dt) {
        tray.Finger(engine::TouchPhase::Moved, to);
        if (!held()) break;
        const double off = (Tray::Spot(*d) - d->jointTrans->transform().position()).magnitude();
        worst = std::max(worst, off);
        const double sag = 9.81 * d->rigidbody->mass() / d->force;  // where the spring holds it against gravity
        if (off < 0.05 + sag && d->rigidbody->velocity().magnitude() < 0.1f) break;
      }
      if (!held()) {
        tray.Finger(engine::TouchPhase::Ended, to);
        continue;
      }
      tray.Finger(engine::TouchPhase::Ended, to);
      tray.Run(0.8f);
      trail = std::max(trail, worst);
      settle = std::max(settle, t);
      ++flicks;
    }
  }
  state.counters["trail_m"] = trail;
  state.counters["settle_s"] = settle;
  state.counters["flicks"] = flicks;
}
void FrameRates(benchmark::internal::Benchmark* b) { bench::Sizes(b, {30, 60, 120}); }
BENCHMARK(BM_MatchDragFeel)->Apply(FrameRates)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MatchRandomDrags(benchmark::State& state) {
  int escaped = 0, drags = 0, picked = 0, trays = 1;
  for (auto _ : state) {
    auto tray = std::make_unique<Tray>(1.0f / 60);
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> x(0, 1080), y(0, 1920), seconds(0.02f, 0.5f);
    auto count = [&] {
      tray->Run(2);
      for (auto* d : tray->eng->world().FindObjectsOfType<game::DragRigidbody>())
        if (!Tray::InBox(d->transform().position())) {
          ++escaped;
          const Vec3 p = d->transform().position();
          std::fprintf(stderr, "escaped: %s at (%.2f, %.2f, %.2f)\n", d->gameObject().name().c_str(), p.x, p.y, p.z);
        }
    };
    escaped = 0;
    for (drags = 0; drags < bench::Steps(1000, 20); ++drags) {
      auto loose = tray->Loose();
      if (loose.empty() || game::GameHandler::gameState != game::GameState::GameStart) {
        // Random drops into the zone matched pairs until the level was won: a fresh tray.
        count();
        tray.reset();  // one engine at a time
        tray = std::make_unique<Tray>(1.0f / 60);
        ++trays;
        loose = tray->Loose();
      }
      game::DragRigidbody* d = loose[rng() % loose.size()];
      const Vec2 from = tray->OnScreen(d->transform().position());
      tray->Finger(engine::TouchPhase::Began, from);
      picked += d->jointTrans ? 1 : 0;
      const Vec2 to{x(rng), y(rng)};
      const int moves = std::max(1, static_cast<int>(seconds(rng) * 60));
      for (int i = 1; i <= moves; ++i)
        tray->Finger(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / moves));
      tray->Finger(engine::TouchPhase::Ended, to);
      tray->Run(0.1f);
    }
    count();
  }
  state.counters["drags"] = drags;
  state.counters["picked"] = picked;
  state.counters["escaped"] = escaped;
  state.counters["trays"] = trays;
}
BENCHMARK(BM_MatchRandomDrags)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- A box of 20 pairs -----------------------------------------------------------

constexpr float kStep = 1.0f / 60;
constexpr int kBodies = 40;
constexpr int kBoxSteps = 300;
constexpr float kSleepThreshold = 0.2f;  // the match levels' props (a hull rocks below the default)
constexpr float kPropSize = 0.4f;  // each prop scaled to this on its longest side
constexpr const char* kKinds[] = {"Props/Mug",     "Props/Teapot",       "Props/Hamburger", "Props/Cupcake",
                                  "Props/MilkCarton", "Props/Toaster",  "Props/BirthdayCake", "Props/Saucepan",
                                  "Props/Bread",   "Props/KitchenScale"};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

struct HullProp {
  float scale = 1;
  std::vector<Vec3> points;  // scaled
};

// The imported hulls of the kinds, read once through an engine on the shipped content.
const std::vector<HullProp>& HullProps() {
  static const std::vector<HullProp> props = [] {
    engine::EngineConfig config;
    config.contentDir = KNK_CONTENT_DIR;
    engine::Engine eng(config);
    std::vector<HullProp> out;
    for (const char* kind : kKinds) {
      HullProp p;
      const auto mesh = engine::Meshes::Find(eng.resources(), kind);
      if (!mesh || mesh->hull.empty()) {
        std::fprintf(stderr, "%s: no imported hull (build the props first)\n", kind);
        std::exit(1);
      }
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (Vec3 v : mesh->hull) {
        lo = Vec3::Min(lo, v);
        hi = Vec3::Max(hi, v);
      }
      const Vec3 size = hi - lo;
      p.scale = kPropSize / std::max({size.x, size.y, size.z});
      // Centred, as the engine's hull collider centres them.
      const Vec3 centre = (lo + hi) * 0.5f;
      for (Vec3 v : mesh->hull) p.points.push_back((v - centre) * p.scale);
      out.push_back(std::move(p));
    }
    return out;
  }();
  return props;
}

struct Wall {
  Vec3 at, half;
};
const Wall kWalls[] = {{{0, -0.25f, 1.6f}, {1.8f, 0.25f, 3.6f}},
                       {{-1.85f, 2, 1.6f}, {0.25f, 2, 3.6f}},
                       {{1.85f, 2, 1.6f}, {0.25f, 2, 3.6f}},
                       {{0, 2, -2.0f}, {1.8f, 2, 0.25f}},
                       {{0, 2, 5.25f}, {1.8f, 2, 0.25f}}};

Vec3 PropAt(int i) {
  return {-1.2f + 0.6f * static_cast<float>(i % 5), 0.4f + 0.5f * static_cast<float>(i / 20),
          -1.0f + 0.75f * static_cast<float>((i / 5) % 4) + 0.1f * static_cast<float>(i % 3)};
}

engine::EngineConfig BoxConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 7;
  config.fixedDeltaTime = kStep;
  return config;
}

void BuildEngineBox(engine::Engine& eng, bool sleeps) {
  for (const Wall& w : kWalls) {
    engine::GameObject& o = eng.world().CreateObject("Wall");
    o.transform().SetPosition(w.at);
    o.AddComponent<engine::BoxCollider>()->SetSize(w.half * 2.0f);
  }
  for (int i = 0; i < kBodies; ++i) {
    engine::GameObject& o = eng.world().CreateObject("Prop " + std::to_string(i / 2));
    o.transform().SetPosition(PropAt(i));
    const int kind = (i / 2) % kKindCount;
    const float scale = HullProps()[static_cast<size_t>(kind)].scale;
    o.transform().SetLocalScale({scale, scale, scale});
    o.SetActive(false);  // the hull joins the physics with its mesh named
    auto* rb = o.AddComponent<engine::Rigidbody>();
    if (!sleeps) rb->SetSleepThreshold(0);
    else rb->SetSleepThreshold(kSleepThreshold);
    o.AddComponent<engine::ConvexHullCollider>()->mesh = kKinds[kind];
    o.SetActive(true);
  }
}

void BuildRawBox(engine::ReferenceWorld& world, bool sleeps) {
  for (const Wall& w : kWalls) world.AddStaticBox(w.at, w.half);
  for (int i = 0; i < kBodies; ++i)
    world.AddDynamicHull(PropAt(i), HullProps()[static_cast<size_t>((i / 2) % kKindCount)].points, 1, sleeps);
}

double MsPerStep(std::chrono::steady_clock::duration d, benchmark::IterationCount iterations) {
  return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(iterations * kBoxSteps);
}

void BM_MatchBoxEngine(benchmark::State& state) {
  HullProps();  // read before the measured engine exists
  std::chrono::steady_clock::duration stepping{};
  for (auto _ : state) {
    state.PauseTiming();
    auto running = std::make_unique<engine::ScopedEngine>(BoxConfig());
    engine::Engine* eng = &running->get();
    BuildEngineBox(*eng, false);
    eng->Step(kStep);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBoxSteps; ++i) eng->Step(kStep);
    stepping += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    running.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = MsPerStep(stepping, state.iterations());
}
BENCHMARK(BM_MatchBoxEngine)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(20));

void BM_MatchBoxRaw(benchmark::State& state) {
  std::chrono::steady_clock::duration stepping{};
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::ReferenceWorld>();
    BuildRawBox(*world, false);
    world->Step(kStep);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBoxSteps; ++i) world->Step(kStep);
    stepping += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["ms_per_step"] = MsPerStep(stepping, state.iterations());
}
BENCHMARK(BM_MatchBoxRaw)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(20));

void BM_MatchAsleepBoxEngine(benchmark::State& state) {
  HullProps();
  engine::ScopedEngine running(BoxConfig());
  engine::Engine& eng = *running;
  BuildEngineBox(eng, true);
  for (int i = 0; i < 600; ++i) eng.Step(kStep);  // ten seconds: everything settles and sleeps
  engine::PhysicsWorld& physics = eng.physics();
  for (auto _ : state) {
    physics.PhysicsStep(kStep);
    physics.DeliverContacts();
  }
  state.counters["awake"] = physics.counts().awakeBodies;
}
BENCHMARK(BM_MatchAsleepBoxEngine)->Unit(benchmark::kMicrosecond);

void BM_MatchAsleepBoxRaw(benchmark::State& state) {
  engine::ReferenceWorld world({true});
  BuildRawBox(world, true);
  for (int i = 0; i < 600; ++i) world.Step(kStep);
  for (auto _ : state) world.Step(kStep);
  state.counters["awake"] = world.awakeBodies();
}
BENCHMARK(BM_MatchAsleepBoxRaw)->Unit(benchmark::kMicrosecond);

}  // namespace
