// The OpenGL renderer: draws the engine's render model (every camera, in
// depth order: meshes, sprites, lines, particles, outlines) and then the UI
// canvas over it, into the current context's framebuffer at the engine's
// screen size.
//
// It takes part in the frame as the engine's drawing step. Opaque surfaces
// are drawn first, grouped by mesh, sub-mesh, lighting and texture and drawn
// instanced (one draw call per group, however many objects share it);
// transparent ones after, back to front. All GL calls of the game are here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace gl {

// High: shadows from the directional light and multisampling (or the edge
// filter where the context has none). Low, for weak phones: neither. Point
// lights are lit per vertex in both: their soft glow looks the same.
enum class Quality { Low, High };

struct FrameStats {
  int drawCalls = 0;
  int shadowDrawCalls = 0;  // of drawCalls: the shadow map's (0 on frames that reuse it)
  double shadowMs = 0;      // the shadow pass's time, when timed (SetTimingShadowPass)
  int sceneWidth = 0, sceneHeight = 0;  // the resolution the 3D scene was drawn at
  int samples = 0;          // multisampling of the 3D scene (0: one sample)
  int objects = 0;  // renderers and particle effects drawn
  int uiElements = 0;
  int triangles = 0;
  int textsRendered = 0;  // texts that had to be rendered this frame (not cached)
};

class Renderer : public engine::FrameSystem {
 public:
  // Needs a current GL context (a gl::Surface); null with `error` when the
  // shaders do not build. Registers itself with the engine until destroyed.
  static std::unique_ptr<Renderer> Create(engine::Engine& engine, std::string& error);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The frame's drawing step: draws when drawing is on.
  void Draw() override;
  void EndFrame() override;
  // Off: frames are simulated but not drawn (screenshots draw only the frames
  // they keep). On by default.
  void SetDrawing(bool on) { drawing_ = on; }
  // Whether the last frame was drawn.
  bool drewLastFrame() const { return drew_; }
  // On: a frame that would draw exactly the picture already shown is not
  // drawn at all (the window then keeps showing the last one). Off by default.
  void SetSkipUnchanged(bool on) { skipUnchanged_ = on; }
  // Whether the last Render was skipped as unchanged.
  bool lastFrameUnchanged() const { return unchanged_; }
  // The next frame is drawn whatever it shows (the window was exposed, a
  // picture is to be read back).
  void Invalidate() { invalid_ = true; }
  // Draws the world as it is now.
  void Render();

  // Grouping on (the default) or one draw call per object (for comparison).
  void SetBatching(bool on) { batching_ = on; }

  // High by default.
  void SetQuality(Quality quality) { quality_ = quality; }
  Quality quality() const { return quality_; }
  // The 3D scene's share of the screen's resolution on each axis (0.25 to 1;
  // 1 by default); the UI is always drawn at the screen's own.
  void SetResolutionScale(float scale);
  float resolutionScale() const { return resolutionScale_; }
  // Off: no multisampling even where the context has it, so high quality
  // smooths edges with the post filter instead (as on contexts without).
  void SetMultisampling(bool allowed) { multisampling_ = allowed; }
  // Whether the context can multisample the scene at all.
  bool multisamplingAvailable() const;
  // For benchmarks: the frame drawn the way the game drew it before shadows,
  // hemisphere light and colour correction (flat ambient, four point lights
  // per pixel, straight onto the screen), to measure against.
  void SetReferenceLook(bool on) { reference_ = on; }
  // For benchmarks: waits for the GPU around the shadow pass to time it
  // (FrameStats::shadowMs); and draws the shadow map every frame, not only
  // when what casts shadows has moved.
  void SetTimingShadowPass(bool on) { timeShadows_ = on; }
  const FrameStats& stats() const { return stats_; }
  // The pictures uploaded so far (decoded sizes): a level's texture memory.
  size_t textureBytes() const;

  // The debug overlay: frame time, draw calls, objects, memory.
  void SetOverlay(bool on) { overlay_ = on; }
  bool overlay() const { return overlay_; }
  void SetFrameTime(double milliseconds) { frameMs_ = milliseconds; }

  // Where the letters of `text`, laid out in `frame`, are drawn on the
  // screen (pixels, bottom left origin), measured with the font that draws
  // them; false when nothing would be drawn (empty text, no font).
  bool TextBox(const engine::Text& text, const engine::UiFrame& frame, engine::Rect& box);

  // Waits until everything drawn so far is done (for timing frames).
  void Finish() const;

  // The framebuffer as RGBA rows from the top, alpha forced opaque.
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

  struct Impl;

 private:
  explicit Renderer(engine::Engine& engine);
  engine::Engine& engine_;
  std::unique_ptr<Impl> impl_;
  FrameStats stats_;
  bool drawing_ = true;
  bool drew_ = false;
  bool batching_ = true;
  Quality quality_ = Quality::High;
  float resolutionScale_ = 1;
  bool multisampling_ = true;
  bool reference_ = false;
  bool timeShadows_ = false;
  bool skipUnchanged_ = false, unchanged_ = false, invalid_ = true;
  uint64_t lastDigest_ = 0;
  bool overlay_ = false;
  double frameMs_ = 0;
};

// Writes RGBA rows (top first) to a PNG; false with `error` on failure.
bool SavePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
             std::string& error);

}  // namespace gl
