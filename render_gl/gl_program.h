// Shader programs. The sources are written once for both GLSL 3.30 core and
// GLSL ES 3.00; only the first line (the version, and precision for ES)
// differs, chosen for the context at hand.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; false with the driver's log in `error`. `defines`
  // ("#define SHADOWS\n"...) go before the body: one source, several variants.
  bool Build(const char* vertexBody, const char* fragmentBody, std::string& error, const std::string& defines = {});
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
  GLuint id() const { return id_; }

 private:
  GLuint id_ = 0;
};

// The scene's meshes, sprites, lines and particles: per-instance model
// matrix (locations 3-6) and colour (7) over position, normal and uv (0-2).
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Depth from the directional light, for the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The 3D scene drawn at a lower resolution, onto the screen: the cheap edge filter.
extern const char* const kPresentVertex;
extern const char* const kPresentFragment;
// Outlines: the same meshes grown outward on the screen, in one colour.
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
// The UI canvas: pixel positions (0), uv (1), colour (2).
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace gl
