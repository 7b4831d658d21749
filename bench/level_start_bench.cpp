// The first three seconds of the first level after its load, with 10,000
// extra pieces of static scenery (box colliders on root objects, off to the
// side of the room) and without: the engine time of every frame (the
// headless Engine::Step at 1/60 s, no drawing). No frame may take more than
// 2 ms: the level's intro plays in these frames, and the scenery's set-up
// belongs behind the loading screen, in the load.
//
// Each run loads the level afresh; a frame's time is its least over the runs
// (a hitch the engine makes shows in every run, the machine's noise does
// not), and the figure is the longest frame. The load itself is "load_ms",
// and unloading the level afterwards "unload_ms".
//   build/default/bench/knk_bench --benchmark_filter=LevelStart
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/smoke.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "game/game_types.h"
#include "game/shell/shell_types.h"
#include "services/services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFrames = 180;  // three seconds
constexpr int kRuns = 5;
constexpr double kBudgetMs = 2.0;
constexpr int kFirstLevel = 2;  // build index

engine::EngineConfig Config() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 3;
  config.platform.screenWidth = 1080;
  config.platform.screenHeight = 1920;
  return config;
}

// The first level's scene file with `extra` props added, written under the
// system's temporary folder with the level's own file name.
std::filesystem::path LevelWithProps(int extra, std::string& error) {
  engine::ScopedEngine running(Config());
  engine::Engine& engine = *running;
  if (!engine.scenes().LoadBuildList()) {
    error = "no build list";
    return {};
  }
  const std::filesystem::path file =
      engine.resources().ContentFile(engine.scenes().buildList()[kFirstLevel], error);
  if (file.empty()) return {};
  std::ifstream in(file);
  nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded() || !scene["objects"].is_array()) {
    error = file.string() + " is not a scene";
    return {};
  }
  // Shelves of props in rows, a few sizes, beside the room.
  static const float kSizes[4][3] = {{0.3f, 0.3f, 0.3f}, {0.6f, 0.4f, 0.5f}, {0.8f, 0.8f, 0.2f}, {1.0f, 0.6f, 1.0f}};
  for (int i = 0; i < extra; ++i) {
    const float* size = kSizes[i % 4];
    const int cell = i / 4, shelf = i % 4;
    scene["objects"].push_back({
        {"name", "Extra Prop " + std::to_string(i)},
        {"position", {60.0f + 2.0f * static_cast<float>(cell % 50), 0.5f + 1.5f * static_cast<float>(shelf),
                      2.0f * static_cast<float>(cell / 50)}},
        {"components", {{{"type", "BoxCollider"}, {"fields", {{"size", {size[0], size[1], size[2]}}}}}}},
    });
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("knk-level-start-" + std::to_string(extra));
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / file.filename();
  std::ofstream(out) << scene.dump();
  return out;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_LevelStart(benchmark::State& state) {
  const int extra = static_cast<int>(state.range(0));
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  std::string error;
  const std::filesystem::path level = LevelWithProps(extra, error);
  if (level.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> frameMs(kFrames, 1e9);
  double loadMs = 1e9, unloadMs = 1e9;
  int statics = 0;
  for (auto _ : state) {
    for (int run = 0; run < bench::Steps(kRuns, 1); ++run) {
      // Game code reaches its engine through the facades (Screen::, Time::...).
      services::Services services;  // the game's phone services: before the engine, gone after it
      engine::ScopedEngine running(Config());
      engine::Engine& engine = *running;
      services.AttachTo(engine);
      engine.prefs().SetInt("Tutorial", 1);
      engine.prefs().SetInt("LevelCompleted", 1);
      engine.scenes().LoadBuildList();
      const auto t0 = std::chrono::steady_clock::now();
      if (!engine.scenes().LoadSceneFileNow(level)) {
        state.SkipWithError("the level does not load");
        return;
      }
      loadMs = std::min(loadMs, Ms(std::chrono::steady_clock::now() - t0));
      for (int f = 0; f < kFrames; ++f) {
        const auto start = std::chrono::steady_clock::now();
        engine.Step(kFrame);
        frameMs[f] = std::min(frameMs[f], Ms(std::chrono::steady_clock::now() - start));
      }
      statics = engine.physics().counts().staticColliders;
      const auto unloadStart = std::chrono::steady_clock::now();
      engine.world().UnloadScene();
      unloadMs = std::min(unloadMs, Ms(std::chrono::steady_clock::now() - unloadStart));
    }
  }
  const auto worst = std::max_element(frameMs.begin(), frameMs.end());
  state.counters["max_frame_ms"] = *worst;
  state.counters["worst_frame"] = static_cast<double>(worst - frameMs.begin());
  state.counters["load_ms"] = loadMs;
  state.counters["unload_ms"] = unloadMs;
  state.counters["statics"] = statics;
  std::string over;
  for (int f = 0; f < kFrames; ++f)
    if (frameMs[f] > kBudgetMs) over += " " + std::to_string(f) + " (" + std::to_string(frameMs[f]) + " ms)";
  if (!over.empty() && !bench::Smoke()) {
    const std::string why = "frames over the budget of 2 ms of engine time:" + over + "; load " +
                            std::to_string(loadMs) + " ms, unload " + std::to_string(unloadMs) + " ms";
    state.SkipWithError(why.c_str());
  }
}
void Extras(benchmark::internal::Benchmark* b) { bench::Sizes(b, {0, 10000}); }
BENCHMARK(BM_LevelStart)->ArgName("extra_statics")->Apply(Extras)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
