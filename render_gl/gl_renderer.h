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

namespace gl {

struct FrameStats {
  int drawCalls = 0;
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
  // Draws the world as it is now.
  void Render();

  // Grouping on (the default) or one draw call per object (for comparison).
  void SetBatching(bool on) { batching_ = on; }
  const FrameStats& stats() const { return stats_; }
  // The pictures uploaded so far (decoded sizes): a level's texture memory.
  size_t textureBytes() const;

  // The debug overlay: frame time, draw calls, objects, memory.
  void SetOverlay(bool on) { overlay_ = on; }
  bool overlay() const { return overlay_; }
  void SetFrameTime(double milliseconds) { frameMs_ = milliseconds; }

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
  bool overlay_ = false;
  double frameMs_ = 0;
};

// Writes RGBA rows (top first) to a PNG; false with `error` on failure.
bool SavePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
             std::string& error);

}  // namespace gl
