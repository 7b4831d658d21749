// The UI canvas over the scene: images (sprites, colours, fills) and texts,
// in the order presses hit them (canvas sorting order, then hierarchy), and
// the debug overlay over everything.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <unistd.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "render_gl/renderer_impl.h"

namespace gl {
namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// One object to draw. `index` is its place in the hierarchy walk and `canvas` is the index of its
// nearest canvas, so canvases of equal sorting order stay whole and do not mix their elements.
struct Element {
  engine::GameObject* object;
  engine::UiFrame frame;
  int sortingOrder, canvas, index;
  auto key() const { return std::tie(sortingOrder, canvas, index); }
};

// Skips disabled components, so a disabled one ahead of an enabled one does not hide it.
template <class T>
T* EnabledOn(const engine::GameObject& object) {
  for (T* c : object.GetComponents<T>())
    if (c->enabled()) return c;
  return nullptr;
}

// The same walk as the UI's hit test: the outermost canvas is the screen.
void Collect(engine::GameObject& object, const engine::UiFrame& parent, bool onCanvas, int sortingOrder, int canvas,
             int& counter, std::vector<Element>& out) {
  // Returning here leaves out the whole subtree, and it takes no index.
  if (!object.activeInHierarchy()) return;
  const int index = counter++;
  engine::UiFrame frame;
  if (engine::Canvas* c = object.GetComponent<engine::Canvas>()) {
    // A disabled canvas hides everything below it, nested canvases included.
    if (!c->enabled()) return;
    // Only the outermost canvas takes the screen's frame; a nested one is laid out in its parent
    // like any other child. Its sorting order replaces the outer one and is not added to it.
    frame = onCanvas ? engine::ChildFrame(object, parent) : engine::ScreenFrame();
    onCanvas = true;
    sortingOrder = c->sortingOrder;
    canvas = index;
  } else {
    // Above the first canvas there is no layout yet, so the frame is passed down unchanged, and
    // graphics there are not collected.
    frame = onCanvas ? engine::ChildFrame(object, parent) : parent;
  }
  if (onCanvas && EnabledOn<engine::Graphic>(object)) out.push_back({&object, frame, sortingOrder, canvas, index});
  for (engine::Transform* child : object.transform().children())
    Collect(child->gameObject(), frame, onCanvas, sortingOrder, canvas, counter, out);
}

// A button's look: pressed while a held pointer is on it, dimmed when it cannot be pressed.
constexpr float kPressedTint = 0.78f;
// The tint multiplies the colour channels and the alpha separately: an opaque white button that
// cannot be pressed is drawn as 0.78 grey at half opacity.
constexpr float kDisabledTint = 0.78f, kDisabledAlpha = 0.5f;

// Gathers triangles in the renderer's own vertex and batch lists, and Flush draws them. As the
// lists outlive the builder, one builder can fill them and a later one can flush them.
class UiBuilder {
 public:
  enum Keep { kKeep };
  // Starts a new picture: whatever was built and not yet flushed is dropped.
  explicit UiBuilder(Renderer::Impl& r) : r_(r), batches_(r.uiBatches) {
    r_.uiVertices.clear();
    batches_.clear();
  }
  // Over what was built already.
  UiBuilder(Renderer::Impl& r, Keep) : r_(r), batches_(r.uiBatches) {}

  // `uv0` belongs to the rect's (x, y) corner and `uv1` to the opposite one. The two triangles
  // share the diagonal between them.
  void Quad(Rect rect, Vec2 uv0, Vec2 uv1, Color c, const Texture* texture) {
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    Triangle({x0, y0}, {x1, y0}, {x1, y1}, {uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, c, texture);
    Triangle({x0, y0}, {x1, y1}, {x0, y1}, {uv0.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}, c, texture);
  }

  // Extends the last batch while the texture stays the same. Textures in the order A, A, B, A give
  // three batches: joining the last A to the first would draw it under B.
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 ua, Vec2 ub, Vec2 uc, Color k, const Texture* texture) {
    // A shape without a picture uses the white texture, so plain colours go through the same
    // shader and vertex format.
    const GLuint id = texture ? texture->id : r_.textures.white().id;
    if (batches_.empty() || batches_.back().texture != id)
      batches_.push_back({id, static_cast<GLint>(r_.uiVertices.size()), 0});
    for (auto [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}})
      r_.uiVertices.push_back({p.x, p.y, uv.x, uv.y, k.r, k.g, k.b, k.a});
    batches_.back().count += 3;
  }

