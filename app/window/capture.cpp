/*
 * Writes PNG pictures of a headless run, either one at a chosen time or a series at even
 * intervals. The hooks open a hidden surface and switch drawing on only for frames whose picture
 * is due; after the step the schedule reads the pixels back and saves them. A failed save is
 * remembered and becomes the exit status if the run itself went well.
 */
#include "app/window/capture.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "app/exit_status.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"

namespace app {

// Judges a frame by the time at its end. With `every` = 6, one picture taken and dt = 0.02, the
// frame starting at 5.98 is due. At most one picture comes from a frame.
bool CaptureSchedule::Due(double now, double dt) const {
  const double end = now + dt - 1e-9;
  if (options_.screenshot) return taken_ == 0 && end >= options_.at;
  if (options_.framesDir) return end >= options_.every * taken_;
  return false;
}

bool CaptureSchedule::Save(gl::Renderer& renderer, double now, double dt) {
  std::filesystem::path file;
  if (options_.screenshot) {
    file = *options_.screenshot;
  } else {
    char name[64];
    // The fourth picture, at 18 seconds, is named "frame-0003-0018.00s.png".
    std::snprintf(name, sizeof name, "frame-%04d-%07.2fs.png", taken_, now + dt);
    file = *options_.framesDir / name;
  }
  ++taken_;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  int w = 0, h = 0;
  const std::vector<uint8_t> pixels = renderer.ReadPixels(w, h);
  std::string error;
  if (!gl::SavePng(file, pixels, w, h, error)) {
    std::fprintf(stderr, "knickknack: %s cannot be written: %s\n", file.string().c_str(), error.c_str());
    failed_ = true;
    return false;
  }
  engine::Debug::Log("Screenshot: " + std::filesystem::absolute(file, ec).string());
  // False after the single screenshot, as nothing is left to take; a series goes on.
  return !options_.screenshot;
}

namespace {

class CaptureHooks : public FrameHooks {
 public:
  CaptureHooks(const HeadlessOptions& game, const CaptureOptions& capture) : game_(game), schedule_(capture) {}

  bool Started(engine::Engine& engine) override {
    gl::SurfaceOptions so;
    so.width = game_.screenWidth;
    so.height = game_.screenHeight;
    so.offscreen = true;
    so.hidden = true;
    so.resizable = false;
    std::string error;
    surface_ = gl::Surface::Open(so, error);
    if (surface_) renderer_ = gl::Renderer::Create(engine, error);
    // Covers both failures, since without a surface no renderer is created.
    if (!renderer_) {
      std::fprintf(stderr, "knickknack: nothing can be drawn: %s\n", error.c_str());
      return false;
    }
    renderer_->SetDrawing(false);
    return true;
  }
  void BeforeStep(engine::Engine&, double now) override { renderer_->SetDrawing(schedule_.Due(now, game_.dt)); }
  bool AfterStep(engine::Engine&, double now) override {
    if (!renderer_->drewLastFrame()) return true;
    return schedule_.Save(*renderer_, now, game_.dt);
  }
  void Finished(engine::Engine&) override {
    // The renderer goes first, because its GL objects need the surface's context.
    renderer_.reset();
    surface_.reset();
  }
  bool failed() const { return schedule_.failed(); }

 private:
  const HeadlessOptions& game_;
  CaptureSchedule schedule_;
  std::unique_ptr<gl::Surface> surface_;
  std::unique_ptr<gl::Renderer> renderer_;
};

}  // namespace

int RunCapture(HeadlessOptions game, const CaptureOptions& capture) {
  // `hooks` keeps a reference to `game`, and `game` points back to it. Both are locals here and
  // outlive the run.
  CaptureHooks hooks(game, capture);
  game.hooks = &hooks;
  // Without --seconds the run lasts just long enough to reach the picture.
  if (capture.screenshot && !game.seconds) game.seconds = capture.at;
  const int status = RunHeadless(game);
  return status == 0 && hooks.failed() ? kExitPictureFailed : status;
}

}  // namespace app
