/*
 * Keeps the offscreen pictures a frame draws into: a colour target with depth and stencil, and a
 * depth-only shadow map. Both create their GL objects on the first bind and again only when the
 * requested size or sample count differs. The scene target draws into a multisampled renderbuffer
 * or straight into a texture, and Resolve or BlitTo hands the result on after drawing. All of it
 * needs the GL context to be current, destruction included.
 */
#include "render_gl/scene_target.h"

namespace gl {

SceneTarget::~SceneTarget() { Release(); }

// Setting the names to 0 makes a repeated call harmless and tells Resolve to build its framebuffer
// anew.
void SceneTarget::Release() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (resolved_) glDeleteFramebuffers(1, &resolved_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (resolvedTexture_) glDeleteTextures(1, &resolvedTexture_);
  if (colorTexture_) glDeleteTextures(1, &colorTexture_);
  framebuffer_ = resolved_ = color_ = depth_ = resolvedTexture_ = colorTexture_ = 0;
}

namespace {

// Linear filtering without mipmaps is needed because only level 0 exists. The default minifying
// filter expects mipmaps, and the texture would count as incomplete. It stays bound to the active
// unit.
GLuint ColorTexture(int width, int height) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

}  // namespace

void SceneTarget::Bind(int width, int height, int samples) {
  if (width != width_ || height != height_ || samples != samples_) {
    Release();
    width_ = width;
    height_ = height;
    samples_ = samples;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    if (samples > 0) {
      glGenRenderbuffers(1, &color_);
      glBindRenderbuffer(GL_RENDERBUFFER, color_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
      glBindRenderbuffer(GL_RENDERBUFFER, depth_);
      // Depth must have as many samples as colour, or the framebuffer is incomplete.
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    } else {
      colorTexture_ = ColorTexture(width, height);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    }
    // Depth and stencil share one buffer. The scene's outlines need the stencil part.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Returns a texture that can be sampled. It still belongs to the target and lasts until Bind
// changes the size or samples. Without multisampling, that is the drawn texture itself and nothing
// is copied.
GLuint SceneTarget::Resolve() {
  if (samples_ <= 0) return colorTexture_;
  if (!resolved_) {
    glGenFramebuffers(1, &resolved_);
    glBindFramebuffer(GL_FRAMEBUFFER, resolved_);
    resolvedTexture_ = ColorTexture(width_, height_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolvedTexture_, 0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_);
  // Averaging samples needs source and destination rectangles of equal size, so no scaling happens
  // here.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return resolvedTexture_;
}

void SceneTarget::BlitTo(GLuint framebuffer, int width, int height) {
  const bool sameSize = width == width_ && height == height_;
  // Samples resolve only onto a picture of the same size (and, on GLES, of
  // the same format, which the window's may not be): go through the resolved one.
  if (samples_ > 0 && (!sameSize || !epoxy_is_desktop_gl())) {
    Resolve();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved_);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
  // Filtering is only wanted when scaling. At equal size, nearest copies pixel for pixel.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

ShadowMap::~ShadowMap() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

// Leaves the map's framebuffer bound. The caller sets the viewport and clears the depth.
void ShadowMap::BindForDrawing(int size) {
  if (size != size_) {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
    size_ = size;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Compared as it is sampled, with linear filtering: each look is a 2 x 2 filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling yields the outcome of comparing the given depth with the stored one: 1 where it is
    // less or equal, so nothing nearer the light is in the way.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading colour are both switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

}  // namespace gl
