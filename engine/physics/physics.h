// What game code calls for physics, on the current world's:
//   Physics::Raycast(ray, 50, mask, hit), Physics::SphereCastAll(ray, 0.2f),
//   Physics::OverlapSphere(center, 1), Physics::IgnoreLayerCollision(8, 9).
// Also brings in the physics components (Rigidbody, colliders, joints).
#pragma once

#include <limits>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/hits.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/layers.h"

namespace engine::Physics {

// Default reach of the casts below: a call that leaves out maxDistance hands the world a true
// infinity, not a large finite number.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The current engine's physics (defined with the game-boundary facades).
PhysicsWorld& World();

// Chosen when the hit comes last, as in Raycast(ray, 50, mask, hit); distance and mask have no
// defaults here, and only this form lets the caller pick the trigger handling.
inline bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  // World() is asked for on each call and not kept, so the query goes to whichever engine is
  // current then.
  return World().Raycast(ray, maxDistance, layerMask, hit, triggers);
}
// Chosen when the hit comes second; it passes no trigger choice, so PhysicsWorld's own default for
// that argument applies.
inline bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                    int layerMask = kDefaultRaycastLayers) {
  return World().Raycast(ray, maxDistance, layerMask, hit);
}
inline std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                          int layerMask = kDefaultRaycastLayers,
                                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  return World().RaycastAll(ray, maxDistance, layerMask, triggers);
}
// The first number is the radius: SphereCastAll(ray, 0.2f) sweeps a 0.2 sphere without a distance
// limit, while RaycastAll(ray, 0.2f) stops at 0.2.
inline std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity,
                                             int layerMask = kDefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  return World().SphereCastAll(ray, radius, maxDistance, layerMask, triggers);
}
// Unlike the casts, this defaults to kAllLayers, not kDefaultRaycastLayers, so pass a mask when
// both must cover the same layers.
inline std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask = kAllLayers,
                                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
  return World().OverlapSphere(center, radius, layerMask, triggers);
}

// Passing false as the last argument asks for the pair to collide again.
inline void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true) {
  World().IgnoreLayerCollision(layerA, layerB, ignore);
}
inline bool GetIgnoreLayerCollision(int layerA, int layerB) { return World().GetIgnoreLayerCollision(layerA, layerB); }
// Returns a copy, so changing its components leaves the world's gravity alone; SetGravity is the
// way to change it.
inline Vec3 gravity() { return World().gravity(); }
inline void SetGravity(Vec3 g) { World().SetGravity(g); }
inline void SyncTransforms() { World().SyncTransforms(); }

}  // namespace engine::Physics