  // A sector of `rect` from `startDegrees` (counter-clockwise from +x),
  // sweeping `sweepDegrees` (negative: clockwise), as a fan from the centre.
  void Radial(Rect rect, float startDegrees, float sweepDegrees, Color c, const Texture* texture) {
    const Vec2 centre = rect.center();
    const float hw = rect.width * 0.5f, hh = rect.height * 0.5f;
    // An empty rect would divide by zero in the uv step below, and a zero sweep has no area.
    if (hw <= 0 || hh <= 0 || sweepDegrees == 0) return;
    auto edge = [&](float degrees) {
      const float a = degrees * 3.14159265f / 180.0f;
      const float dx = std::cos(a), dy = std::sin(a);
      // Distance from the centre to the nearer of the vertical and horizontal sides along the
      // angle. In a 100 x 100 rect it is 50 at 0 degrees and about 70.7 at 45, which is the
      // corner. Directions nearly parallel to a side get a huge distance, so the other side
      // decides.
      const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
      return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    // The uv follows the position in the rect, so the sector uncovers the picture without bending
    // or squeezing it.
    auto uv = [&](Vec2 p) { return Vec2{(p.x - rect.x) / rect.width, (p.y - rect.y) / rect.height}; };
    // Angles along the sweep, with the rect's corners put in so its edges stay straight.
    std::vector<float> angles{startDegrees};
    // The corners lie at 45 degrees only in a square: for a 200 x 100 rect this is about 26.6,
    // which puts the others at 153.4, 206.6 and 333.4.
    const float cornerAngle = std::atan2(hh, hw) * 180.0f / 3.14159265f;
    const float corners[4] = {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle};
    const float lo = std::min(startDegrees, startDegrees + sweepDegrees), hi = std::max(startDegrees, startDegrees + sweepDegrees);
    // Goes through whole turns, since a sweep may start below 0 or run past 360. From -90 sweeping
    // -90 in a square, base is -360 and only the corner at -135 lies strictly inside.
    for (float base = std::floor(lo / 360.0f) * 360.0f; base <= hi; base += 360.0f)
      for (float corner : corners)
        if (base + corner > lo && base + corner < hi) angles.push_back(base + corner);
    angles.push_back(startDegrees + sweepDegrees);
    // A clockwise sweep was added from high to low; sorting makes neighbours in the list
    // neighbours on the rim. From 90 sweeping -90 in a square, the list is 0, 45, 90 and gives two
    // triangles.
    std::sort(angles.begin(), angles.end());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
      const Vec2 p = edge(angles[i]), q = edge(angles[i + 1]);
      Triangle(centre, p, q, uv(centre), uv(p), uv(q), c, texture);
    }
  }

  void Flush(int screenW, int screenH, FrameStats& stats) {
    if (r_.uiVertices.empty()) return;
    // The program must be in use before its uniforms are set, as glUniform acts on the current
    // program.
    r_.ui.Use();
    glUniform2f(r_.ui.Uniform("uScreen"), static_cast<float>(screenW), static_cast<float>(screenH));
    glUniform1i(r_.ui.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(r_.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r_.uiBuffer);
    // All vertices go up in one piece before the loop, because each batch's `first` counts from
    // the start of the whole list.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r_.uiVertices.size() * sizeof(UiVertex)),
                 r_.uiVertices.data(), GL_STREAM_DRAW);
    for (const Renderer::Impl::UiBatch& b : batches_) {
      glBindTexture(GL_TEXTURE_2D, b.texture);
      glDrawArrays(GL_TRIANGLES, b.first, b.count);
      ++stats.drawCalls;
    }
    // Emptied after drawing, so a later builder made with kKeep does not draw the same triangles
    // twice.
    batches_.clear();
    r_.uiVertices.clear();
  }

