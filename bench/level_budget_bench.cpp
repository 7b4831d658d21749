// What each level of the build list costs a phone, against the first level
// as it was drawn with primitives (tests/fixtures/levels/PrimitiveLevel1.json, the
// baseline in the same run): at 1080 x 1920 on the machine's GL (Mesa's
// software renderer without a GPU), the frame time and draw calls once the
// intro is over; the triangles and the texture memory of what the level
// shows, against the budget of a mid-range phone at 60 frames a second
// (150k triangles, 64 MB of textures: a level over either fails); and the
// load time as a ratio to the JSON parse of the scene's file.
//
//   build/default/bench/knk_bench --benchmark_filter=Level
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/smoke.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"
#include "game/game_types.h"
#include "game/shell/shell_types.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"
#include "services/services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kTriangleBudget = 150000;
constexpr double kTextureBudgetMb = 64;
const char* kBaseline = "tests/fixtures/levels/PrimitiveLevel1.json";

std::filesystem::path SourceDir() { return std::filesystem::path(KNK_CONTENT_DIR).parent_path(); }

engine::EngineConfig Config() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.platform.screenWidth = 1080;
  config.platform.screenHeight = 1920;
  return config;
}

// A level: a build index of the build list, or the baseline's file.
struct LevelRef {
  int buildIndex = -1;
  std::filesystem::path file;  // when not in the build
};

bool Load(engine::Engine& engine, const LevelRef& level) {
  engine.prefs().SetInt("Tutorial", 1);
  engine.prefs().SetInt("LevelCompleted", 1);
  if (level.buildIndex >= 0) return engine.scenes().LoadBuildList() && engine.scenes().LoadSceneNow(level.buildIndex);
  return engine.scenes().LoadSceneFileNow(level.file);
}

// The triangles of every mesh the level draws now (the chosen variant's).
double SceneTriangles(engine::World& world) {
  double triangles = 0;
  for (engine::MeshRenderer* r : world.FindObjectsOfType<engine::MeshRenderer>())
    if (r->enabled())
      if (const engine::Mesh* mesh = r->sharedMesh()) triangles += mesh->triangleCount();
  return triangles;
}

void BM_LevelFrame(benchmark::State& state, LevelRef level) {
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  services::Services services;  // the game's phone services: before the engine, gone after it
  engine::ScopedEngine running(Config());
  engine::Engine& engine = *running;
  services.AttachTo(engine);
  if (!Load(engine, level)) {
    state.SkipWithError("the level cannot be loaded");
    return;
  }
  gl::SurfaceOptions so;
  so.width = 1080;
  so.height = 1920;
  so.offscreen = true;
  so.hidden = true;
  so.resizable = false;
  std::string error;
  std::unique_ptr<gl::Surface> surface = gl::Surface::Open(so, error);
  std::unique_ptr<gl::Renderer> renderer = surface ? gl::Renderer::Create(engine, error) : nullptr;
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer->SetDrawing(false);
  for (int i = 0; i < bench::Steps(600, 10); ++i) engine.Step(kFrame);  // past the objective and the intro spin
  renderer->Render();
  renderer->Finish();
  for (auto _ : state) {
    renderer->Render();
    renderer->Finish();
  }
  const double triangles = SceneTriangles(engine.world());
  const double textureMb = static_cast<double>(renderer->textureBytes()) / (1024.0 * 1024.0);
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["drawn_triangles"] = renderer->stats().triangles;
  state.counters["triangles"] = triangles;
  state.counters["texture_MB"] = textureMb;
  if (triangles > kTriangleBudget || textureMb > kTextureBudgetMb) {
    const std::string why = "over the budget of 150k triangles and 64 MB of textures: " +
                            std::to_string(static_cast<int>(triangles)) + " triangles, " +
                            std::to_string(textureMb) + " MB";
    state.SkipWithError(why.c_str());
  }
}

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Loading the level's scene (parse, build, references, Awake), as a ratio to
// parsing its file alone; both timed in the same run.
void BM_LevelLoad(benchmark::State& state, LevelRef level) {
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  services::Services services;  // the game's phone services: before the engine, gone after it
  engine::ScopedEngine running(Config());
  engine::Engine& engine = *running;
  services.AttachTo(engine);
  std::filesystem::path file = level.file;
  if (level.buildIndex >= 0) {
    engine.scenes().LoadBuildList();
    std::string error;
    file = engine.resources().ContentFile(engine.scenes().buildList()[level.buildIndex], error);
  }
  const std::string text = ReadText(file);
  if (text.empty()) {
    state.SkipWithError("the scene file cannot be read");
    return;
  }
  engine.prefs().SetInt("Tutorial", 1);
  engine::SceneLoader loader(engine.world(), &engine.resources());
  double loadSeconds = 0, parseSeconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine::SceneDocument doc;
    std::string error;
    const bool parsed = doc.ParseText(text, file.string(), error);
    auto t1 = std::chrono::steady_clock::now();
    engine::BuildResult built = loader.Build(doc, engine::ObjectHome::Scene);
    auto t2 = std::chrono::steady_clock::now();
    state.PauseTiming();
    if (!parsed || built.errors != 0) {
      state.SkipWithError("the scene does not load cleanly");
      return;
    }
    parseSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t0).count();
    ++runs;
    engine.world().UnloadScene();
    engine.Step(kFrame);
    state.ResumeTiming();
  }
  state.counters["parse_ms"] = parseSeconds * 1000.0 / static_cast<double>(runs);
  state.counters["load_to_parse"] = loadSeconds / parseSeconds;
}

// One frame and one load benchmark per level of the build list (from build
// index 2), and the primitive first level first.
const bool kRegistered = [] {
  LevelRef baseline{-1, SourceDir() / kBaseline};
  benchmark::RegisterBenchmark("LevelFrame/PrimitiveLevel1", BM_LevelFrame, baseline)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(bench::Iterations(20));
  benchmark::RegisterBenchmark("LevelLoad/PrimitiveLevel1", BM_LevelLoad, baseline)->Unit(benchmark::kMillisecond);
  engine::EngineConfig config = Config();
  engine::ScopedEngine running(std::move(config));
  engine::Engine& engine = *running;
  if (!engine.scenes().LoadBuildList()) return false;
  const auto& list = engine.scenes().buildList();
  for (int i = 2; i < static_cast<int>(list.size()); ++i) {
    const std::string name = std::filesystem::path(list[i]).stem().string();
    // The quick pass draws one level (each opens a surface of its own); it loads them all.
    if (!bench::Smoke() || i == 2)
      benchmark::RegisterBenchmark(("LevelFrame/" + name).c_str(), BM_LevelFrame, LevelRef{i, {}})
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(bench::Iterations(20));
    benchmark::RegisterBenchmark(("LevelLoad/" + name).c_str(), BM_LevelLoad, LevelRef{i, {}})
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
