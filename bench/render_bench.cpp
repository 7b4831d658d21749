// Drawing the first level after its intro at 1080 x 1920 with the OpenGL
// renderer on whatever GL the machine has (Mesa's software renderer on a
// machine without a GPU), offscreen: grouped, instanced draws against one
// draw call per object; and the looks: high quality as the game draws it
// (shadows, and multisampling where it pays: the edge filter on a software
// rasterizer), high with each way of smoothing edges, low, low with the
// scene at 70 % resolution, against the reference (the flat look the game
// had before shadows and colour correction, drawn the old way). Reports the
// draw calls and objects of a frame, and at high the shadow pass's time.
// "CPU" is the time of every thread of the process, the GL driver's
// included: on a loaded machine it is steadier than the wall time. Run it
// under `taskset -c 2,3` for a two-core phone; figures in bench/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/smoke.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "game/game_types.h"
#include "game/shell/shell_types.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"
#include "services/services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum Look { kReference, kHigh, kLow, kLowScaled, kHighFiltered, kHighMultisampled };

void BM_DrawFirstLevel(benchmark::State& state) {
  const bool batching = state.range(0) != 0;
  const auto look = static_cast<Look>(state.range(1));
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.platform.screenWidth = 1080;
  config.platform.screenHeight = 1920;
  services::Services services;  // the game's phone services: before the engine, gone after it
  engine::ScopedEngine running(std::move(config));
  engine::Engine& engine = *running;
  services.AttachTo(engine);
  engine.prefs().SetInt("Tutorial", 1);
  engine.scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
  if (!engine.scenes().LoadSceneNow(2)) {
    state.SkipWithError("the first level cannot be loaded");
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
  for (int i = 0; i < bench::Steps(600, 10); ++i) engine.Step(kFrame);  // past the intro: the camera at rest
  renderer->SetBatching(batching);
  renderer->SetReferenceLook(look == kReference);
  const bool high = look == kHigh || look == kHighFiltered || look == kHighMultisampled;
  renderer->SetQuality(high ? gl::Quality::High : gl::Quality::Low);
  // kHigh as the game draws it: multisampled only where that pays.
  if (look == kHighFiltered) renderer->SetMultisampling(false);
  if (look == kHighMultisampled) renderer->SetMultisampling(true);
  renderer->SetResolutionScale(look == kLowScaled ? 0.7f : 1.0f);
  renderer->Render();
  renderer->Finish();

  double shadowMs = 0;
  int shadowRedraws = 0, frames = 0;
  for (auto _ : state) {
    renderer->Render();
    renderer->Finish();
    shadowRedraws += renderer->stats().shadowDrawCalls > 0 ? 1 : 0;
    ++frames;
  }
  const int drawCalls = renderer->stats().drawCalls;
  if (look == kHigh) {
    state.counters["software_rasterizer"] = renderer->softwareRasterizer() ? 1 : 0;
    // The shadow pass timed on its own, drawn anew each time (the game
    // redraws it only when what casts shadows moves).
    renderer->SetTimingPasses(true);
    for (int i = 0; i < 10; ++i) {
      renderer->Render();
      shadowMs += renderer->stats().shadowMs / 10;
    }
    state.counters["shadow_ms"] = shadowMs;
    // The share of frames that drew the map anew: only those where what casts shadows moved.
    state.counters["shadow_redraws"] = static_cast<double>(shadowRedraws) / std::max(frames, 1);
    state.counters["shadow_draw_calls"] = renderer->stats().shadowDrawCalls;
    state.counters["samples"] = renderer->stats().samples;
  }
  state.counters["draw_calls"] = drawCalls;  // of a frame as the game draws it, not the timed shadow passes
  state.counters["objects"] = renderer->stats().objects;
  state.counters["triangles"] = renderer->stats().triangles;
  state.counters["ui_elements"] = renderer->stats().uiElements;
  static constexpr const char* kLooks[] = {"reference (old look)", "high", "low", "low, scene at 70 %",
                                           "high, edge filter instead of multisampling", "high, multisampled"};
  state.SetLabel(std::string(kLooks[look]) + (batching ? ", grouped" : ", one draw per object"));
}
void Looks(benchmark::internal::Benchmark* b) {
  if (bench::Smoke()) {
    b->Args({1, kHigh});  // the quick pass draws the game's own look alone
    return;
  }
  b->Args({1, kReference})
      ->Args({1, kHigh})
      ->Args({1, kLow})
      ->Args({1, kLowScaled})
      ->Args({1, kHighFiltered})
      ->Args({1, kHighMultisampled})
      ->Args({0, kReference});
}
BENCHMARK(BM_DrawFirstLevel)->Apply(Looks)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