 private:
  Renderer::Impl& r_;
  std::vector<Renderer::Impl::UiBatch>& batches_;
};

// A partly filled image shows a cut-out of its picture at full scale: the rect and the uv range
// shrink together.
void DrawImage(UiBuilder& ui, const engine::Image& image, Rect rect, Color c, const Texture* texture) {
  const float amount = image.fillAmount();
  switch (image.fillMethod) {
    case engine::FillMethod::None: ui.Quad(rect, {0, 0}, {1, 1}, c, texture); break;
    case engine::FillMethod::Horizontal: {
      Rect part = rect;
      part.width *= amount;
      // Origin 1 fills from the right: at 0.25 of a rect 200 wide the part is 50 wide and starts
      // 150 in, and u runs from 0.75 to 1.
      if (image.fillOrigin == 1) part.x = rect.x + rect.width - part.width;
      const float u0 = (part.x - rect.x) / std::max(rect.width, 1e-6f);
      ui.Quad(part, {u0, 0}, {u0 + amount, 1}, c, texture);
      break;
    }
    case engine::FillMethod::Vertical: {
      Rect part = rect;
      part.height *= amount;
      // Screen y grows upwards, so origin 1 keeps the part at the top, and v0 moves up with it.
      if (image.fillOrigin == 1) part.y = rect.y + rect.height - part.height;
      const float v0 = (part.y - rect.y) / std::max(rect.height, 1e-6f);
      ui.Quad(part, {0, v0}, {1, v0 + amount}, c, texture);
      break;
    }
    case engine::FillMethod::Radial360: {
      // Origins 0 bottom, 1 right, 2 top, 3 left.
      static constexpr float kStart[4] = {-90, 0, 90, 180};
      // Clamped so that an origin outside 0 to 3 cannot read past the table.
      const float start = kStart[std::clamp(image.fillOrigin, 0, 3)];
      const float sweep = image.fillAngle() * (image.fillClockwise ? -1.0f : 1.0f);
      // A full image needs only the two triangles of a quad, not a fan.
      if (amount >= 1) ui.Quad(rect, {0, 0}, {1, 1}, c, texture);
      else ui.Radial(rect, start, sweep, c, texture);
      break;
    }
  }
}

// The rendered letters of a text and where they go on the screen: wrapped
// at the rect's width, aligned in the rect (and running out of it when they
// do not fit). Null when there is nothing to draw.
const Texture* PlaceText(TextCache& texts, const engine::Text& text, const engine::UiFrame& frame, Rect& at) {
  const Rect rect = frame.rect();
  // The alignment is read as a 3 x 3 grid, row by row from the top left: value 5 gives column 2
  // and row 1, the right edge at middle height.
  const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
  const TextAlign align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
  const float scale = std::abs(frame.scale.y);
  // Letters are rendered at their final size on the screen, not stretched afterwards: font size 20
  // at scale 1.5 is rendered at 30 pixels.
  const int pixelSize = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
  if (pixelSize <= 0 || rect.width <= 0) return nullptr;
  const Texture* t = texts.Get(text.text, pixelSize, static_cast<int>(rect.width), align);
  if (!t) return nullptr;
  const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
  const float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) * 0.5f : rect.x + rect.width - w;
  const float y = row == 0 ? rect.y + rect.height - h : row == 1 ? rect.y + (rect.height - h) * 0.5f : rect.y;
  // Whole pixel positions line the texture's pixels up with the screen's, so the letters are not
  // blurred by filtering. `at` is written only when a texture is returned.
  at = {std::round(x), std::round(y), w, h};
  return t;
}

