// Where a UI element is on the screen. Positions and sizes are canvas units
// (pixels of a 1080 x 1920 screen, see kCanvasReference), origin at the
// bottom left; rects on the screen are pixels, as input reports the pointer.
//
// A RectTransform places its object inside the rect of its parent: the
// anchors are points of the parent rect (0..1 on each axis; anchorMin and
// anchorMax apart stretch the element with its parent), `size` is the
// element's size in pixels (with stretched anchors: what is added to the
// span between them), `pivot` is the point of the element (0..1) that sits at
// `anchoredPosition` pixels from the anchor point. The object's local scale
// scales the element about its pivot. A root Canvas fills the screen; an
// object without a RectTransform takes its parent's rect.
#pragma once

#include "engine/scene/component.h"

namespace engine {

struct PlatformSettings;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // bottom left corner and size
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half open, so two elements side by side never both hold a point.
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

// An element's rect in screen pixels and how its own units map to them
// (the product of local scales from the canvas down).
struct UiFrame {
  Vec2 origin;     // bottom left, screen pixels
  Vec2 size;       // in the element's own units
  Vec2 scale{1, 1};
  Rect rect() const { return {origin.x, origin.y, size.x * scale.x, size.y * scale.y}; }
};

class RectTransform : public Component {
 public:
  static constexpr const char* kTypeName = "RectTransform";
  static void Reflect(Reflector<RectTransform>& r);

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // The element's rect on the screen now.
  Rect screenRect() const;
  // The frame of this element placed in `parent`'s frame, scaled by `localScale`.
  UiFrame Place(const UiFrame& parent, Vec3 localScale) const;
};

// Canvases are laid out for a 1080 x 1920 phone screen. On another screen a
// root canvas is that many units, scaled so it fills the screen: by the
// geometric mean of the width and height ratios (a wider or a taller screen
// is matched halfway), so 1080 x 1920 is 1 and 540 x 960 is 0.5.
inline constexpr Vec2 kCanvasReference{1080, 1920};
float CanvasScale(float screenWidth, float screenHeight);
// The screen as a frame: the screen's size, in canvas units.
UiFrame ScreenFrame(const PlatformSettings& screen);
// A screen point (pixels, as input and cameras give them) in a root canvas's
// units, for placing an element there by its anchored position.
Vec2 ScreenToCanvas(const PlatformSettings& screen, Vec2 screenPoint);
// The same on the current engine's screen (facades.h).
UiFrame ScreenFrame();
Vec2 ScreenToCanvas(Vec2 screenPoint);
// The screen's safe area in pixels (origin at the bottom left): the screen
// less the platform's insets (the whole screen when there are none).
Rect SafeAreaRect(const PlatformSettings& screen);
// `frame` narrowed to the part of it inside `area` (screen pixels), in the
// same units and scale; empty where they do not meet.
UiFrame NarrowedTo(const UiFrame& frame, const Rect& area);
// The frame of any object below a canvas (the screen for a root canvas).
UiFrame FrameOf(const GameObject& object);
// A screen point (pixels) in `frame`'s own units from its bottom left corner:
// the anchored position that puts a child anchored there at that point.
Vec2 PointInFrame(const UiFrame& frame, Vec2 screenPoint);
// The frame of `object` given its parent's (what FrameOf computes one level
// at a time); an object with a SafeArea is placed in the safe part of it.
UiFrame ChildFrame(const GameObject& object, const UiFrame& parent);

}  // namespace engine
