/*
 * Measures the world box around an object's renderers. Since the box starts at the origin, a
 * single renderer spanning x 4 to 6 gives 0 to 6.
 */
#include "game/effects/transform_extensions.h"

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace game {

engine::Bounds TransformExtensions::EncapsulateBounds(const engine::Transform& transform) {
  engine::Bounds box{engine::Vec3::zero(), engine::Vec3::zero()};
  for (const engine::Renderer* r : transform.gameObject().GetComponentsInChildren<engine::Renderer>(true))
    box.Encapsulate(r->bounds());
  return box;
}

}  // namespace game
