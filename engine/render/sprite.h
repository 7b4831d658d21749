// Sprites: a picture cut from a texture, as a resource by path.
//
// content/resources/Sprites/Star.json:
//   {"type": "Sprite", "fields": {"texture": "Textures/Stars", "size": [128, 128],
//     "pivot": [0.5, 0], "pixelsPerUnit": 100}}
//
// "size" is in pixels; "pivot" is where the sprite's origin sits, from its
// bottom-left corner (0, 0) to its top-right (1, 1); "pixelsPerUnit" says how
// many pixels make one world unit. Images are decoded by the renderer.
//
// A sprite that a UI image stretches (a panel, a button) has slice borders:
// "border": [left, bottom, right, top], pixels of the sprite kept at their
// size at the corners while the middle stretches (an image drawn with
// imageType 1, Sliced). Border pixels are canvas units at pixelsPerUnit 100;
// 200 halves the corners. All zero: not sliced.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture2d.h"
#include "engine/scene/reflection.h"

namespace engine {

class Sprite : public std::enable_shared_from_this<Sprite> {
 public:
  static constexpr const char* kTypeName = "Sprite";
  static void Reflect(Reflector<Sprite>& r);

  // The size in world units (a non-positive pixelsPerUnit counts as 100).
  Vec2 worldSize() const {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    return {size.x / ppu, size.y / ppu};
  }
  // The sprite's rectangle in its own space (z = 0), around the pivot.
  Bounds localBounds() const {
    const Vec2 s = worldSize();
    const Vec3 lo{-pivot.x * s.x, -pivot.y * s.y, 0};
    Bounds b;
    b.SetMinMax(lo, lo + Vec3{s.x, s.y, 0});
    return b;
  }

  // A sprite covering the whole of a picture made at run time.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<const Texture2D> picture, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    if (picture) s->size = {static_cast<float>(picture->width()), static_cast<float>(picture->height())};
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit;
    s->picture = std::move(picture);
    return s;
  }

  bool hasBorder() const { return border.x != 0 || border.y != 0 || border.z != 0 || border.w != 0; }
  // What is wrong with the slice borders, or empty when they can slice the
  // sprite: no side negative or not a number, and the two sides of each axis
  // leaving the middle at least a pixel.
  std::string BorderProblem() const {
    auto px = [](float v) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
      return std::string(text);
    };
    const float sides[4] = {border.x, border.y, border.z, border.w};
    static constexpr const char* kSide[4] = {"left", "bottom", "right", "top"};
    for (int i = 0; i < 4; ++i)
      if (!std::isfinite(sides[i]) || sides[i] < 0)
        return std::string("its ") + kSide[i] + " border is " + px(sides[i]) + " (a border is 0 or more pixels)";
    if (border.x + border.z >= size.x)
      return "its left and right borders (" + px(border.x) + " + " + px(border.z) + ") leave no middle in its width of " +
             px(size.x) + " pixels";
    if (border.y + border.w >= size.y)
      return "its bottom and top borders (" + px(border.y) + " + " + px(border.w) +
             ") leave no middle in its height of " + px(size.y) + " pixels";
    return {};
  }

  std::string name;
  std::string texture;  // a texture path
  std::shared_ptr<const Texture2D> picture;  // made at run time; drawn in place of `texture`
  Vec2 size{100, 100};  // pixels
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
  Vec4 border;  // left, bottom, right, top; pixels
};

}  // namespace engine
