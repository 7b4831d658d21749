// The 3D part of a frame: for each camera, opaque surfaces grouped and drawn
// instanced, then transparent ones back to front, then outlines.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "engine/camera/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/transform.h"
#include "render_gl/renderer_impl.h"

namespace gl {
namespace {

using engine::Color;
using engine::Mat4;
using engine::Vec3;

// Light the scene has besides its lights: the sky's share.
constexpr float kAmbient[3] = {0.42f, 0.42f, 0.46f};

Instance MakeInstance(const Mat4& model, Color color) {
  Instance i;
  std::memcpy(i.model, model.m, sizeof i.model);
  i.color[0] = color.r;
  i.color[1] = color.g;
  i.color[2] = color.b;
  i.color[3] = color.a;
  return i;
}

bool IsLit(const engine::Material& m) { return m.shader.rfind("Unlit", 0) != 0; }

// How a group of surfaces is drawn: what it takes to share one draw call.
struct DrawKey {
  GpuMesh* mesh = nullptr;
  int subMesh = 0;
  bool lit = true;
  bool disc = false;  // particles without a texture: a soft round spot
  const Texture* texture = nullptr;
  auto tie() const { return std::tie(mesh, subMesh, lit, disc, texture); }
  bool operator<(const DrawKey& o) const { return tie() < o.tie(); }
  bool operator==(const DrawKey& o) const { return tie() == o.tie(); }
};

struct Transparent {
  int order = 0;      // sorting order: higher later
  float depth = 0;    // distance along the view: farther first
  uint64_t seq = 0;   // keeps equal ones in hierarchy order
  DrawKey key;
  std::vector<Instance> instances;
  std::vector<float> strip;  // a line instead of instances
  Color stripColor;
};

// The model matrix of a quad `size` wide and high, facing the camera, with
// its pivot (0..1 from the bottom left) at `position`.
Mat4 Billboard(const engine::Transform& camera, Vec3 position, engine::Vec2 size, engine::Vec2 pivot) {
  const Vec3 right = camera.right() * size.x, up = camera.up() * size.y, forward = camera.forward();
  const Vec3 origin = position + right * (0.5f - pivot.x) + up * (0.5f - pivot.y);
  Mat4 m;
  const Vec3 cols[4] = {right, up, forward, origin};
  for (int c = 0; c < 4; ++c) {
    m.m[c][0] = cols[c].x;
    m.m[c][1] = cols[c].y;
    m.m[c][2] = cols[c].z;
    m.m[c][3] = c == 3 ? 1.0f : 0.0f;
  }
  return m;
}

class ScenePass {
 public:
  ScenePass(Renderer::Impl& r, engine::Camera& camera) : r_(r), camera_(camera) {}

  void Run() {
    const engine::PixelRect px = camera_.pixelRect();
    viewW_ = std::max(px.width, 1.0f);
    viewH_ = std::max(px.height, 1.0f);
    glViewport(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
               static_cast<GLsizei>(px.height));
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
              static_cast<GLsizei>(px.height));
    const Color bg = camera_.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    switch (camera_.clearFlags) {
      case engine::CameraClearFlags::Skybox:
      case engine::CameraClearFlags::SolidColor:
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case engine::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
      case engine::CameraClearFlags::Nothing: break;
    }

    viewProjection_ = camera_.viewProjectionMatrix();
    view_ = camera_.worldToCameraMatrix();
    Collect();

    r_.scene.Use();
    SetSceneUniforms();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // the game's meshes are seen from both sides (open props, quads)
    glDisable(GL_BLEND);
    for (auto& [key, instances] : opaque_) Draw(key, instances);

    std::stable_sort(transparent_.begin(), transparent_.end(), [](const Transparent& a, const Transparent& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.seq < b.seq;
    });
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawTransparent();
    glDepthMask(GL_TRUE);
    DrawOutlines();
    glDisable(GL_SCISSOR_TEST);
  }

 private:
  bool Visible(const engine::Component& c) const {
    return c.isActiveAndEnabled() && ((camera_.cullingMask >> c.gameObject().layer()) & 1);
  }
  float ViewDepth(Vec3 world) const { return -view_.MultiplyPoint(world).z; }

