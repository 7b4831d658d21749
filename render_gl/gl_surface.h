// A window with one OpenGL context, through SDL2: 3.3 core on desktop GL
// (the shaders also build as GLES 3.0). Headless, SDL's offscreen video
// driver gives a context without any display.
//
// SDL video and events are started with the first surface and kept (with the
// GL library) until the process ends; audio is not the surface's business.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>

namespace gl {

struct SurfaceOptions {
  std::string title = "Knickknack";
  int width = 540, height = 960;  // window size in screen coordinates
  bool offscreen = false;         // SDL's offscreen driver: no display needed
  bool resizable = true;
  bool hidden = false;
  bool vsync = true;
};

class Surface {
 public:
  // Null, with the reason in `error`, when SDL or the context cannot start.
  static std::unique_ptr<Surface> Open(const SurfaceOptions& options, std::string& error);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  SDL_Window* window() const { return window_; }
  // The drawable size in pixels (larger than the window size on high-DPI screens).
  void DrawableSize(int& width, int& height) const;
  void Swap();
  // "4.5 (Core Profile) Mesa 22.3.6" and the like.
  std::string glVersion() const;

 private:
  Surface() = default;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

// Whether an X or Wayland display is there to open a window on.
bool DisplayAvailable();

}  // namespace gl
