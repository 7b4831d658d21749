// The game in a window: a resizable portrait window with one GL context,
// SDL's events as the engine's input, a frame per screen refresh.
//
// The engine's screen is the window's drawable size in pixels and follows
// resizes. Closing the window, or the window being hidden or losing focus,
// reaches the game as the application pausing (and resuming when it comes
// back). F12 saves a screenshot to the data folder, F3 shows the debug
// overlay; Escape is one of the game's keys (game/core/game_keys.h).
#pragma once

#include <optional>

#include "app/headless_runner.h"
#include "app/window/capture.h"

namespace app {

struct WindowOptions {
  int width = 540, height = 960;  // window size in screen coordinates
  // A fixed frame time instead of the real one (screenshots use it always).
  std::optional<double> fixedDt;
  CaptureOptions capture;
};

// Exit status: 0 after the window is closed, 1 when it cannot be opened or
// the game cannot start.
int RunWindow(const HeadlessOptions& game, const WindowOptions& window);

}  // namespace app
