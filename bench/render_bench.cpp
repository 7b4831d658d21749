// Drawing the first level after its intro at 1080 x 1920 with the OpenGL
// renderer on whatever GL the machine has (Mesa's software renderer on a
// machine without a GPU), offscreen: grouped, instanced draws against one
// draw call per object; and the looks: high quality (shadows, multisampling),
// low, low with the scene at 70 % resolution, against the reference (the
// flat look the game had before shadows and colour correction, drawn the
// old way). Reports the draw calls and objects of a frame, and at high the
// shadow pass's time. Run it under `taskset -c 2,3` for a two-core phone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/runtime/engine.h"
#include "game/game_types.h"
#include "game/shell/shell_types.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum Look { kReference, kHigh, kLow, kLowScaled, kHighFiltered };

void BM_DrawFirstLevel(benchmark::State& state) {
  const bool batching = state.range(0) != 0;
  const auto look = static_cast<Look>(state.range(1));
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.platform.screenWidth = 1080;
  config.platform.screenHeight = 1920;
  engine::Engine engine(std::move(config));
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
  for (int i = 0; i < 600; ++i) engine.Step(kFrame);  // past the intro: the camera at rest
  renderer->SetBatching(batching);
  renderer->SetReferenceLook(look == kReference);
  renderer->SetQuality(look == kHigh || look == kHighFiltered ? gl::Quality::High : gl::Quality::Low);
  renderer->SetMultisampling(look != kHighFiltered);
  renderer->SetResolutionScale(look == kLowScaled ? 0.7f : 1.0f);
  renderer->Render();
  renderer->Finish();

  double shadowMs = 0;
  for (auto _ : state) {
    renderer->Render();
    renderer->Finish();
  }
  if (look == kHigh) {
    // The shadow pass timed on its own, drawn anew each time (the game
    // redraws it only when what casts shadows moves).
    renderer->SetTimingShadowPass(true);
    for (int i = 0; i < 10; ++i) {
      renderer->Render();
      shadowMs += renderer->stats().shadowMs / 10;
    }
    state.counters["shadow_ms"] = shadowMs;
    state.counters["shadow_draw_calls"] = renderer->stats().shadowDrawCalls;
    state.counters["samples"] = renderer->stats().samples;
  }
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["objects"] = renderer->stats().objects;
  state.counters["ui_elements"] = renderer->stats().uiElements;
  static constexpr const char* kLooks[] = {"reference (old look)", "high", "low", "low, scene at 70 %",
                                           "high, edge filter instead of multisampling"};
  state.SetLabel(std::string(kLooks[look]) + (batching ? ", grouped" : ", one draw per object"));
}
BENCHMARK(BM_DrawFirstLevel)
    ->Args({1, kReference})
    ->Args({1, kHigh})
    ->Args({1, kLow})
    ->Args({1, kLowScaled})
    ->Args({1, kHighFiltered})
    ->Args({0, kReference})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
