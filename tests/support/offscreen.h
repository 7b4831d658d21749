// Drawing in tests: an engine's frame drawn offscreen (SDL's offscreen video
// driver, no display needed) at a small size, read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/gl_surface.h"

namespace knk_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class Offscreen {
 public:
  // Sets the engine's screen to `width` x `height` and opens a context of that size.
  Offscreen(engine::Engine& engine, int width, int height);
  bool ready() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  gl::Renderer& renderer() { return *renderer_; }

  // Draws the world now and reads it back.
  void Capture();
  // A pixel of the last capture; x, y in pixels from the bottom left, as the
  // engine's screen points are.
  Rgb At(int x, int y) const;
  Rgb At(float x, float y) const { return At(static_cast<int>(x), static_cast<int>(y)); }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& rows() const { return rows_; }  // RGBA, top row first
  // How many different colours the capture has (to tell a picture from a blank).
  size_t DistinctColours() const;

 private:
  int width_, height_;
  std::string error_;
  std::unique_ptr<gl::Surface> surface_;
  std::unique_ptr<gl::Renderer> renderer_;
  std::vector<uint8_t> rows_;
};

// Within `tolerance` (0..255) on every channel.
testing::AssertionResult Near(Rgb actual, Rgb expected, int tolerance);
Rgb ToRgb(engine::Color c);

}  // namespace knk_test
