/*
 * Opens an SDL window with a GL context, starting SDL video on the first call and reusing it
 * afterwards. Open works in a fixed order: video, context attributes, window, context, then swap
 * interval, and a failure at any step returns null with the reason.
 */
#include "render_gl/gl_surface.h"

#include <epoxy/gl.h>

#include <cstdlib>

namespace gl {
namespace {

// Set only after both start steps succeed, so a failed start can be tried again.
bool g_videoStarted = false;

// SDL video starts with the first surface and stays up, with the GL library
// loaded, until the process ends: GL drivers keep state for the process, and
// unloading them between windows gains nothing.
bool StartVideo(bool offscreen, std::string& error) {
  // The first surface picks the driver for the process; `offscreen` has no effect on it in later
  // calls.
  if (g_videoStarted) return true;
  // SDL reads this hint while video starts, so it must be set before that.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // Only video and events: sound opens its own output.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL video cannot start: ") + SDL_GetError();
    return false;
  }
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    error = std::string("no OpenGL library: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  g_videoStarted = true;
  return true;
}

}  // namespace

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::unique_ptr<Surface> Surface::Open(const SurfaceOptions& options, std::string& error) {
  if (!StartVideo(options.offscreen, error)) return nullptr;
  // Owned from here on, so an early return destroys whatever was already made.
  std::unique_ptr<Surface> surface(new Surface());

  // SDL uses these when it creates the window and context, so they come before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  surface->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags);
  if (!surface->window_) {
    error = std::string("the window cannot be opened: ") + SDL_GetError();
    return nullptr;
  }
  surface->context_ = SDL_GL_CreateContext(surface->window_);
  if (!surface->context_) {
    error = std::string("no OpenGL 3.3 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(surface->window_, surface->context_);
  // The interval applies to the current context, hence after MakeCurrent. Offscreen surfaces do
  // not wait for vsync, even when asked.
  SDL_GL_SetSwapInterval(options.vsync && !options.offscreen ? 1 : 0);
  return surface;
}

// The context goes before its window; either may be null after a failed Open.
Surface::~Surface() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
}

void Surface::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void Surface::Swap() { SDL_GL_SwapWindow(window_); }

std::string Surface::glVersion() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return v ? v : "";
}

}  // namespace gl
