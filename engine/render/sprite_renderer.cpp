/*
 * Describes a sprite renderer's fields and computes its world box: the sprite's local rectangle,
 * mirrored by the flips, then carried through the object's matrix.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/render/asset_ref_codec.h"
#include "engine/render/render_math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"

namespace engine {

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& r) {
  r.Base<Renderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return Renderer::bounds();
  Bounds local = sprite->localBounds();
  // Flipping mirrors the picture about its pivot.
  if (flipX) local.center.x = -local.center.x;
  // Moving the centre is enough, as the extents are symmetric: a sprite 2 units high with its
  // pivot at the bottom goes from centre y 1 to -1.
  if (flipY) local.center.y = -local.center.y;
  return TransformBounds(transform().localToWorldMatrix(), local);
}

}  // namespace engine

KNK_REFLECTED(engine::SpriteRenderer)
