/*
 * Registers the rigidbody, the collider components and the joint with the engine's type registry
 * in one call, which must run before anything looks them up there.
 */
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/reflection.h"

namespace engine {

void RegisterPhysicsTypes() {
  Types().Register<Rigidbody>();
  Types().Register<BoxCollider>();
  Types().Register<SphereCollider>();
  Types().Register<CapsuleCollider>();
  Types().Register<MeshBoundsCollider>();
  Types().Register<ConvexHullCollider>();
  Types().Register<ConfigurableJoint>();
}

}  // namespace engine
