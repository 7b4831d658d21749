/*
 * Resolves a hit's transform here, where Collider and Rigidbody are complete types.
 */
#include "engine/physics/hits.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine {

Transform* RaycastHit::transform() const {
  if (rigidbody) return &rigidbody->transform();
  // A default-constructed hit gives null.
  return collider ? &collider->transform() : nullptr;
}

}  // namespace engine
