/*
 * Turns the engine's current world into one picture per frame, with GL objects held in Impl and
 * per-frame choices gathered in a SceneLook. Create builds the shader programs and registers the
 * renderer as an engine system; from then on Draw calls Render, which can first compare a digest
 * of scene, UI and settings with the last one and stop there. Otherwise it runs the shadow, scene,
 * present and UI passes in that order. Meshes are uploaded once and cached by address, and their
 * instances go through one shared buffer refilled before each draw call.
 */
#include "render_gl/gl_renderer.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "render_gl/renderer_impl.h"

namespace gl {
namespace {

// Points the instance attributes (model matrix, colour) of the bound VAO at the instance buffer.
void BindInstanceAttributes(GLuint instanceBuffer) {
  // glVertexAttribPointer records the buffer bound at that moment, so this bind comes first.
  // Refilling the buffer later leaves the VAO valid.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(3 + i);
    // Five vec4s at byte offsets 0, 16, 32, 48 (matrix) and 64 (colour), so Instance must begin
    // with those 80 bytes in that order.
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(i * 16)));
    glVertexAttribDivisor(3 + i, 1);
  }
}

// Where pictures are looked up: the content folder's resources, then the
// generated content's.
std::vector<std::filesystem::path> ResourceFolders(const engine::Engine& e) {
  std::vector<std::filesystem::path> dirs{e.config().contentDir / "resources"};
  if (!e.config().generatedDir.empty()) dirs.push_back(e.config().generatedDir / "resources");
  return dirs;
}

}  // namespace

GpuMesh::~GpuMesh() {
  // A name of 0 means that object was not generated.
  if (vao) glDeleteVertexArrays(1, &vao);
  if (vertices) glDeleteBuffers(1, &vertices);
  if (indices) glDeleteBuffers(1, &indices);
}

Renderer::Impl::Impl(engine::Engine& e) : engine(e), textures(ResourceFolders(e)) {
  glGenBuffers(1, &instanceBuffer);

  glGenVertexArrays(1, &stripVao);
  glGenBuffers(1, &stripBuffer);
  glBindVertexArray(stripVao);
  glBindBuffer(GL_ARRAY_BUFFER, stripBuffer);
  // Only positions come from an array here; the other attributes stay disabled, so DrawStrip can
  // give them constant values.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glBindVertexArray(0);

  glGenVertexArrays(1, &uiVao);
  glGenBuffers(1, &uiBuffer);
  glBindVertexArray(uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer);
  glEnableVertexAttribArray(0);
  // UiVertex must keep this layout: position at byte 0, uv at 8, four colour floats at 16.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<const void*>(16));
  glBindVertexArray(0);
  glGenVertexArrays(1, &presentVao);  // the post filter's triangle has no attributes
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
}

// These deletes need the GL context still current, so the renderer has to go before its Surface.
Renderer::Impl::~Impl() {
  meshes.clear();
  glDeleteBuffers(1, &instanceBuffer);
  glDeleteVertexArrays(1, &stripVao);
  glDeleteBuffers(1, &stripBuffer);
  glDeleteVertexArrays(1, &uiVao);
  glDeleteBuffers(1, &uiBuffer);
  glDeleteVertexArrays(1, &presentVao);
}

const Program& Renderer::Impl::SceneProgram() const {
  if (look.reference) return sceneReference;
  return look.shadows ? sceneHigh : sceneLow;
}

GpuMesh& Renderer::Impl::Upload(const engine::Mesh& mesh) {
  // The lookup inserts an empty slot for a new mesh. The key is the address alone, so vertices
  // edited in place after the first upload are not sent again.
  auto& slot = meshes[&mesh];
  if (slot) return *slot;
  slot = std::make_unique<GpuMesh>();
  GpuMesh& g = *slot;
  // Primitives and props live as long as the process or their asset; pin
  // the mesh so its address is not reused while the cache names it.
  g.keep = engine::Meshes::Find(engine.resources(), mesh.name);
  // The name may lead to a different mesh object; holding that one would not keep this address
  // alive.
  if (g.keep.get() != &mesh) g.keep.reset();
  g.subMeshes = mesh.subMeshes;
  std::vector<float> data;
  data.reserve(mesh.vertices.size() * 8);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const engine::Vec3 p = mesh.vertices[i];
    // Missing normals point up and missing uvs are zero, so short arrays still give every vertex
    // its eight floats (32 bytes: normal at 12, uv at 24).
    const engine::Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : engine::Vec3{0, 1, 0};
    const engine::Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : engine::Vec2{};
    data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
  }
  glGenVertexArrays(1, &g.vao);
  glBindVertexArray(g.vao);
  glGenBuffers(1, &g.vertices);
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<const void*>(24));
  glGenBuffers(1, &g.indices);
  // The index buffer binding is stored in the VAO, so it must be made while the VAO is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  BindInstanceAttributes(instanceBuffer);
  glBindVertexArray(0);
  return g;
}

