/*
 * Opens a hidden GL surface and a renderer for an engine, and turns its frames into colours that
 * tests can compare. Capture fills rows_, which At and DistinctColours read, so At needs a capture
 * first. Capture uses the renderer unchecked and needs ready() to be true.
 */
#include "tests/support/offscreen.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

namespace knk_test {

Offscreen::Offscreen(engine::Engine& engine, int width, int height) : width_(width), height_(height) {
  engine.platform().screenWidth = width;
  engine.platform().screenHeight = height;
  gl::SurfaceOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  options.hidden = true;
  options.resizable = false;
  surface_ = gl::Surface::Open(options, error_);
  // Skipped when the surface failed, so error_ keeps the text of the step that went wrong.
  if (surface_) renderer_ = gl::Renderer::Create(engine, error_);
  if (renderer_) renderer_->SetDrawing(false);  // frames are drawn when captured
}

void Offscreen::Capture() {
  renderer_->Render();
  int w = 0, h = 0;
  rows_ = renderer_->ReadPixels(w, h);
  if (const char* dir = std::getenv("KNK_TEST_PICTURES")) {
    // For a person looking into a failure: every capture as a PNG.
    static int n = 0;
    std::string error;
    gl::SavePng(std::string(dir) + "/capture-" + std::to_string(n++) + ".png", rows_, w, h, error);
  }
}

Rgb Offscreen::At(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Rows start at the top while y counts from the bottom, with four bytes a pixel. In a 4 x 3
  // capture, (1, 0) lies in row 2: (2 * 4 + 1) * 4 = 36.
  const size_t i = (static_cast<size_t>(height_ - 1 - y) * width_ + x) * 4;
  return {rows_[i], rows_[i + 1], rows_[i + 2]};
}

size_t Offscreen::DistinctColours() const {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < rows_.size(); i += 4)
    seen.insert(rows_[i] | (rows_[i + 1] << 8) | (rows_[i + 2] << 16));
  return seen.size();
}

testing::AssertionResult Near(Rgb a, Rgb e, int tolerance) {
  if (std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance && std::abs(a.b - e.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") is not within " << tolerance
                                     << " of (" << e.r << ", " << e.g << ", " << e.b << ")";
}

Rgb ToRgb(engine::Color c) {
  // Out-of-range values are clamped before scaling; 0.5 gives 127.5, which rounds to 128.
  auto k = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {k(c.r), k(c.g), k(c.b)};
}

}  // namespace knk_test