  void Collect() {
    engine::World& world = r_.engine.world();
    uint64_t seq = 0;
    for (engine::Renderer* renderer : world.FindObjectsOfType<engine::Renderer>()) {
      if (!Visible(*renderer)) continue;
      ++seq;
      if (auto* mr = dynamic_cast<engine::MeshRenderer*>(renderer)) CollectMesh(*mr, seq);
      else if (auto* sr = dynamic_cast<engine::SpriteRenderer*>(renderer)) CollectSprite(*sr, seq);
      else if (auto* lr = dynamic_cast<engine::LineRenderer*>(renderer)) CollectLine(*lr, seq);
      else if (auto* ps = dynamic_cast<engine::ParticleSystem*>(renderer)) CollectParticles(*ps, seq);
    }
  }

  void CollectMesh(const engine::MeshRenderer& mr, uint64_t seq) {
    const engine::Mesh* mesh = mr.sharedMesh();
    if (!mesh || mesh->subMeshes.empty()) return;
    GpuMesh& gpu = r_.Upload(*mesh);
    const Mat4 model = mr.transform().localToWorldMatrix();
    ++r_.stats->objects;
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      const engine::Material& material = mr.MaterialForDraw(s);
      DrawKey key{&gpu, s, IsLit(material), false, r_.textures.Picture(material.mainTexture())};
      Instance instance = MakeInstance(model, mr.ColorForDraw(s));
      if (material.blend == engine::BlendMode::Transparent) {
        Transparent t;
        t.order = mr.sortingOrder;
        t.depth = ViewDepth(mr.bounds().center);
        t.seq = seq;
        t.key = key;
        t.instances.push_back(instance);
        transparent_.push_back(std::move(t));
      } else {
        opaque_[key].push_back(instance);
      }
    }
  }

  GpuMesh* Quad() {
    auto mesh = engine::Meshes::Primitive("Quad");
    return mesh ? &r_.Upload(*mesh) : nullptr;
  }

  void CollectSprite(const engine::SpriteRenderer& sr, uint64_t seq) {
    const engine::Sprite* sprite = sr.sprite.get();
    GpuMesh* quad = Quad();
    if (!sprite || !quad) return;
    const Vec3 scale = sr.transform().lossyScale();
    engine::Vec2 size = sprite->worldSize();
    size = {size.x * scale.x * (sr.flipX ? -1.0f : 1.0f), size.y * scale.y * (sr.flipY ? -1.0f : 1.0f)};
    const Vec3 position = sr.transform().position();
    Color c = sr.color;
    const Color mc = sr.MaterialForDraw(0).color;
    c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
    Transparent t;
    t.order = sr.sortingOrder;
    t.depth = ViewDepth(position);
    t.seq = seq;
    t.key = DrawKey{quad, 0, false, false, r_.textures.Picture(sprite->texture)};
    t.instances.push_back(MakeInstance(Billboard(camera_.transform(), position, size, sprite->pivot), c));
    transparent_.push_back(std::move(t));
    ++r_.stats->objects;
  }

