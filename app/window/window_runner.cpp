#include "app/window/window_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/exit_status.h"
#include "app/headless_runner.h"
#include "app/input_script.h"
#include "app/script_player.h"
#include "app/window/sdl_input.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "game/core/game_keys.h"
#include "game/game_types.h"
#include "render_gl/frame_budget.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"
#include "services/services.h"

namespace app {
namespace {

void FollowDrawable(gl::Surface& surface, SdlInput& input, engine::Engine* engine) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(surface.window(), &ww, &wh);
  surface.DrawableSize(dw, dh);
  input.SetSizes(ww, wh, dw, dh);
  if (engine) {
    engine->platform().screenWidth = std::max(dw, 1);
    engine->platform().screenHeight = std::max(dh, 1);
  }
}

std::filesystem::path ScreenshotFile(const std::filesystem::path& dataDir) {
  char name[64];
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(name, sizeof name, "knickknack-%Y%m%d-%H%M%S", &tm);
  std::filesystem::path dir = dataDir / "screenshots";
  for (int n = 1;; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
    std::filesystem::path file = dir / (std::string(name) + suffix);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return file;
  }
}

}  // namespace

int RunWindow(const HeadlessOptions& game, const WindowOptions& window) {
  std::optional<ScriptPlayer> player;
  if (!LoadScript(game, player)) return kExitBadUsage;
  gl::SurfaceOptions so;
  so.width = window.width;
  so.height = window.height;
  std::string error;
  std::unique_ptr<gl::Surface> surface = gl::Surface::Open(so, error);
  if (!surface) {
    std::fprintf(stderr, "knickknack: %s\n", error.c_str());
    return kExitCannotStart;
  }
  int sink = AddStdoutLogSink(true);

  std::error_code ec;
  std::filesystem::create_directories(game.dataDir, ec);
  game::RegisterGameTypes();
  SdlInput input;
  engine::EngineConfig config = EngineConfigFor(game);
  int status = 0;
  {
    // The run's phone services: made before the engine, gone after it.
    services::Services services;
    engine::ScopedEngine running(std::move(config));
    engine::Engine& engine = *running;
    services.AttachTo(engine);
    game::BindGameKeys(engine.ui());
    // Sound plays in real time: pictures taken at a fixed frame time stay
    // silent unless a driver is asked for.
    if (!window.capture.wanted() || !game.audioDriver.empty()) AttachSound(engine, game);
    FollowDrawable(*surface, input, &engine);
    std::unique_ptr<gl::Renderer> renderer = gl::Renderer::Create(engine, error);
    const bool booted = renderer && (game.sceneFile ? engine.BootFile(*game.sceneFile) : engine.Boot(game.scene));
    if (!renderer) {
      std::fprintf(stderr, "knickknack: nothing can be drawn: %s\n", error.c_str());
      status = kExitCannotStart;
    } else if (!booted) {
      std::fprintf(stderr, "knickknack: the game cannot start: its first scene could not be loaded\n");
      status = kExitCannotStart;
    } else {
      const std::optional<double> fixed = window.capture.wanted() ? std::optional<double>(game.dt) : window.fixedDt;
      renderer->SetQuality(game.quality == "low" ? gl::Quality::Low : gl::Quality::High);
      // A frame that would show the same picture is not drawn: an idle
      // screen costs next to nothing. A run at a fixed frame time (a replay,
      // pictures) draws every frame, as the headless game does.
      renderer->SetSkipUnchanged(!fixed);
      // Frames that run long shrink the 3D scene's resolution (and, on auto,
      // drop to low quality). A run at a fixed frame time (pictures, a given
      // --dt) is to look the same on every machine: it keeps it whole.
      const bool adapt = !fixed;
      gl::FrameBudget budget;
      // In real time the frames do not wait for the network.
      engine.net().SetWaitForRequests(fixed.has_value());
      CaptureSchedule schedule(window.capture);
      using Clock = std::chrono::steady_clock;
      // At most one frame per display refresh, even where the swap does not
      // wait for it (a virtual display): no frames nobody sees, no busy CPU.
      SDL_DisplayMode mode{};
      const int refresh = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
      const auto framePeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refresh));
      // While nothing changes on the screen the game steps 30 times a second
      // (sound plays on in its own thread) and draws nothing.
      const auto idlePeriod =
          std::max(framePeriod, std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 30)));
      Clock::time_point last = Clock::now();
      const Clock::time_point began = last;
      long drawnFrames = 0, skippedFrames = 0;
      double drawnMs = 0;
      double now = 0;  // unscaled game time at the start of the frame
      bool running = true, visible = true, screenshot = false;
      while (running) {
        input.BeginFrame(engine.input());
        SDL_Event event;
        // A hidden window waits for events instead of drawing.
        bool any = visible ? SDL_PollEvent(&event) != 0 : SDL_WaitEventTimeout(&event, 100) != 0;
        while (any) {
          if (event.type == SDL_WINDOWEVENT) renderer->Invalidate();  // exposed, resized, shown: draw again
          switch (input.Handle(event, engine.input())) {
            case WindowCommand::Quit: running = false; break;
            case WindowCommand::Screenshot: screenshot = true; break;
            case WindowCommand::ToggleOverlay: renderer->SetOverlay(!renderer->overlay()); break;
            case WindowCommand::Pause:
              if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST) visible = false;
              engine.SetApplicationPaused(true);
              break;
            case WindowCommand::Resume:
              visible = true;
              budget.Reset();
              engine.SetApplicationPaused(false);
              break;
            case WindowCommand::Resized: FollowDrawable(*surface, input, &engine); break;
            case WindowCommand::None: break;
          }
          any = SDL_PollEvent(&event) != 0;
        }
        if (!running) {
          // Closing is the app going away: the game hears it pause, and may save.
          engine.SetApplicationPaused(true);
          break;
        }
        if (!visible) {
          last = Clock::now();
          continue;
        }
        const Clock::time_point start = Clock::now();
        double dt = fixed ? *fixed : std::clamp(std::chrono::duration<double>(start - last).count(), 1e-4, 0.1);
        last = start;
        const bool capture = schedule.Due(now, dt);
        if (capture || screenshot) renderer->Invalidate();  // read back: the frame must be drawn
        if (player) player->BeforeFrame(engine, now);
        engine.Step(static_cast<float>(dt));
        renderer->SetFrameTime(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const bool drawn = !renderer->lastFrameUnchanged();
        if (capture && !schedule.Save(*renderer, now, dt)) running = false;
        if (screenshot) {
          screenshot = false;
          std::filesystem::path file = ScreenshotFile(game.dataDir);
          std::filesystem::create_directories(file.parent_path(), ec);
          int w = 0, h = 0;
          std::vector<uint8_t> pixels = renderer->ReadPixels(w, h);
          if (gl::SavePng(file, pixels, w, h, error)) engine::Debug::Log("Screenshot: " + file.string());
          else engine::Debug::LogError("Screenshot: " + file.string() + " cannot be written: " + error);
        }
        if (drawn) {
          surface->Swap();
          ++drawnFrames;
          drawnMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          if (adapt) {
            budget.Record(std::chrono::duration<double, std::milli>(Clock::now() - start).count(), dt);
            renderer->SetResolutionScale(budget.scale());
            if (game.quality == "auto" && budget.TakeDropToLow() && renderer->quality() == gl::Quality::High) {
              renderer->SetQuality(gl::Quality::Low);
              engine::Debug::Log("Renderer: frames ran long for a few seconds; drawing at low quality");
            }
          }
        }
        else ++skippedFrames;
        std::this_thread::sleep_until(start + (drawn ? framePeriod : idlePeriod));
        now += dt;
        // As headless: the given time, else the script's last step.
        if (game.seconds ? now >= *game.seconds - 1e-9
                         : player && player->finished() && now >= player->lastTime() - 1e-9)
          running = false;
      }
      if (window.frameReport) {
        const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
        const gl::FrameStats& st = renderer->stats();
        std::fprintf(stderr,
                     "knickknack: %ld frames drawn, %ld unchanged ones skipped in %.1f s: %.1f drawn a second, %.1f ms "
                     "each; quality %s, scene at %dx%d, %d draw calls\n",
                     drawnFrames, skippedFrames, seconds, drawnFrames / std::max(seconds, 1e-9),
                     drawnMs / std::max(drawnFrames, 1L), renderer->quality() == gl::Quality::High ? "high" : "low",
                     st.sceneWidth, st.sceneHeight, st.drawCalls);
      }
      if (schedule.failed()) status = kExitPictureFailed;
    }
    renderer.reset();
  }
  std::fflush(stdout);
  engine::RemoveLogSink(sink);
  return status;
}

}  // namespace app