void Renderer::Impl::DrawInstances(GpuMesh& mesh, int subMesh, const Instance* instances, size_t count) {
  if (count == 0 || subMesh < 0 || subMesh >= static_cast<int>(mesh.subMeshes.size())) return;
  const engine::SubMesh& s = mesh.subMeshes[static_cast<size_t>(subMesh)];
  if (s.indexCount == 0) return;
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  // For 100 instances, batching makes one call of 100; without it the loop makes 100 calls of one.
  const size_t step = batching ? count : 1;
  for (size_t first = 0; first < count; first += step) {
    const size_t n = std::min(step, count - first);
    // glBufferData gives the buffer fresh contents each time, so draws already issued keep the
    // instances they were given.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Instance)), instances + first, GL_STREAM_DRAW);
    // indexStart counts indices while GL wants bytes: a start of 300 becomes offset 1200.
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(static_cast<uintptr_t>(s.indexStart) * sizeof(uint32_t)),
                            static_cast<GLsizei>(n));
    ++stats->drawCalls;
    stats->triangles += static_cast<int>(s.indexCount / 3 * n);
  }
}

void Renderer::Impl::DrawStrip(const std::vector<float>& vertices, const float color[4]) {
  // Nine floats are three points, the shortest strip that holds a triangle.
  if (vertices.size() < 9) return;
  glBindVertexArray(stripVao);
  glBindBuffer(GL_ARRAY_BUFFER, stripBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
               GL_STREAM_DRAW);
  // Constant attributes stand in for the instance ones: no transform, one colour.
  const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // These values are context state, not VAO state, and apply because stripVao leaves arrays 3 to 7
  // disabled.
  for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(3 + i, identity[i]);
  glVertexAttrib4fv(7, color);
  glVertexAttrib3f(1, 0, 1, 0);
  glVertexAttrib2f(2, 0, 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 3));
  ++stats->drawCalls;
  // Each point after the second adds a triangle: 12 floats are 4 points, so 2 triangles.
  stats->triangles += static_cast<int>(vertices.size() / 3 - 2);
}

Renderer::Renderer(engine::Engine& engine) : engine_(engine) {}

std::unique_ptr<Renderer> Renderer::Create(engine::Engine& engine, std::string& error) {
  std::unique_ptr<Renderer> r(new Renderer(engine));
  r->impl_ = std::make_unique<Impl>(engine);
  Impl& impl = *r->impl_;
  // The chain stops at the first program that fails, so `error` keeps that one's log.
  if (!impl.sceneHigh.Build(kSceneVertex, kSceneFragment, error, "#define SHADOWS\n") ||
      !impl.sceneLow.Build(kSceneVertex, kSceneFragment, error) ||
      !impl.sceneReference.Build(kSceneVertex, kSceneFragment, error, "#define REFERENCE\n") ||
      !impl.shadowDepth.Build(kShadowVertex, kShadowFragment, error) ||
      !impl.present.Build(kPresentVertex, kPresentFragment, error) || !impl.outline.Build(kOutlineVertex, kOutlineFragment, error) || !impl.ui.Build(kUiVertex, kUiFragment, error))
    return nullptr;
  if (auto mesh = engine::Meshes::Primitive("Quad")) {
    impl.Upload(*mesh);
  }
  // Software rasterizers start with multisampling off, so high quality falls to the post filter;
  // SetMultisampling can still turn it on.
  r->multisampling_ = !r->softwareRasterizer();
  // To measure the game against the way it drew before (bench/README.md).
  if (const char* old = std::getenv("KNK_REFERENCE_LOOK"); old && std::string(old) == "1") r->reference_ = true;
  // Registered only once everything is built, so a failed Create leaves nothing in the engine's
  // list.
  engine.AddSystem(r.get());
  return r;
}

Renderer::~Renderer() { engine_.RemoveSystem(this); }

void Renderer::Draw() {
  if (drawing_) Render();
  // Read after Render, which sets unchanged_; a skipped frame counts as not drawn, and EndFrame
  // then leaves the text cache alone.
  drew_ = drawing_ && !unchanged_;
}

void Renderer::EndFrame() {
  if (drew_) impl_->texts.EndFrame();
}

void Renderer::SetResolutionScale(float scale) { resolutionScale_ = std::clamp(scale, 0.25f, 1.0f); }

bool Renderer::multisamplingAvailable() const { return impl_->maxSamples >= 2; }

bool Renderer::softwareRasterizer() const {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string renderer = name ? name : "";
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (renderer.find(software) != std::string::npos) return true;
  return false;
}

