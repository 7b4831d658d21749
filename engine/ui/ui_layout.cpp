// Rects, canvases, groups and graphics: how UI elements sit on the screen and
// what their canvas groups allow.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"

namespace engine {

// Works in the parent's units and turns to pixels only for the origin. With a parent of 800x600 at
// origin 0 and scale 2, both anchors and the pivot at 0.5, size 100x50 and no offset, the pivot
// lands on pixel (800, 600) and the origin on (700, 550).
UiFrame RectTransform::Place(const UiFrame& parent, Vec3 localScale) const {
  const Vec2 aMin{anchorMin.x * parent.size.x, anchorMin.y * parent.size.y};
  const Vec2 aMax{anchorMax.x * parent.size.x, anchorMax.y * parent.size.y};
  const Vec2 span = aMax - aMin;
  UiFrame out;
  // Size is added to the anchor span, so a negative one is a margin: anchors 0..1 on an 800 wide
  // parent with size.x -40 give 760.
  out.size = span + size;
  out.scale = {parent.scale.x * localScale.x, parent.scale.y * localScale.y};
  // The pivot sits at the anchor point (between the anchors, as far as the
  // pivot is across the element) plus the anchored position.
  const Vec2 pivotLocal = aMin + Vec2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition;
  const Vec2 pivotScreen = parent.origin + Vec2{pivotLocal.x * parent.scale.x, pivotLocal.y * parent.scale.y};
  out.origin = pivotScreen - Vec2{out.size.x * pivot.x * out.scale.x, out.size.y * pivot.y * out.scale.y};
  return out;
}

// Worked out from the whole parent chain at each call; nothing is cached.
Rect RectTransform::screenRect() const { return FrameOf(gameObject()).rect(); }

UiFrame ScreenFrame(const PlatformSettings& screen) {
  UiFrame f;
  const float w = static_cast<float>(screen.screenWidth), h = static_cast<float>(screen.screenHeight);
  const float k = CanvasScale(w, h);
  // The size is in canvas units: w / k times the scale k gives the pixel width back.
  f.size = {w / k, h / k};
  f.scale = {k, k};
  return f;
}

Vec2 PointInFrame(const UiFrame& frame, Vec2 screenPoint) {
  // A zero scale is replaced by 1 to avoid dividing by zero. The result is not limited to the
  // frame.
  const float sx = frame.scale.x != 0 ? frame.scale.x : 1, sy = frame.scale.y != 0 ? frame.scale.y : 1;
  return {(screenPoint.x - frame.origin.x) / sx, (screenPoint.y - frame.origin.y) / sy};
}

Vec2 ScreenToCanvas(const PlatformSettings& screen, Vec2 p) {
  const float k = ScreenFrame(screen).scale.x;
  return {p.x / k, p.y / k};
}

float CanvasScale(float screenWidth, float screenHeight) {
  // The geometric mean of the two ratios: twice the reference width at half its height gives
  // sqrt(2 * 0.5) = 1. A zero-sized screen would give 0, which callers divide by, so it falls back
  // to 1.
  const float k = std::sqrt(screenWidth / kCanvasReference.x * (screenHeight / kCanvasReference.y));
  return std::isfinite(k) && k > 0 ? k : 1.0f;
}

Rect SafeAreaRect(const PlatformSettings& p) {
  const float w = static_cast<float>(p.screenWidth), h = static_cast<float>(p.screenHeight);
  auto inset = [](float v, float most) { return std::isfinite(v) ? std::clamp(v, 0.0f, most) : 0.0f; };
  // The second inset of each pair gets at most what the first leaves, so the area cannot turn
  // negative: on a width of 100, left 70 and right 50 become 70 and 30, and the width is 0.
  const float left = inset(p.safeAreaInsets.left, w), right = inset(p.safeAreaInsets.right, w - left);
  const float bottom = inset(p.safeAreaInsets.bottom, h), top = inset(p.safeAreaInsets.top, h - bottom);
  return {left, bottom, w - left - right, h - bottom - top};
}

UiFrame NarrowedTo(const UiFrame& frame, const Rect& area) {
  const Rect r = frame.rect();
  // A mirrored frame (negative scale) is left as it is.
  if (frame.scale.x <= 0 || frame.scale.y <= 0) return frame;
  const float x0 = std::max(r.x, area.x), y0 = std::max(r.y, area.y);
  // If the two rects don't overlap, x1 is raised to x0 and the size becomes 0 instead of negative.
  const float x1 = std::max(x0, std::min(r.x + r.width, area.x + area.width));
  const float y1 = std::max(y0, std::min(r.y + r.height, area.y + area.height));
  UiFrame out = frame;
  out.origin = {x0, y0};
  // Back from pixels to the frame's own units: 100..1000 pixels at scale 2 is 450 units. The check
  // above also keeps a zero scale from reaching this division.
  out.size = {(x1 - x0) / frame.scale.x, (y1 - y0) / frame.scale.y};
  return out;
}

UiFrame ChildFrame(const GameObject& object, const UiFrame& parent) {
  const RectTransform* rt = object.GetComponent<RectTransform>();
  // An object without a RectTransform hands its parent's frame on, so its children are laid out as
  // if it weren't there.
  if (!rt) return parent;
  const SafeArea* safe = object.GetComponent<SafeArea>();
  const UiFrame within = safe && safe->enabled() ? NarrowedTo(parent, SafeAreaRect(object.world().screen())) : parent;
  return rt->Place(within, object.transform().localScale());
}

UiFrame FrameOf(const GameObject& object) {
  // Up to the outermost canvas (or the top of the hierarchy): that one is the
  // screen, and each object below it is placed in its parent's frame.
  std::vector<const GameObject*> chain;
  size_t top = SIZE_MAX;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    chain.push_back(&t->gameObject());
    // Overwritten at each canvas on the way up, so the outermost one remains, enabled or not.
    if (t->gameObject().GetComponent<Canvas>()) top = chain.size() - 1;
  }
  if (top == SIZE_MAX) top = chain.size() - 1;
  UiFrame frame = ScreenFrame(object.world().screen());
  // Runs from just below the top down to the object, which is chain[0]. With top at 2 it places
  // chain[1], then chain[0]; with top at 0 the object is the screen itself.
  for (size_t i = top; i-- > 0;) frame = ChildFrame(*chain[i], frame);
  return frame;
}

Canvas* Canvas::Of(const GameObject& object) { return object.GetComponentInParent<Canvas>(); }

Canvas* Canvas::RootOf(const GameObject& object) {
  Canvas* root = nullptr;
  // Doesn't stop at the first canvas: the last one met going up is the outermost. The result is
  // null when there is none.
  for (const Transform* t = &object.transform(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

GroupState GroupStateOf(const GameObject& object) {
  GroupState s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      // Alphas multiply up the chain, so two groups at 0.5 give 0.25. A NaN counts as 0, or it
      // would spread to the whole product.
      s.alpha *= std::isnan(g->alpha) ? 0.0f : Mathf::Clamp01(g->alpha);
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Stops only after all groups on this object have counted. A disabled group is skipped above,
    // so its ignoreParentGroups has no effect.
    if (stop) break;
  }
  return s;
}

float Graphic::EffectiveAlpha() const { return Mathf::Clamp01(color.a) * GroupStateOf(gameObject()).alpha; }

// Limited on reading too, because the scene loader fills fillAmount_ directly and bypasses
// SetFillAmount.
float Image::fillAmount() const { return std::isnan(fillAmount_) ? 0.0f : Mathf::Clamp01(fillAmount_); }

void Image::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount); }

}  // namespace engine
