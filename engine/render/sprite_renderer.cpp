#include "engine/render/sprite_renderer.h"

#include "engine/render/render_math.h"
#include "engine/scene/game_object.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
  if (!sprite) return Renderer::bounds();
  Bounds local = sprite->localBounds();
  // Flipping mirrors the picture about its pivot.
  if (flipX) local.center.x = -local.center.x;
  if (flipY) local.center.y = -local.center.y;
  return TransformBounds(transform().localToWorldMatrix(), local);
}

}  // namespace engine
