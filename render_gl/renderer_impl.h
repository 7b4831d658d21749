// Inside the renderer: GPU copies of meshes, the shader programs, the
// texture caches and the buffers the scene and UI passes stream into.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <vector>

#include "engine/render/mesh.h"
#include "render_gl/gl_program.h"
#include "render_gl/gl_renderer.h"
#include "render_gl/scene_target.h"
#include "render_gl/textures.h"

namespace gl {

// What one drawn copy of a mesh needs: its model matrix and colour.
struct Instance {
  float model[16];
  float color[4];
};

struct GpuMesh {
  std::shared_ptr<const engine::Mesh> keep;  // holds the mesh while it is cached
  GLuint vao = 0, vertices = 0, indices = 0;
  std::vector<engine::SubMesh> subMeshes;
  ~GpuMesh();
};

// How this frame's 3D scene is drawn.
struct SceneLook {
  bool shadows = false;
  bool reference = false;    // the old flat look, for measuring against
  int samples = 0;
  bool postFilter = false;
  float scale = 1;  // of the screen's resolution, per axis
};

// The directional light's shadow map as the scene pass samples it.
struct ShadowInfo {
  bool on = false;
  float matrix[16] = {};  // world to the map's texture space and depth
  float texel = 0;        // one texel of the map, in texture space
  float normalOffset = 0; // world units to push a surface point toward its normal
};

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

struct Renderer::Impl {
  explicit Impl(engine::Engine& engine);
  ~Impl();

  // The GPU copy of `mesh`, made on first use.
  GpuMesh& Upload(const engine::Mesh& mesh);
  // Streams instances into the instance buffer and draws them with `mesh`'s sub-mesh.
  void DrawInstances(GpuMesh& mesh, int subMesh, const Instance* instances, size_t count);
  // A triangle strip in world space (lines), drawn with one colour.
  void DrawStrip(const std::vector<float>& vertices, const float color[4]);

  // Gathers what every camera shows; returns a digest of it (and of the
  // lights). RenderScene draws what was gathered (gathering first if not).
  uint64_t PrepareScene();
  // Draws the scene, onto the screen or into the scene target when the look
  // asks for a picture of its own; PresentScene then brings that picture
  // onto the screen (through the edge filter, or scaled up).
  void RenderScene(const SceneLook& look);
  void PresentScene();
  // Builds the UI's triangles; returns a digest of them. RenderUi draws them
  // (building first if not).
  uint64_t PrepareUi();
  // Draws the shadow map when what casts shadows or the light moved (every
  // time when `always`); fills `shadow`.
  void RenderShadowMap(bool always);
  const Program& SceneProgram() const;
  void RenderUi();
  void RenderOverlay(double frameMs);

  engine::Engine& engine;
  FrameStats* stats = nullptr;
  bool batching = true;
  Program sceneHigh, sceneLow, sceneReference, shadowDepth, present, outline, ui;
  SceneLook look;
  ShadowInfo shadow;
  SceneTarget target;
  bool sceneOffscreen = false;  // this frame's scene is in `target`
  ShadowMap shadowMap;
  uint64_t shadowSignature = 0;
  int maxSamples = 0;
  GLuint presentVao = 0;
  struct PreparedScene;
  struct PreparedDelete {
    void operator()(PreparedScene* p) const;
  };
  std::unique_ptr<PreparedScene, PreparedDelete> prepared;
  struct UiBatch {
    GLuint texture;
    GLint first;
    GLsizei count;
  };
  std::vector<UiBatch> uiBatches;
  bool uiPrepared = false;
  GLuint instanceBuffer = 0;
  GLuint stripVao = 0, stripBuffer = 0;
  GLuint uiVao = 0, uiBuffer = 0;
  std::map<const engine::Mesh*, std::unique_ptr<GpuMesh>> meshes;
  TextureCache textures;
  TextCache texts;
  std::vector<UiVertex> uiVertices;
};

}  // namespace gl