  void CollectLine(const engine::LineRenderer& lr, uint64_t seq) {
    const int n = lr.positionCount();
    if (n < 2) return;
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) points.push_back(lr.WorldPosition(i));
    if (lr.loop) points.push_back(points.front());
    const Vec3 eye = camera_.transform().position();
    const float half = lr.width * 0.5f;
    Transparent t;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vec3 along = (points[std::min(i + 1, points.size() - 1)] - points[i == 0 ? 0 : i - 1]).normalized();
      Vec3 side = Vec3::Cross(along, (eye - points[i]).normalized()).normalized() * half;
      if (camera_.orthographic) side = Vec3::Cross(along, -camera_.transform().forward()).normalized() * half;
      for (const Vec3 p : {points[i] - side, points[i] + side}) t.strip.insert(t.strip.end(), {p.x, p.y, p.z});
    }
    const Color mc = lr.MaterialForDraw(0).color;
    t.stripColor = {lr.color.r * mc.r, lr.color.g * mc.g, lr.color.b * mc.b, lr.color.a * mc.a};
    t.order = lr.sortingOrder;
    t.depth = ViewDepth(lr.bounds().center);
    t.seq = seq;
    transparent_.push_back(std::move(t));
    ++r_.stats->objects;
  }

  void CollectParticles(const engine::ParticleSystem& ps, uint64_t seq) {
    GpuMesh* quad = Quad();
    if (ps.particleCount() == 0 || !quad) return;
    const engine::Material& material = ps.MaterialForDraw(0);
    const Texture* texture = r_.textures.Picture(material.mainTexture());
    Transparent t;
    t.key = DrawKey{quad, 0, false, texture == nullptr, texture};
    t.order = ps.sortingOrder;
    t.depth = ViewDepth(ps.bounds().center);
    t.seq = seq;
    // Farthest first inside the effect too.
    std::vector<std::pair<float, const engine::Particle*>> order;
    for (const engine::Particle& p : ps.particles()) order.emplace_back(ViewDepth(ps.WorldPosition(p)), &p);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [depth, p] : order) {
      const float size = ps.CurrentSize(*p);
      Color c = ps.CurrentColor(*p);
      c = {c.r * material.color.r, c.g * material.color.g, c.b * material.color.b, c.a * material.color.a};
      t.instances.push_back(MakeInstance(Billboard(camera_.transform(), ps.WorldPosition(*p), {size, size}, {0.5f, 0.5f}), c));
    }
    transparent_.push_back(std::move(t));
    ++r_.stats->objects;
  }

  void SetSceneUniforms() {
    const Program& p = r_.scene;
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection_.m[0][0]);
    const Vec3 eye = camera_.transform().position();
    glUniform3f(p.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    glUniform3fv(p.Uniform("uAmbient"), 1, kAmbient);
    Vec3 direction{0, -1, 0};
    Color sun{0, 0, 0, 1};
    float points[4][4] = {}, pointColors[4][3] = {};
    int pointCount = 0;
    bool haveSun = false;
    for (engine::Light* light : r_.engine.world().FindObjectsOfType<engine::Light>()) {
      if (!light->isActiveAndEnabled()) continue;
      const Color c = light->color;
      const float k = std::max(light->intensity, 0.0f);
      if (light->type == engine::LightType::Directional && !haveSun) {
        haveSun = true;
        direction = light->direction();
        sun = {c.r * k, c.g * k, c.b * k, 1};
      } else if (light->type != engine::LightType::Directional && pointCount < 4) {
        const Vec3 at = light->position();
        points[pointCount][0] = at.x;
        points[pointCount][1] = at.y;
        points[pointCount][2] = at.z;
        points[pointCount][3] = std::max(light->range, 1e-3f);
        pointColors[pointCount][0] = c.r * k;
        pointColors[pointCount][1] = c.g * k;
        pointColors[pointCount][2] = c.b * k;
        ++pointCount;
      }
    }
    glUniform3f(p.Uniform("uLightDirection"), direction.x, direction.y, direction.z);
    glUniform3f(p.Uniform("uLightColor"), sun.r, sun.g, sun.b);
    glUniform1i(p.Uniform("uPointCount"), pointCount);
    glUniform4fv(p.Uniform("uPointPosition"), 4, &points[0][0]);
    glUniform3fv(p.Uniform("uPointColor"), 4, &pointColors[0][0]);
    glUniform1i(p.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
  }

  void Bind(const DrawKey& key) {
    const Program& p = r_.scene;
    glUniform1i(p.Uniform("uLit"), key.lit ? 1 : 0);
    glUniform1i(p.Uniform("uDisc"), key.disc ? 1 : 0);
    glUniform1i(p.Uniform("uTextured"), key.texture ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, key.texture ? key.texture->id : r_.textures.white().id);
  }

  void Draw(const DrawKey& key, const std::vector<Instance>& instances) {
    Bind(key);
    r_.DrawInstances(*key.mesh, key.subMesh, instances.data(), instances.size());
  }

  void DrawTransparent() {
    // Neighbours in the sorted list that draw alike go out as one draw call.
    for (size_t i = 0; i < transparent_.size();) {
      Transparent& t = transparent_[i];
      if (!t.strip.empty()) {
        Bind(DrawKey{nullptr, 0, false, false, nullptr});
        const float color[4] = {t.stripColor.r, t.stripColor.g, t.stripColor.b, t.stripColor.a};
        r_.DrawStrip(t.strip, color);
        ++i;
        continue;
      }
      std::vector<Instance> run = std::move(t.instances);
      size_t j = i + 1;
      for (; j < transparent_.size() && transparent_[j].strip.empty() && transparent_[j].key == t.key; ++j)
        run.insert(run.end(), transparent_[j].instances.begin(), transparent_[j].instances.end());
      Draw(t.key, run);
      i = j;
    }
  }

  void DrawOutlines() {
    std::vector<engine::Outline*> outlines;
    for (engine::Outline* o : r_.engine.world().FindObjectsOfType<engine::Outline>())
      if (Visible(*o) && o->width > 0 && o->color.a > 0) outlines.push_back(o);
    if (outlines.empty()) return;
    const Program& p = r_.outline;
    p.Use();
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection_.m[0][0]);
    glEnable(GL_STENCIL_TEST);
    for (engine::Outline* o : outlines) {
      std::vector<std::pair<GpuMesh*, Instance>> parts;
      engine::Bounds around;
      bool first = true;
      for (engine::Renderer* renderer : o->renderers()) {
        auto* mr = dynamic_cast<engine::MeshRenderer*>(renderer);
        const engine::Mesh* mesh = mr && mr->isActiveAndEnabled() ? mr->sharedMesh() : nullptr;
        if (!mesh || mesh->subMeshes.empty()) continue;
        parts.emplace_back(&r_.Upload(*mesh), MakeInstance(mr->transform().localToWorldMatrix(), Color::white()));
        if (first) around = mr->bounds();
        else around.Encapsulate(mr->bounds());
        first = false;
      }
      if (parts.empty()) continue;
      glUniform3f(p.Uniform("uCenter"), around.center.x, around.center.y, around.center.z);
      // Seen through everything (OutlineAll), or only where in view.
      if (o->mode == engine::OutlineMode::OutlineVisible) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      // The object's own shape marks the stencil; the grown shape is drawn around it.
      glClear(GL_STENCIL_BUFFER_BIT);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glUniform2f(p.Uniform("uGrow"), 0, 0);
      for (auto& [mesh, instance] : parts) DrawAllSubMeshes(*mesh, instance);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      const float pixels = OutlinePixels(o->width);
      glUniform2f(p.Uniform("uGrow"), pixels * 2 / viewW_, pixels * 2 / viewH_);
      glUniform4f(p.Uniform("uColor"), o->color.r, o->color.g, o->color.b, o->color.a);
      for (auto& [mesh, instance] : parts) DrawAllSubMeshes(*mesh, instance);
      glDepthMask(GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
  }

  // The outline's thickness on this screen: `width` is in points of a
  // 1080-pixel-wide phone screen, times 4 (the designers' 0.7 is a thin
  // but clear line), and never under a pixel and a half.
  float OutlinePixels(float width) const {
    return std::max(1.5f, width * 4.0f * static_cast<float>(engine::Camera::screenWidth()) / 1080.0f);
  }

  void DrawAllSubMeshes(GpuMesh& mesh, const Instance& instance) {
    for (int s = 0; s < static_cast<int>(mesh.subMeshes.size()); ++s) r_.DrawInstances(mesh, s, &instance, 1);
  }

  Renderer::Impl& r_;
  engine::Camera& camera_;
  Mat4 viewProjection_, view_;
  float viewW_ = 1, viewH_ = 1;
  std::map<DrawKey, std::vector<Instance>> opaque_;
  std::vector<Transparent> transparent_;
};

}  // namespace

void Renderer::Impl::RenderScene() {
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  for (engine::Camera* camera : engine::Camera::allCameras()) ScenePass(*this, *camera).Run();
}

}  // namespace gl
