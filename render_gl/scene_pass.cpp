// The 3D part of a frame: for each camera, opaque surfaces grouped and drawn
// instanced, then transparent ones back to front, then outlines.
#include <algorithm>
#include <cmath>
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

// Light the scene has besides its lights, as linear light: the sky's from
// above, the bounce off the ground from below.
constexpr float kSky[3] = {0.36f, 0.38f, 0.42f};
// Uploaded as uGround in both looks. Only uSky is swapped, for kFlatAmbient, when the reference
// look is on.
constexpr float kGround[3] = {0.30f, 0.26f, 0.21f};
// The old look's flat ambient, as stored colours.
constexpr float kFlatAmbient[3] = {0.42f, 0.42f, 0.46f};
// Scales the light before the tone curve.
constexpr float kExposure = 0.9f;
// The shadow map's side in texels, and how far around the level it reaches.
constexpr int kShadowMapSize = 1024;
// World units, added to both ends of each axis of the light's box, so a perfectly flat level still
// gets a span of 0.5 and not zero.
constexpr float kShadowMargin = 0.25f;

float ToLinear(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The lights of a frame, as the scene shader takes them.
struct Lights {
  Vec3 direction{0, -1, 0};
  float sun[3] = {0, 0, 0};
  // Tells "no directional light" apart from a black one. RenderShadowMap gives up early without
  // it.
  bool haveSun = false;
  int pointCount = 0;
  // Unused slots stay zero. The whole arrays are uploaded and hashed whatever pointCount says, so
  // leftovers here would change the digest of an unchanged scene.
  float points[4][4] = {};  // xyz, range
  float pointColors[4][3] = {};
};

// The first enabled directional light and up to four point or spot lights;
// colours as linear light unless `stored` (the old look).
Lights GatherLights(engine::World& world, bool stored) {
  Lights l;
  auto channel = [stored](float c) { return stored ? c : ToLinear(c); };
  for (engine::Light* light : world.FindObjectsOfType<engine::Light>()) {
    if (!light->isActiveAndEnabled()) continue;
    const Color c = light->color;
    const float k = std::max(light->intensity, 0.0f);
    // Once a sun is taken, further directional lights fail both this test and the next one, so
    // they are ignored. Which light counts as first follows the order FindObjectsOfType returns
    // them in.
    if (light->type == engine::LightType::Directional && !l.haveSun) {
      l.haveSun = true;
      l.direction = light->direction();
      l.sun[0] = channel(c.r) * k;
      l.sun[1] = channel(c.g) * k;
      l.sun[2] = channel(c.b) * k;
    } else if (light->type != engine::LightType::Directional && l.pointCount < 4) {
      const Vec3 at = light->position();
      const int i = l.pointCount++;
      l.points[i][0] = at.x;
      l.points[i][1] = at.y;
      l.points[i][2] = at.z;
      // A zero or negative range is raised to 0.001, so the shader isn't handed a zero range.
      l.points[i][3] = std::max(light->range, 1e-3f);
      l.pointColors[i][0] = channel(c.r) * k;
      l.pointColors[i][1] = channel(c.g) * k;
      l.pointColors[i][2] = channel(c.b) * k;
    }
  }
  return l;
}

// FNV-1a over bytes: tells whether what casts shadows has changed.
uint64_t Mix(uint64_t h, const void* data, size_t size) {
  // The running hash goes in and comes out, so calls can be chained and their order matters. A
  // size of zero returns `h` untouched without reading `data`, which may then be null. Addresses
  // get hashed too, so results can only be compared within one run of the program.
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

Instance MakeInstance(const Mat4& model, Color color) {
  Instance i;
  // Copies 64 bytes as they lie, so `model.m` has to keep its [column][row] layout, which is what
  // the shaders are given elsewhere too.
  std::memcpy(i.model, model.m, sizeof i.model);
  i.color[0] = color.r;
  i.color[1] = color.g;
  i.color[2] = color.b;
  i.color[3] = color.a;
  return i;
}

// With a start position of 0, rfind only tests the beginning: "Unlit/Color" gives 0 and isn't lit,
// while an empty name gives npos and is lit. The test is case-sensitive.
bool IsLit(const engine::Material& m) { return m.shader.rfind("Unlit", 0) != 0; }

// How a group of surfaces is drawn: what it takes to share one draw call.
struct DrawKey {
  // Points into the renderer's mesh cache, whose entries are held by unique_ptr, so the address
  // stays good while other meshes are added. Null for line strips, which have no mesh.
  GpuMesh* mesh = nullptr;
  int subMesh = 0;
  bool lit = true;
  bool disc = false;  // particles without a texture: a soft round spot
  const Texture* texture = nullptr;
  // Both comparisons go through this one tuple, so the grouping of opaque surfaces and the merging
  // of transparent neighbours agree on what "alike" means. A new field that affects drawing
  // belongs here and in MixKey.
  auto tie() const { return std::tie(mesh, subMesh, lit, disc, texture); }
  bool operator<(const DrawKey& o) const { return tie() < o.tie(); }
  bool operator==(const DrawKey& o) const { return tie() == o.tie(); }
};

// Hashes field by field and not the struct as a whole, because the padding after the bools may
// hold anything and would make equal keys hash differently. The two bools are packed as bits: lit
// and disc together give 3.
uint64_t MixKey(uint64_t h, const DrawKey& key) {
  h = Mix(h, &key.mesh, sizeof key.mesh);
  h = Mix(h, &key.subMesh, sizeof key.subMesh);
  const uint8_t flags = static_cast<uint8_t>((key.lit ? 1 : 0) | (key.disc ? 2 : 0));
  h = Mix(h, &flags, 1);
  return Mix(h, &key.texture, sizeof key.texture);
}

struct Transparent {
  int order = 0;      // sorting order: higher later
  float depth = 0;    // distance along the view: farther first
  uint64_t seq = 0;   // keeps equal ones in hierarchy order
  // Left at its default for a line, which is recognised by its non-empty `strip` instead.
  DrawKey key;
  std::vector<Instance> instances;
  std::vector<float> strip;  // a line instead of instances
  Color stripColor;
};

// The model matrix of a quad `size` wide and high, facing the camera, with
// its pivot (0..1 from the bottom left) at `position`.
Mat4 Billboard(const engine::Transform& camera, Vec3 position, engine::Vec2 size, engine::Vec2 pivot) {
  const Vec3 right = camera.right() * size.x, up = camera.up() * size.y, forward = camera.forward();
  // The quad's own centre is its origin, so the pivot is turned into a shift of that centre. A
  // pivot of (0.5, 0) gives 0.5 - 0 = half the height upward, leaving the bottom edge at
  // `position`. `right` and `up` already carry the size, so a negative size mirrors the quad
  // around its pivot.
  const Vec3 origin = position + right * (0.5f - pivot.x) + up * (0.5f - pivot.y);
  Mat4 m;
  const Vec3 cols[4] = {right, up, forward, origin};
  for (int c = 0; c < 4; ++c) {
    m.m[c][0] = cols[c].x;
    m.m[c][1] = cols[c].y;
    m.m[c][2] = cols[c].z;
    // The three axes are directions and get w = 0. Only the origin, in the last column, is a point
    // with w = 1.
    m.m[c][3] = c == 3 ? 1.0f : 0.0f;
  }
  return m;
}

// One camera's share of one frame. Prepare gathers into `opaque_` and `transparent_`, then Run
// draws from them. Each is meant to be called once, in that order: gathering appends without
// clearing, and drawing moves instances out of the transparent list.
class ScenePass {
 public:
  ScenePass(Renderer::Impl& r, engine::Camera& camera) : r_(r), camera_(camera) {}

  // What the camera shows, gathered before anything is drawn; returns a
  // digest of it, so a frame that would draw the same picture can be skipped.
  uint64_t Prepare() {
    // Both matrices have to be set before Collect, which measures the depth of transparent things
    // through `view_`.
    viewProjection_ = camera_.viewProjectionMatrix();
    view_ = camera_.worldToCameraMatrix();
    Collect();
    uint64_t h = 1469598103934665603ull;
    const engine::PixelRect px = camera_.pixelRect();
    // The rect goes in at full screen size. The look's scale is applied later, in Run, and isn't
    // part of the digest.
    h = Mix(h, &px, sizeof px);
    h = Mix(h, &camera_.backgroundColor, sizeof camera_.backgroundColor);
    h = Mix(h, &camera_.clearFlags, sizeof camera_.clearFlags);
    h = Mix(h, viewProjection_.m, sizeof viewProjection_.m);
    const Vec3 eye = camera_.transform().position();
    h = Mix(h, &eye, sizeof eye);
    // The map is ordered by its keys, addresses included, so an unchanged scene is walked in the
    // same order every time as long as the cached meshes and textures stay where they are.
    for (const auto& [key, instances] : opaque_) {
      h = MixKey(h, key);
      h = Mix(h, instances.data(), instances.size() * sizeof(Instance));
    }
    // Still in gathering order here, since Run does the sorting.
    for (const Transparent& t : transparent_) {
      h = MixKey(h, t.key);
      h = Mix(h, t.instances.data(), t.instances.size() * sizeof(Instance));
      h = Mix(h, t.strip.data(), t.strip.size() * sizeof(float));
      h = Mix(h, &t.stripColor, sizeof t.stripColor);
      h = Mix(h, &t.order, sizeof t.order);
    }
    for (engine::Outline* o : r_.engine.world().FindObjectsOfType<engine::Outline>()) {
      if (!Visible(*o)) continue;
      h = Mix(h, &o, sizeof o);
      h = Mix(h, &o->color, sizeof o->color);
      h = Mix(h, &o->width, sizeof o->width);
      h = Mix(h, &o->mode, sizeof o->mode);
    }
    return h;
  }

  // Needs Prepare to have run, and the wanted framebuffer to be bound already. It sets the GL
  // state it depends on itself, as earlier passes may have left anything.
  void Run() {
    engine::PixelRect px = camera_.pixelRect();
    // The scene may be drawn smaller than the screen: the camera's rect shrinks with it.
    const float k = r_.look.scale;
    // Rounding the size up keeps a thin rect from vanishing: a width of 333 at scale 0.5 becomes
    // 167, and an origin of 101 becomes 50.
    px = {std::floor(px.x * k), std::floor(px.y * k), std::ceil(px.width * k), std::ceil(px.height * k)};
    // Kept at 1 or more because DrawOutlines divides by these.
    viewW_ = std::max(px.width, 1.0f);
    viewH_ = std::max(px.height, 1.0f);
    glViewport(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
               static_cast<GLsizei>(px.height));
    // glClear ignores the viewport but obeys the scissor box. Without it, a camera covering part
    // of the screen would wipe the pictures of the others.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(px.x), static_cast<GLint>(px.y), static_cast<GLsizei>(px.width),
              static_cast<GLsizei>(px.height));
    const Color bg = camera_.backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClearStencil(0);
    // A depth clear obeys the depth mask, so writing has to be on before the clear below.
    glDepthMask(GL_TRUE);
    // Skybox clears to the background colour just as SolidColor does. Depth keeps the colours
    // already there, so this camera's picture lands on top of an earlier camera's.
    switch (camera_.clearFlags) {
      case engine::CameraClearFlags::Skybox:
      case engine::CameraClearFlags::SolidColor:
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
      case engine::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); break;
      case engine::CameraClearFlags::Nothing: break;
    }

    const Program& program = r_.SceneProgram();
    program.Use();
    // Uniforms go to the program in use, so this has to follow Use().
    SetSceneUniforms(program);
    glEnable(GL_DEPTH_TEST);
    // With "less or equal", a surface at exactly the depth of an earlier one still draws, over it.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);  // the game's meshes are seen from both sides (open props, quads)
    glDisable(GL_BLEND);
    for (auto& [key, instances] : opaque_) Draw(key, instances);

    // Sorting order outranks distance: order 1 at depth 20 is drawn after order 0 at depth 5.
    // Sub-meshes of one renderer tie on order, depth and seq alike, and the stable sort is what
    // keeps them in sub-mesh order.
    std::stable_sort(transparent_.begin(), transparent_.end(), [](const Transparent& a, const Transparent& b) {
      if (a.order != b.order) return a.order < b.order;
      if (a.depth != b.depth) return a.depth > b.depth;
      return a.seq < b.seq;
    });
    glEnable(GL_BLEND);
    // Alpha gets factors of its own so the target's alpha stays right: 0.5 drawn over 1 gives 0.5
    // + 1 x 0.5 = 1. With the colour factors it would drop to 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still hidden by opaque ones in front, but they don't write depth
    // and so can't cut each other off.
    glDepthMask(GL_FALSE);
    DrawTransparent();
    glDepthMask(GL_TRUE);
    // Blending is still on from the transparent surfaces, which lets an outline's alpha take
    // effect.
    DrawOutlines();
    glDisable(GL_SCISSOR_TEST);
  }

 private:
  // One mask bit for each layer: layer 5 is seen when (mask >> 5) & 1 is 1, as with a mask of
  // 0x20.
  bool Visible(const engine::Component& c) const {
    return c.isActiveAndEnabled() && ((camera_.cullingMask >> c.gameObject().layer()) & 1);
  }
  // View space looks along negative z, so the sign is turned to make larger mean farther.
  float ViewDepth(Vec3 world) const { return -view_.MultiplyPoint(world).z; }

  void Collect() {
    engine::World& world = r_.engine.world();
    // Counts visible renderers only. All transparent parts of one renderer share its number.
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
    // Uploading happens while gathering, and asking again for a cached mesh gives the same
    // address, so instances of one mesh end up under one key.
    GpuMesh& gpu = r_.Upload(*mesh);
    const Mat4 model = mr.transform().localToWorldMatrix();
    // Counts renderers, not sub-meshes.
    ++r_.stats->objects;
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      const engine::Material& material = mr.MaterialForDraw(s);
      DrawKey key{&gpu, s, IsLit(material), false, r_.textures.Picture(material.mainTexture())};
      Instance instance = MakeInstance(model, mr.ColorForDraw(s));
      if (material.blend == engine::BlendMode::Transparent) {
        Transparent t;
        t.order = mr.sortingOrder;
        // The centre of the whole renderer's box stands for every sub-mesh, so they keep together
        // in the sorted list unless something else ties with them.
        t.depth = ViewDepth(mr.bounds().center);
        t.seq = seq;
        t.key = key;
        t.instances.push_back(instance);
        transparent_.push_back(std::move(t));
      } else {
        // The colour travels with the instance and isn't in the key: fifty props with the same
        // mesh, texture and lighting but different tints become one draw of fifty instances.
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
    // A flip is a negative size: 2 wide at scale 1.5, flipped, gives -3. That reverses the quad's
    // winding, which is harmless as Run turns face culling off.
    size = {size.x * scale.x * (sr.flipX ? -1.0f : 1.0f), size.y * scale.y * (sr.flipY ? -1.0f : 1.0f)};
    const Vec3 position = sr.transform().position();
    Color c = sr.color;
    const Color mc = sr.MaterialForDraw(0).color;
    c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
    Transparent t;
    t.order = sr.sortingOrder;
    t.depth = ViewDepth(position);
    t.seq = seq;
    // Sprites are unlit and go into the transparent list, whatever their material says about
    // either.
    t.key = DrawKey{quad, 0, false, false, r_.textures.Picture(sprite->texture)};
    // Takes only position and scale from the sprite's transform. Its rotation has no effect, as
    // the quad is turned to the camera.
    t.instances.push_back(MakeInstance(Billboard(camera_.transform(), position, size, sprite->pivot), c));
    transparent_.push_back(std::move(t));
    ++r_.stats->objects;
  }

  // Turns the line into a flat ribbon that faces the camera, as one triangle strip. Fewer than two
  // points make no line.
  void CollectLine(const engine::LineRenderer& lr, uint64_t seq) {
    const int n = lr.positionCount();
    if (n < 2) return;
    std::vector<Vec3> points;
    for (int i = 0; i < n; ++i) points.push_back(lr.WorldPosition(i));
    // Repeating the first point draws the closing segment.
    if (lr.loop) points.push_back(points.front());
    const Vec3 eye = camera_.transform().position();
    const float half = lr.width * 0.5f;
    Transparent t;
    for (size_t i = 0; i < points.size(); ++i) {
      // The direction at a point runs from its predecessor to its successor, which spreads a bend
      // over both segments. The ends have one neighbour only: of four points, point 0 uses p1 -
      // p0, point 1 uses p2 - p0 and point 3 uses p3 - p2.
      const Vec3 along = (points[std::min(i + 1, points.size() - 1)] - points[i == 0 ? 0 : i - 1]).normalized();
      Vec3 side = Vec3::Cross(along, (eye - points[i]).normalized()).normalized() * half;
      // An orthographic camera looks in the same direction everywhere, so the eye's position must
      // not tilt the ribbon.
      if (camera_.orthographic) side = Vec3::Cross(along, -camera_.transform().forward()).normalized() * half;
      // Two vertices for each point, on alternating sides, as a strip expects. Three points give
      // 18 floats: 6 vertices, 4 triangles.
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
    // The whole effect is one entry under one key, so it takes a single place among the other
    // transparent things, by the centre of its box.
    t.key = DrawKey{quad, 0, false, texture == nullptr, texture};
    t.order = ps.sortingOrder;
    t.depth = ViewDepth(ps.bounds().center);
    t.seq = seq;
    // Farthest first inside the effect too.
    std::vector<std::pair<float, const engine::Particle*>> order;
    for (const engine::Particle& p : ps.particles()) order.emplace_back(ViewDepth(ps.WorldPosition(p)), &p);
    // Instances of one draw call are blended in the order they are stored, so the sorting has to
    // be done before they are added.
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

  // Sets what stays the same for all of this camera's draws. What changes between draws is left to
  // Bind.
  void SetSceneUniforms(const Program& p) {
    glUniformMatrix4fv(p.Uniform("uViewProjection"), 1, GL_FALSE, &viewProjection_.m[0][0]);
    const Vec3 eye = camera_.transform().position();
    glUniform3f(p.Uniform("uCameraPosition"), eye.x, eye.y, eye.z);
    const bool reference = r_.look.reference;
    glUniform3fv(p.Uniform("uSky"), 1, reference ? kFlatAmbient : kSky);
    glUniform3fv(p.Uniform("uGround"), 1, kGround);
    glUniform1f(p.Uniform("uExposure"), kExposure);
    // The reference look takes light colours as stored, the other looks take them as linear light.
    lights_ = GatherLights(r_.engine.world(), reference);
    glUniform3f(p.Uniform("uLightDirection"), lights_.direction.x, lights_.direction.y, lights_.direction.z);
    glUniform3fv(p.Uniform("uLightColor"), 1, lights_.sun);
    glUniform1i(p.Uniform("uPointCount"), lights_.pointCount);
    glUniform4fv(p.Uniform("uPointPosition"), 4, &lights_.points[0][0]);
    glUniform3fv(p.Uniform("uPointColor"), 4, &lights_.pointColors[0][0]);
    const ShadowInfo& shadow = r_.shadow;
    if (r_.look.shadows) {
      glUniformMatrix4fv(p.Uniform("uShadowMatrix"), 1, GL_FALSE, shadow.matrix);
      glUniform1f(p.Uniform("uShadowNormalOffset"), shadow.on ? shadow.normalOffset : 0.0f);
      glUniform2f(p.Uniform("uShadowTexel"), shadow.texel, shadow.texel);
      glUniform1i(p.Uniform("uShadowMap"), 1);
      glActiveTexture(GL_TEXTURE1);
      // With no shadow map this frame, unit 1 is emptied so that an old map isn't left bound.
      glBindTexture(GL_TEXTURE_2D, shadow.on ? r_.shadowMap.texture() : 0);
    }
    glUniform1i(p.Uniform("uTexture"), 0);
    // Unit 0 has to be the active one on leaving. Bind only calls glBindTexture, and with unit 1
    // active it would replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
  }

  void Bind(const DrawKey& key) {
    const Program& p = r_.SceneProgram();
    glUniform1i(p.Uniform("uLit"), key.lit ? 1 : 0);
    glUniform1i(p.Uniform("uDisc"), key.disc ? 1 : 0);
    // The white texture stands in when there is none, so a picture from the previous draw doesn't
    // stay bound.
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
        // The null mesh is fine here: Bind reads only lit, disc and texture.
        Bind(DrawKey{nullptr, 0, false, false, nullptr});
        const float color[4] = {t.stripColor.r, t.stripColor.g, t.stripColor.b, t.stripColor.a};
        r_.DrawStrip(t.strip, color);
        ++i;
        continue;
      }
      // Takes the instances out of the entry, which is then empty. Its key stays and is still
      // compared and drawn with below.
      std::vector<Instance> run = std::move(t.instances);
      size_t j = i + 1;
      // Only direct neighbours may join, or the back-to-front order would break: entries with keys
      // A, A, B, A go out as three draws.
      for (; j < transparent_.size() && transparent_[j].strip.empty() && transparent_[j].key == t.key; ++j)
        run.insert(run.end(), transparent_[j].instances.begin(), transparent_[j].instances.end());
      Draw(t.key, run);
      i = j;
    }
  }

  // Each outline is drawn in two rounds, first the object's shape into the stencil, then a grown
  // shape where the stencil isn't marked. It switches programs, so it comes after all the scene's
  // draws.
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
      // Kept in a list because every part is drawn twice, and all parts must be in the stencil
      // before any rim is drawn. Otherwise the rim of one part would show on its neighbour.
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
      // All parts are given the centre of their joined box, not one each.
      glUniform3f(p.Uniform("uCenter"), around.center.x, around.center.y, around.center.z);
      // Seen through everything (OutlineAll), or only where in view.
      if (o->mode == engine::OutlineMode::OutlineVisible) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
      // The object's own shape marks the stencil; the grown shape is drawn around it.
      glClear(GL_STENCIL_BUFFER_BIT);
      // The first round leaves marks in the stencil alone: no colour, no depth.
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_FALSE);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      // The mark is written only where the depth test passes or is off. In OutlineVisible mode,
      // hidden pixels therefore keep their 0.
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glUniform2f(p.Uniform("uGrow"), 0, 0);
      for (auto& [mesh, instance] : parts) DrawAllSubMeshes(*mesh, instance);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      const float pixels = OutlinePixels(o->width);
      // Clip space is 2 wide across the viewport, so a pixel is 2 / viewW_: 3 pixels at a width of
      // 1080 give about 0.0056.
      glUniform2f(p.Uniform("uGrow"), pixels * 2 / viewW_, pixels * 2 / viewH_);
      glUniform4f(p.Uniform("uColor"), o->color.r, o->color.g, o->color.b, o->color.a);
      for (auto& [mesh, instance] : parts) DrawAllSubMeshes(*mesh, instance);
      glDepthMask(GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    // OutlineAll turns the depth test off, so it is put back on here.
    glEnable(GL_DEPTH_TEST);
  }

  // The outline's thickness on this screen: `width` is in points of a
  // 1080-pixel-wide phone screen, times 4 (the designers' 0.7 is a thin
  // but clear line), and never under a pixel and a half.
  float OutlinePixels(float width) const {
    // The minimum applies to screen pixels, before the scale. On a 540-wide screen, 0.7 gives 1.4,
    // raised to 1.5. At scale 0.5 that is 0.75 pixels in the target, and 1.5 again once the
    // picture is scaled up.
    return std::max(1.5f, width * 4.0f * static_cast<float>(engine::Camera::screenWidth()) / 1080.0f) * r_.look.scale;
  }

  void DrawAllSubMeshes(GpuMesh& mesh, const Instance& instance) {
    for (int s = 0; s < static_cast<int>(mesh.subMeshes.size()); ++s) r_.DrawInstances(mesh, s, &instance, 1);
  }

  Renderer::Impl& r_;
  engine::Camera& camera_;
  Mat4 viewProjection_, view_;
  float viewW_ = 1, viewH_ = 1;
  std::map<DrawKey, std::vector<Instance>> opaque_;
  Lights lights_;
  std::vector<Transparent> transparent_;
};

}  // namespace

