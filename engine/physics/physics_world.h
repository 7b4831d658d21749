// The physics system of the engine: joins every frame through the
// FrameSystem hooks (engine/core/frame_system.h). Each fixed step it brings
// pending collider and body changes in, moves kinematic bodies to their
// transforms, steps the simulation once, writes dynamic bodies back to their
// transforms and records new contacts; DeliverContacts then calls the
// contact hooks (OnTriggerEnter/Exit, OnCollisionEnter) once per collider pair.
//
// Game code reaches it through the Physics facade (engine/physics/physics.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/physics/hits.h"

namespace engine {

class Collider;
class Rigidbody;
class ConfigurableJoint;
class PhysicsWorld;
class World;
namespace physics_detail {
struct Impl;
// The simulation behind a physics world, for the physics module's own
// sources (engine/physics/detail/).
Impl& ImplOf(PhysicsWorld& physics);
}  // namespace physics_detail

class PhysicsWorld : public FrameSystem {
 public:
  // Simulates the colliders of `world`, stepping by `time`'s fixed step.
  PhysicsWorld(World& world, const TimeState& time);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void PhysicsStep(float step) override;
  void DeliverContacts() override;

  Vec3 gravity() const;
  void SetGravity(Vec3 gravity);

  // The layer matrix: which layers' colliders touch each other (all of them,
  // until told otherwise). It holds for the whole game and is symmetric.
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // The layers that `layer` collides with, as a mask.
  uint32_t LayerCollisionMask(int layer) const;

  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool hit);

  // Brings a freshly loaded scene's colliders in and settles its scenery in
  // the broadphase's fixed tree now, behind the loading screen, where the
  // first steps of the level would otherwise do it (tens of milliseconds
  // at 10,000 pieces).
  void AfterSceneLoad();

  // Re-reads every collider's pose, scale, layer and body from the scene
  // (after moving scenery or reparenting colliders from game code).
  void SyncTransforms();

  // Queries see what is in the simulation now: enabled colliders on
  // active objects, in `layerMask`. An infinite distance reaches as far as
  // the world goes.
  bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // A sphere swept along the ray: every collider it touches on the way, one
  // hit each, nearest first.
  std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
  // Every collider that overlaps the sphere.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, int layerMask,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

  struct Counts {
    int bodies = 0;          // rigid bodies in the simulation
    int awakeBodies = 0;     // of those, the ones not asleep
    int colliders = 0;       // enabled colliders on active objects
    int staticColliders = 0; // of those, the ones without a body
    int joints = 0;          // joints holding their bodies
  };
  Counts counts() const;

  // For the physics components' hooks.
  void Add(Collider& collider);
  void Remove(Collider& collider);
  void Add(Rigidbody& body);
  void Remove(Rigidbody& body);
  void Add(ConfigurableJoint& joint);
  void Remove(ConfigurableJoint& joint);

 private:
  friend physics_detail::Impl& physics_detail::ImplOf(PhysicsWorld& physics);
  std::unique_ptr<physics_detail::Impl> impl_;
};

}  // namespace engine
