// What the physics hands back: query hits and contact reports.
//
// Every pointer in these names a live component for the length of the call
// that returned it (a query) or received it (a contact hook); keep a Ref or an
// ObjectRef to hold on to one past that.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal,  // as PhysicsWorld::queriesHitTriggers() says (true unless changed)
  Ignore,
  Collide,
};

struct RaycastHit {
  Vec3 point;             // where the ray (or the swept sphere) touches the collider
  Vec3 normal;            // the surface normal there, facing the query
  float distance = 0;     // along the ray from its origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
  Transform* transform() const;    // the body's transform, else the collider's
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;             // pushes this collider away from the other
  float separation = 0;    // negative while they overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision as seen by one side, passed to OnCollisionEnter.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other's body, if any
  GameObject* gameObject = nullptr;  // the other collider's object
  Transform* transform = nullptr;    // the other's body transform, else its collider's
  std::vector<ContactPoint> contacts;
  // The other side's velocity relative to this side's at the first contact,
  // just before the step that made the contact.
  Vec3 relativeVelocity;
  Vec3 impulse;  // what the step's solver applied to this side (N·s)
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

}  // namespace engine
