// A rigid body: puts its object (and the colliders on it and its children)
// under the physics.
//
// A dynamic body moves by forces, gravity and contacts, and its transform is
// written after each physics step; setting that transform from game code
// teleports it. A kinematic body is moved by game code through its transform
// (or MovePosition/MoveRotation) and the physics follows each step, pushing
// dynamic bodies out of its way. Removing the component (or disabling it)
// takes the body out of the simulation: the object stays where it is and its
// colliders become static.
//
// Velocities are in metres and radians per second, world axes. Designer fields
// are read when the body joins; change them at run time through the setters.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
struct Impl;
}  // namespace physics_detail

enum class ForceMode {
  Force,           // N, over the next step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // N·s, at once
  VelocityChange,  // m/s, at once, whatever the mass
};

enum class CollisionDetectionMode {
  Discrete,    // contacts where the body is at each step (cheap)
  Continuous,  // also swept between steps, so a fast body does not pass through thin walls
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 1 << 1,
  FreezePositionY = 1 << 2,
  FreezePositionZ = 1 << 3,
  FreezeRotationX = 1 << 4,
  FreezeRotationY = 1 << 5,
  FreezeRotationZ = 1 << 6,
  FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
  FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";
  static void Reflect(Reflector<Rigidbody>& r);

  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float mass);  // kg, above zero
  // Linear and angular drag: velocities decay as exp(-drag · t).
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  CollisionDetectionMode collisionDetectionMode() const { return collisionDetectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  // Below this speed (m/s, and rad/s for turning) for two seconds a body goes
  // to sleep until something touches it; zero keeps it awake.
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float threshold);

  Vec3 velocity() const;
  void SetVelocity(Vec3 velocity);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 velocity);
  // The centre of mass in world space (the centroid of its colliders).
  Vec3 worldCenterOfMass() const;
  // The velocity of the body's material at a world point.
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  // A blast at `center`: the push points from the centre (moved down by
  // `upwardsModifier`, which lifts what it throws) through the body's centre
  // of mass, and falls linearly from `force` at the centre to nothing at
  // `radius` (a radius of zero reaches everywhere at full force).
  void AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Moves a kinematic body to a pose (the physics takes the path in the next
  // step); teleports a dynamic one.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Impl;
  // The body built, pending changes applied; null when not simulated.
  physics_detail::BodyRec* Ready() const;
  void ParamsChanged();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
  float sleepThreshold_ = 0.1f;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace engine
