// Sprites: a picture cut from a texture, as a resource by path.
//
// content/resources/Sprites/Star.json:
//   {"type": "Sprite", "fields": {"texture": "Textures/Stars", "size": [128, 128],
//     "pivot": [0.5, 0], "pixelsPerUnit": 100}}
//
// "size" is in pixels; "pivot" is where the sprite's origin sits, from its
// bottom-left corner (0, 0) to its top-right (1, 1); "pixelsPerUnit" says how
// many pixels make one world unit. Images are decoded by the renderer.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture2d.h"
#include "engine/scene/reflection.h"

namespace engine {

class Sprite : public std::enable_shared_from_this<Sprite> {
 public:
  static constexpr const char* kTypeName = "Sprite";
  static void Reflect(Reflector<Sprite>& r) {
    r.Field("name", &Sprite::name)
        .Field("texture", &Sprite::texture)
        .Field("size", &Sprite::size)
        .Field("pivot", &Sprite::pivot)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit);
  }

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

  std::string name;
  std::string texture;  // a texture path
  std::shared_ptr<const Texture2D> picture;  // made at run time; drawn in place of `texture`
  Vec2 size{100, 100};  // pixels
  Vec2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};

}  // namespace engine