void DrawText(UiBuilder& ui, TextCache& texts, const engine::Text& text, const engine::UiFrame& frame, Color c) {
  Rect at;
  const Texture* t = PlaceText(texts, text, frame, at);
  if (!t) return;
  const float w = at.width, h = at.height;
  const float scale = std::abs(frame.scale.y);
  if (text.outlineColor.a > 0 && text.outlineWidth > 0) {
    // The same letters in the rim's colour, shifted around the eight
    // compass points, under the letters themselves.
    const float d = std::max(1.0f, std::round(text.outlineWidth * scale));
    // The rim fades with the text: an outline alpha of 0.8 on a text at 0.5 gives 0.4.
    const Color rim{text.outlineColor.r, text.outlineColor.g, text.outlineColor.b, text.outlineColor.a * c.a};
    constexpr float kDiagonal = 0.7071f;
    const Vec2 offsets[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                            {kDiagonal, kDiagonal}, {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
    // Offsets are rounded too: at a distance of 3 the diagonal copies move 2 pixels each way, and
    // at 1 they still move 1. The copies share the letters' texture, so they add no batch of their
    // own.
    for (Vec2 o : offsets)
      ui.Quad({at.x + std::round(o.x * d), at.y + std::round(o.y * d), w, h}, {0, 0}, {1, 1}, rim, t);
  }
  ui.Quad(at, {0, 0}, {1, 1}, c, t);
}

// Resident memory of the process, in bytes.
size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second number in statm is the resident size, counted in pages. If the file cannot be
    // opened or parsed, the result is 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Builds the canvas's triangles without drawing them and returns a digest of them, so equal
// digests let a caller take the UI as unchanged. The triangles wait in the shared lists for
// RenderUi; a fresh UiBuilder made in between would discard them.
uint64_t Renderer::Impl::PrepareUi() {
  std::vector<Element> elements;
  int counter = 0;
  for (engine::GameObject* root : engine.world().roots())
    Collect(*root, engine::ScreenFrame(), false, 0, 0, counter, elements);
  // Sorted from back to front, since later triangles cover earlier ones. The counter runs on
  // across all roots, so no two elements have the same key.
  std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) { return a.key() < b.key(); });

  // The buttons a held pointer is on now.
  std::vector<engine::GameObject*> pressed;
  const engine::InputState& in = engine.input();
  std::vector<Vec2> held;
  // The mouse and each touch still down are tested separately, so several buttons can look pressed
  // at once.
  if (in.GetMouseButton(0)) held.push_back({in.mousePosition().x, in.mousePosition().y});
  for (const engine::Touch& t : in.touches())
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) held.push_back(t.position);
  for (Vec2 p : held)
    if (engine::GameObject* b = engine::PressHandlerOf(engine.ui().Raycast(p))) pressed.push_back(b);

  UiBuilder ui(*this);
  const uint64_t rendersBefore = texts.renders();
  for (const Element& e : elements) {
    for (engine::Graphic* g : e.object->GetComponents<engine::Graphic>()) {
      if (!g->enabled()) continue;
      Color c = g->color;
      c.a = g->EffectiveAlpha();
      // Only a button on the graphic's own object tints it; a label on a child object keeps its
      // own colour. Being unable to press takes precedence over being pressed.
      if (engine::Button* b = EnabledOn<engine::Button>(*e.object)) {
        if (!b->IsInteractable()) {
          c = {c.r * kDisabledTint, c.g * kDisabledTint, c.b * kDisabledTint, c.a * kDisabledAlpha};
        } else if (std::find(pressed.begin(), pressed.end(), e.object) != pressed.end()) {
          c = {c.r * kPressedTint, c.g * kPressedTint, c.b * kPressedTint, c.a};
        }
      }
      // Left out before the count and before any text is rendered, so invisible graphics cost
      // neither.
      if (c.a <= 0) continue;
      ++stats->uiElements;
      if (auto* image = dynamic_cast<engine::Image*>(g)) {
        // A run-time picture takes precedence over the sprite path; an override without a picture
        // falls back to the path.
        const Texture* picture = image->overrideSprite && image->overrideSprite->picture
                                     ? textures.RuntimePicture(image->overrideSprite->picture)
                                     : textures.SpritePicture(engine.resources(), image->sprite);
        DrawImage(ui, *image, e.frame.rect(), c, picture);
      } else if (auto* text = dynamic_cast<engine::Text*>(g)) {
        DrawText(ui, texts, *text, e.frame, c);
      }
    }
  }
  stats->textsRendered = static_cast<int>(texts.renders() - rendersBefore);
  uiPrepared = true;
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  // Digest: the screen, every triangle and the texture it is drawn with (a
  // changed text is a texture of its own: the one it replaces is still kept).
  uint64_t digest = 1469598103934665603ull;
  // Each byte is xored in and the sum multiplied, wrapping at 64 bits, so the order of the data
  // matters as well as its content.
  auto mix = [&digest](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) digest = (digest ^ p[i]) * 1099511628211ull;
  };
  mix(&w, sizeof w);
  mix(&h, sizeof h);
  mix(uiVertices.data(), uiVertices.size() * sizeof(UiVertex));
  for (const UiBatch& b : uiBatches) mix(&b, sizeof b);
  return digest;
}

