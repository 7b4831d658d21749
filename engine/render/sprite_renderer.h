// A renderer of a sprite: a flat picture in the object's xy plane, facing -z.
//
// Scene fields: "sprite" (a sprite path), "color", "flipX", "flipY",
// "materials", "sortingOrder".
#pragma once

#include "engine/render/asset_ref.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  static constexpr const char* kTypeName = "SpriteRenderer";
  static void Reflect(Reflector<SpriteRenderer>& r);

  // The sprite's rectangle in world space; a point at the object without a sprite.
  Bounds bounds() const override;

  AssetRef<Sprite> sprite;
  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;
};

}  // namespace engine