void Renderer::Render() {
  const FrameStats shown = stats_;
  stats_ = {};
  impl_->stats = &stats_;
  impl_->batching = batching_;
  unchanged_ = false;
  if (skipUnchanged_) {
    // Settings that change the picture without touching the scene. A scale of 1 gives 4096 and
    // High adds 31, well below the two flag bits at 20 and 21.
    const uint64_t settings = static_cast<uint64_t>(quality_) * 31 + static_cast<uint64_t>(resolutionScale_ * 4096) +
                              (overlay_ ? 1u << 20 : 0) + (reference_ ? 1u << 21 : 0);
    // Multiplying between the parts makes their order count, so equal scene and UI digests do not
    // simply cancel out.
    const uint64_t digest = (impl_->PrepareScene() * 1099511628211ull ^ impl_->PrepareUi()) * 1099511628211ull ^ settings;
    // The overlay shows changing figures such as the frame time, so it always forces a draw.
    if (!invalid_ && digest == lastDigest_ && !overlay_) {
      unchanged_ = true;
      stats_ = shown;  // what the screen shows is still the last frame drawn
      // No pass will use what was prepared for this frame, so it is dropped rather than left for
      // the next one.
      impl_->prepared.reset();
      impl_->uiPrepared = false;
      return;
    }
    lastDigest_ = digest;
  }
  invalid_ = false;
  SceneLook look;
  // With the reference look the other fields keep SceneLook's defaults, and neither quality nor
  // resolution scale has an effect.
  look.reference = reference_;
  if (!reference_) {
    const bool high = quality_ == Quality::High;
    look.shadows = high;
    // At most 4 samples, fewer if the context's limit is lower; 0 turns multisampling off.
    look.samples = high && multisampling_ && multisamplingAvailable() ? std::min(4, impl_->maxSamples) : 0;
    // A scene drawn smaller is smoothed by being scaled up: no filter then.
    look.postFilter = high && look.samples == 0 && resolutionScale_ >= 1;
    look.scale = resolutionScale_;
  }
  // Timed, each pass waits for the one before to be done.
  using Clock = std::chrono::steady_clock;
  Clock::time_point mark = Clock::now();
  // GL calls return before the GPU has done the work, so glFinish comes before the clock is read.
  // Moving `mark` on makes each lap cover one pass.
  auto lap = [&](double& ms) {
    if (!timePasses_) return;
    glFinish();
    const Clock::time_point now = Clock::now();
    ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
  };
  if (timePasses_) {
    glFinish();
    mark = Clock::now();
  }
  if (look.shadows) {
    impl_->RenderShadowMap(timePasses_);
    lap(stats_.shadowMs);
  }
  impl_->RenderScene(look);
  lap(stats_.sceneMs);
  impl_->PresentScene();
  lap(stats_.presentMs);
  impl_->RenderUi();
  if (overlay_) impl_->RenderOverlay(frameMs_);
  lap(stats_.uiMs);
}

void Renderer::Finish() const { glFinish(); }

size_t Renderer::textureBytes() const { return impl_->textures.bytes(); }

std::vector<uint8_t> Renderer::ReadPixels(int& width, int& height) const {
  width = engine_.platform().screenWidth;
  height = engine_.platform().screenHeight;
  std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> rows(bottomUp.size());
  const size_t row = static_cast<size_t>(width) * 4;
  // GL's first row is the bottom one: at height 960, output row 0 is copied from row 959.
  for (int y = 0; y < height; ++y)
    std::memcpy(rows.data() + static_cast<size_t>(y) * row, bottomUp.data() + static_cast<size_t>(height - 1 - y) * row,
                row);
  // Blending can leave any alpha in the framebuffer, which would show as transparency in a saved
  // picture.
  for (size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
  return rows;
}

bool SavePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
             std::string& error) {
  if (rgba.size() < static_cast<size_t>(width) * height * 4) {
    error = "no picture to save";
    return false;
  }
  // The surface borrows the pixels without copying, so `rgba` must outlive it; freeing the surface
  // leaves them alone. ABGR8888 means bytes R, G, B, A on little-endian machines.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_ABGR8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  // Written beside and renamed, so nobody ever reads half a picture.
  const std::filesystem::path part = file.string() + ".part";
  bool ok = IMG_SavePNG(s, part.string().c_str()) == 0;
  if (!ok) error = IMG_GetError();
  SDL_FreeSurface(s);
  std::error_code ec;
  if (ok) std::filesystem::rename(part, file, ec);
  // `ec` matters only after a successful write, so a failed save keeps the image library's
  // message.
  if (ok && ec) {
    error = ec.message();
    ok = false;
  }
  // A failed removal is ignored, leaving `error` with the first cause.
  if (!ok) std::filesystem::remove(part, ec);
  return ok;
}

}  // namespace gl