// Goes through the same placement and cache as drawing, so measuring a text first also renders the
// letters that drawing will use. On false, `box` keeps its old value.
bool Renderer::TextBox(const engine::Text& text, const engine::UiFrame& frame, engine::Rect& box) {
  return PlaceText(impl_->texts, text, frame, box) != nullptr;
}

void Renderer::Impl::RenderUi() {
  // Builds the UI here if nobody prepared it for this frame. The flag is then cleared, so the next
  // frame cannot reuse old triangles.
  if (!uiPrepared) PrepareUi();
  uiPrepared = false;
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  glViewport(0, 0, w, h);
  // The order of the triangles alone decides what covers what, so depth left over from the scene
  // must not reject any.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  // Alpha has factors of its own so that coverage adds up: 0.5 drawn over an opaque 1 gives 0.5 +
  // 0.5 = 1. With the colour factors it would fall to 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  UiBuilder ui(*this, UiBuilder::kKeep);
  ui.Flush(w, h, *stats);
}

// Has to follow RenderUi: its builder empties the shared lists, and it sets neither viewport nor
// blending itself. The draw calls it prints do not include its own.
void Renderer::Impl::RenderOverlay(double frameMs) {
  const int w = engine.platform().screenWidth, h = engine.platform().screenHeight;
  char line[160];
  std::snprintf(line, sizeof line, "%.2f ms  draw calls %d  objects %d  ui %d  memory %.1f MB", frameMs,
                stats->drawCalls, stats->objects, stats->uiElements,
                static_cast<double>(ResidentBytes()) / (1024.0 * 1024.0));
  // A sixtieth of the screen's height, but at least 12 pixels: 1080 gives 18, while 600 would give
  // 10 and is raised to 12.
  const int size = std::max(12, h / 60);
  UiBuilder ui(*this);
  const Texture* t = texts.Get(line, size, w, TextAlign::Left);
  const float th = t ? static_cast<float>(t->height) : static_cast<float>(size);
  // The strip is 8 pixels taller than the text and touches the top edge, which leaves 4 pixels
  // above and below the letters. It is drawn even when no font is available.
  ui.Quad({0, static_cast<float>(h) - th - 8, static_cast<float>(w), th + 8}, {0, 0}, {1, 1}, {0, 0, 0, 0.6f}, nullptr);
  if (t) ui.Quad({4, static_cast<float>(h) - th - 4, static_cast<float>(t->width), th}, {0, 0}, {1, 1}, Color::white(), t);
  ui.Flush(w, h, *stats);
}

}  // namespace gl
