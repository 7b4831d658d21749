// Pictures of the game: a frame at a game time, or one every few seconds,
// drawn by the OpenGL renderer and written as PNG files. Shared by the
// headless run (SDL's offscreen driver, no display needed) and the window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/headless_runner.h"

namespace gl {
class Renderer;
}

namespace app {

struct CaptureOptions {
  std::optional<std::filesystem::path> screenshot;  // one picture at `at`, then the run ends
  double at = 0;
  std::optional<std::filesystem::path> framesDir;  // a picture every `every` seconds
  double every = 5;
  bool wanted() const { return screenshot || framesDir; }
};

// Which frames to draw and where their pictures go.
class CaptureSchedule {
 public:
  explicit CaptureSchedule(CaptureOptions options) : options_(std::move(options)) {}
  // Whether the frame from `now` to `now + dt` (unscaled) shows a picture.
  bool Due(double now, double dt) const;
  // Saves the frame just drawn; logs where it went. False after the single
  // screenshot (the run is done) or when it cannot be written.
  bool Save(gl::Renderer& renderer, double now, double dt);
  bool failed() const { return failed_; }

 private:
  CaptureOptions options_;
  int taken_ = 0;
  bool failed_ = false;
};

// The headless run with pictures: draws offscreen at the run's screen size.
// Exit status as RunHeadless, or 1 when no GL context can be had or a
// picture cannot be written.
int RunCapture(HeadlessOptions game, const CaptureOptions& capture);

}  // namespace app