// Has to run before RenderScene, whose passes read `shadow`. Cameras play no part: culling masks
// are ignored, and one map serves them all.
void Renderer::Impl::RenderShadowMap(bool always) {
  engine::World& world = engine.world();
  const Lights lights = GatherLights(world, false);
  shadow.on = false;
  if (!lights.haveSun) return;
  // What casts shadows: every opaque mesh that is drawn, grouped as the scene draws them.
  std::map<std::pair<GpuMesh*, int>, std::vector<Instance>> casters;
  engine::Bounds level;
  bool any = false;
  // Covers the light's direction and, below, each caster's mesh, sub-mesh and matrix. The light's
  // colour and intensity stay out, since they don't change the depths in the map.
  uint64_t signature = Mix(1469598103934665603ull, &lights.direction, sizeof lights.direction);
  for (engine::MeshRenderer* mr : world.FindObjectsOfType<engine::MeshRenderer>()) {
    if (!mr->isActiveAndEnabled()) continue;
    const engine::Mesh* mesh = mr->sharedMesh();
    if (!mesh || mesh->subMeshes.empty()) continue;
    const Mat4 model = mr->transform().localToWorldMatrix();
    bool casts = false;
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      const engine::Material& material = mr->MaterialForDraw(s);
      if (material.blend == engine::BlendMode::Transparent || !IsLit(material)) continue;
      casters[{&Upload(*mesh), s}].push_back(MakeInstance(model, Color::white()));
      signature = Mix(signature, &mesh, sizeof mesh);
      signature = Mix(signature, &s, sizeof s);
      signature = Mix(signature, model.m, sizeof model.m);
      casts = true;
    }
    if (!casts) continue;
    // The first box is taken as it is, so the default one isn't counted into the level.
    if (any) level.Encapsulate(mr->bounds());
    else level = mr->bounds();
    any = true;
  }
  if (!any) return;
  // Set before the early return: when the map is reused, the matrix, texel and offset in `shadow`
  // are still those it was drawn with.
  shadow.on = true;
  if (!always && signature == shadowSignature) return;  // nothing moved: the map stands
  shadowSignature = signature;

  // The light's frame: looking along its direction, fitted around the level's box.
  const Vec3 f = lights.direction.normalized();
  // For a light within about 8 degrees of vertical, the y axis is nearly parallel to `f` and the
  // cross product would come close to zero, so the x axis takes over.
  const Vec3 up = std::abs(f.y) > 0.99f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  const Vec3 r = Vec3::Cross(up, f).normalized();
  const Vec3 u = Vec3::Cross(f, r);
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  const Vec3 bmin = level.min(), bmax = level.max();
  // Each bit of the number picks max or min on one axis: corner 5, binary 101, is max x, min y,
  // max z.
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{corner & 1 ? bmax.x : bmin.x, corner & 2 ? bmax.y : bmin.y, corner & 4 ? bmax.z : bmin.z};
    const float c[3] = {Vec3::Dot(p, r), Vec3::Dot(p, u), Vec3::Dot(p, f)};
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], c[i]), hi[i] = std::max(hi[i], c[i]);
  }
  for (int i = 0; i < 3; ++i) lo[i] -= kShadowMargin, hi[i] += kShadowMargin;
  // World to texture space (0..1 on each axis; depth 0 nearest the light), and to clip space for drawing.
  const Vec3 axes[3] = {r, u, f};
  Mat4 toTexture, toClip;
  // Each row computes (p - lo) / span along one light axis, and the clip version is twice that
  // minus 1. With lo = -2 and hi = 6, a point at 2 gets 0.25 + 0.25 = 0.5 in the texture and 0.5 -
  // 0.5 = 0 in clip space.
  for (int row = 0; row < 3; ++row) {
    const float span = std::max(hi[row] - lo[row], 1e-3f);
    const float a[3] = {axes[row].x / span, axes[row].y / span, axes[row].z / span};
    for (int col = 0; col < 3; ++col) {
      toTexture.m[col][row] = a[col];
      toClip.m[col][row] = 2 * a[col];
    }
    toTexture.m[3][row] = -lo[row] / span;
    toClip.m[3][row] = -2 * lo[row] / span - 1;
  }
  std::memcpy(shadow.matrix, toTexture.m, sizeof shadow.matrix);
  shadow.texel = 1.0f / kShadowMapSize;
  // One and a half texels in world units, by the wider side of the map: a box 20 units wide gives
  // 1.5 x 20 / 1024, about 0.03.
  shadow.normalOffset = 1.5f * std::max(hi[0] - lo[0], hi[1] - lo[1]) / kShadowMapSize;

  shadowMap.BindForDrawing(kShadowMapSize);
  glViewport(0, 0, kShadowMapSize, kShadowMapSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the light, more on steep slopes, so that surfaces
  // don't shadow themselves.
  glPolygonOffset(1.5f, 2.0f);
  shadowDepth.Use();
  glUniformMatrix4fv(shadowDepth.Uniform("uViewProjection"), 1, GL_FALSE, &toClip.m[0][0]);
  const int before = stats->drawCalls;
  for (auto& [key, instances] : casters) DrawInstances(*key.first, key.second, instances.data(), instances.size());
  stats->shadowDrawCalls = stats->drawCalls - before;
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Defined here because ScenePass is local to this file. The header only declares the type, which
// is why its deleter is a function defined below.
struct Renderer::Impl::PreparedScene {
  std::vector<std::unique_ptr<ScenePass>> passes;
};

uint64_t Renderer::Impl::PrepareScene() {
  // Drops an earlier gathering that was not drawn.
  prepared.reset(new PreparedScene);
  uint64_t h = Mix(1469598103934665603ull, nullptr, 0);
  for (engine::Camera* camera : engine::Camera::allCameras(engine.world())) {
    prepared->passes.push_back(std::make_unique<ScenePass>(*this, *camera));
    const uint64_t pass = prepared->passes.back()->Prepare();
    h = Mix(h, &pass, sizeof pass);
  }
  // Gathered as linear light whatever the look, which isn't passed in here. The colours serve only
  // for the digest.
  const Lights l = GatherLights(engine.world(), false);
  h = Mix(h, &l.direction, sizeof l.direction);
  h = Mix(h, l.sun, sizeof l.sun);
  h = Mix(h, &l.pointCount, sizeof l.pointCount);
  h = Mix(h, l.points, sizeof l.points);
  return Mix(h, l.pointColors, sizeof l.pointColors);
}

void Renderer::Impl::PreparedDelete::operator()(PreparedScene* p) const { delete p; }

void Renderer::Impl::RenderScene(const SceneLook& frameLook) {
  if (!prepared) PrepareScene();
  look = frameLook;
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  // Straight onto the screen when nothing asks for a picture of its own.
  const bool offscreen = sceneOffscreen = look.scale < 1 || look.samples > 0 || look.postFilter;
  int sw = w, sh = h;
  if (offscreen) {
    sw = std::max(1, static_cast<int>(std::lround(w * look.scale)));
    sh = std::max(1, static_cast<int>(std::lround(h * look.scale)));
    // The rounded size changes the true ratio: 1080 x 0.67 is 723.6, so the target is 724 wide and
    // the scale becomes 0.6704. The camera rects are shrunk by this corrected value.
    look.scale = static_cast<float>(sw) / static_cast<float>(w);
    target.Bind(sw, sh, look.samples);
  } else {
    look.scale = 1;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  stats->sceneWidth = sw;
  stats->sceneHeight = sh;
  stats->samples = look.samples;
  glViewport(0, 0, sw, sh);
  // The whole picture is cleared, not just a rect left over from before, so areas that no camera
  // covers are black.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  for (auto& pass : prepared->passes) pass->Run();
  // A gathering is good for one drawing. Its passes hold references to the cameras, so they
  // shouldn't outlive the frame.
  prepared.reset();
}

void Renderer::Impl::PresentScene() {
  if (!sceneOffscreen) return;
  // A second call in the same frame does nothing.
  sceneOffscreen = false;
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  const int sw = target.width(), sh = target.height();
  glDisable(GL_SCISSOR_TEST);
  if (look.postFilter) {
    // Comes before the window's framebuffer is bound, as resolving changes the framebuffer
    // bindings.
    const GLuint picture = target.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    present.Use();
    glUniform1i(present.Uniform("uScene"), 0);
    // One texel of the scene picture, which may be smaller than the screen.
    glUniform2f(present.Uniform("uTexel"), 1.0f / sw, 1.0f / sh);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, picture);
    glBindVertexArray(presentVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats->drawCalls;
  } else {
    target.BlitTo(0, w, h);
  }
  // Whatever is drawn next gets the full screen, not the scaled scene's viewport.
  glViewport(0, 0, w, h);
}

}  // namespace gl
