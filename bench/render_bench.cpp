// Drawing the first level after its intro at 1080 x 1920 with the OpenGL
// renderer on whatever GL the machine has (Mesa's software renderer on a
// machine without a GPU), offscreen: grouped, instanced draws against one
// draw call per object. Reports the draw calls and objects of a frame.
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

void BM_DrawFirstLevel(benchmark::State& state) {
  const bool batching = state.range(0) != 0;
  game::RegisterGameTypes();
  game::RegisterShellTypes();
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.platform.screenWidth = 1080;
  config.platform.screenHeight = 1920;
  config.platform.safeAreaWidth = 1080;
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
  renderer->Render();
  renderer->Finish();

  for (auto _ : state) {
    renderer->Render();
    renderer->Finish();
  }
  state.counters["draw_calls"] = renderer->stats().drawCalls;
  state.counters["objects"] = renderer->stats().objects;
  state.counters["ui_elements"] = renderer->stats().uiElements;
  state.SetLabel(batching ? "grouped" : "one draw per object");
}
BENCHMARK(BM_DrawFirstLevel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
