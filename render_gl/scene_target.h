// Where the 3D scene is drawn before it reaches the screen: an offscreen
// framebuffer at the scene's own resolution (lower than the screen's when
// frames run long), multisampled where the context offers it; and the
// directional light's shadow map.
#pragma once

#include <epoxy/gl.h>

namespace gl {

class SceneTarget {
 public:
  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  // Binds a framebuffer of `width` x `height` with `samples` samples a pixel
  // (0: one) for drawing, remade when any of them changed.
  void Bind(int width, int height, int samples);
  // The picture as one sample a pixel: a texture (resolved from the samples
  // when there are several), for the post filter.
  GLuint Resolve();
  // Copies the picture onto the bound draw framebuffer's `width` x `height`,
  // filtered where the sizes differ.
  void BlitTo(GLuint framebuffer, int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  void Release();
  int width_ = 0, height_ = 0, samples_ = -1;
  GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;  // the samples (renderbuffers) or one sample (texture)
  GLuint resolved_ = 0, resolvedTexture_ = 0;       // one sample a pixel, when multisampled
  GLuint colorTexture_ = 0;                         // the colour when there is one sample
};

// The directional light's depth, seen along its direction over the level.
class ShadowMap {
 public:
  ~ShadowMap();
  // Binds the map's framebuffer (made on first use) for drawing depth into.
  void BindForDrawing(int size);
  GLuint texture() const { return texture_; }
  int size() const { return size_; }

 private:
  GLuint framebuffer_ = 0, texture_ = 0;
  int size_ = 0;
};

}  // namespace gl
