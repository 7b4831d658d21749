/*
 * Carries settings, velocities and forces from the component to its Bullet body, reached through
 * rec_, a record shared with the physics world. OnEnable must find that world before anything here
 * has an effect. Setters store the value first, then either apply it to the live body through
 * ParamsChanged or, for mass and the kinematic flag, mark the record dirty. Calls that read or
 * push the body go through Ready, which flushes pending changes first. Without a simulated body,
 * pushes do nothing and reads fall back to defaults.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/physics/detail/physics_impl.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

// Fields bind straight to the members, so values written this way skip the setters, with their
// clamps and their updates to a live body.
void Rigidbody::Reflect(Reflector<Rigidbody>& r) {
  r.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode_)
      .Field("sleepThreshold", &Rigidbody::sleepThreshold_)
      .Action("WakeUp", &Rigidbody::WakeUp)
      .Action("Sleep", &Rigidbody::Sleep);
}

using physics_detail::BodyRec;
using physics_detail::FromBt;
using physics_detail::ToBt;

Rigidbody::~Rigidbody() {
  // Only when the world goes without hooks; OnDisable has usually removed it.
  if (rec_ && physics_) physics_detail::ImplOf(*physics_).RemoveBody(*this, true);
}

void Rigidbody::OnEnable() {
  physics_ = gameObject().world().system<PhysicsWorld>();
  if (!physics_) return;
  physics_->Add(*this);
}

void Rigidbody::OnDisable() {
  if (rec_ && physics_) physics_->Remove(*this);
}

// Even a plain read such as velocity() can trigger a flush here. rec_ is tested again afterwards
// because the flush may change the record or whether it is in the world.
BodyRec* Rigidbody::Ready() const {
  if (!rec_ || !physics_) return nullptr;
  physics_detail::Impl& impl = physics_detail::ImplOf(*physics_);
  if (impl.HasPending()) impl.Flush();
  return rec_ && rec_->inWorld ? rec_ : nullptr;
}

// Leaves a dirty record alone, so parameters go only to a body with no change of its own waiting.
void Rigidbody::ParamsChanged() {
  if (rec_ && rec_->inWorld && !rec_->dirty) physics_detail::ImplOf(*physics_).ApplyBodyParams(rec_);
}

void Rigidbody::SetMass(float mass) {
  // The floor keeps the inverse mass finite: SetMass(0) stores 0.0001.
  mass_ = std::max(mass, 1e-4f);
  if (rec_) physics_detail::ImplOf(*physics_).MarkDirty(rec_);
}
void Rigidbody::SetDrag(float drag) {
  drag_ = std::max(drag, 0.0f);
  ParamsChanged();
}
void Rigidbody::SetAngularDrag(float drag) {
  angularDrag_ = std::max(drag, 0.0f);
  ParamsChanged();
}
void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  ParamsChanged();
  // A sleeping body isn't moved by gravity, so without this one switched to gravity would hang in
  // place.
  WakeUp();
}
void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (rec_) physics_detail::ImplOf(*physics_).MarkDirty(rec_);
}
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  ParamsChanged();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  collisionDetectionMode_ = mode;
  ParamsChanged();
}
void Rigidbody::SetSleepThreshold(float threshold) {
  sleepThreshold_ = std::max(threshold, 0.0f);
  ParamsChanged();
}

Vec3 Rigidbody::velocity() const {
  BodyRec* b = Ready();
  return b ? FromBt(b->body->getLinearVelocity()) : Vec3{};
}

void Rigidbody::SetVelocity(Vec3 v) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  // Bullet applies the factor to forces but not to a velocity set directly. With a factor of 0 on
  // x, (3, 0, 2) becomes (0, 0, 2).
  b->body->setLinearVelocity(ToBt(v) * b->body->getLinearFactor());
  // A sleeping body would keep its new velocity without moving.
  b->body->activate();
}

Vec3 Rigidbody::angularVelocity() const {
  BodyRec* b = Ready();
  return b ? FromBt(b->body->getAngularVelocity()) : Vec3{};
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  b->body->setAngularVelocity(ToBt(v) * b->body->getAngularFactor());
  b->body->activate();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  BodyRec* b = Ready();
  return b ? FromBt(b->body->getCenterOfMassPosition()) : transform().position();
}

// Bullet wants the offset from the centre of mass, in world axes, and adds spin × offset to the
// linear velocity. A spin of (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
Vec3 Rigidbody::GetPointVelocity(Vec3 point) const {
  BodyRec* b = Ready();
  if (!b) return {};
  return FromBt(b->body->getVelocityInLocalPoint(ToBt(point) - b->body->getCenterOfMassPosition()));
}

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 f = ToBt(force);
  // Bullet divides forces and impulses by the mass, so the mass-independent modes multiply by it
  // first: an acceleration of 5 on 2 kg becomes 10 N. Forces gather until the step, while impulses
  // change the velocity at once.
  const btScalar m = btScalar(1) / body.getInvMass();
  switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    case ForceMode::Acceleration: body.applyCentralForce(f * m); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.applyCentralImpulse(f * m); break;
  }
  body.activate();
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  const btVector3 t = ToBt(torque);
  // Bullet passes torques through the inertia tensor, so the two modes that ignore inertia write
  // the angular velocity themselves and must apply the angular factor by hand.
  switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::Acceleration: {
      // An angular acceleration over the next step, whatever the inertia.
      const float step = physics_detail::ImplOf(*physics_).time.fixedDeltaTime;
      // At a fixed step of 0.02 s, 10 rad/s² adds 0.2 rad/s, right away.
      body.setAngularVelocity(body.getAngularVelocity() + t * step * body.getAngularFactor());
      break;
    }
    case ForceMode::VelocityChange:
      body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor());
      break;
  }
  body.activate();
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  btRigidBody& body = *b->body;
  // The offset is what makes the push turn the body as well; a zero offset acts like AddForce.
  const btVector3 rel = ToBt(position) - body.getCenterOfMassPosition();
  const btScalar m = btScalar(1) / body.getInvMass();
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: body.applyForce(f, rel); break;
    case ForceMode::Acceleration: body.applyForce(f * m, rel); break;
    case ForceMode::Impulse: body.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: body.applyImpulse(f * m, rel); break;
  }
  body.activate();
}

void Rigidbody::AddExplosionForce(float force, Vec3 center, float radius, float upwardsModifier, ForceMode mode) {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  const Vec3 com = FromBt(b->body->getCenterOfMassPosition());
  const float distance = Vec3::Distance(com, center);
  float falloff = 1;
  if (radius > 0) {
    // Distance is measured from the real centre, not the lowered one. With a radius of 4, a body 3
    // away gets a quarter of the force.
    if (distance >= radius) return;
    falloff = 1 - distance / radius;
  }
  // With the blast at the origin and a modifier of 1, a body at (1, 0, 0) is pushed along (1, 1,
  // 0), 45 degrees upwards.
  Vec3 direction = (com - (center - Vec3::up() * upwardsModifier)).normalized();
  // A zero direction would cancel the push whatever the falloff, so straight up stands in.
  if (direction == Vec3::zero()) direction = Vec3::up();
  AddForce(direction * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vec3 position) { transform().SetPosition(position); }
void Rigidbody::MoveRotation(Quat rotation) { transform().SetRotation(rotation); }

bool Rigidbody::IsSleeping() const {
  BodyRec* b = Ready();
  return b && b->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
  // The true forces activation; Bullet otherwise ignores the call for static and kinematic
  // objects.
  if (BodyRec* b = Ready()) b->body->activate(true);
}

void Rigidbody::Sleep() {
  BodyRec* b = Ready();
  if (!b || b->kinematic) return;
  // Velocities are cleared so that the body starts from rest when something wakes it.
  b->body->setLinearVelocity(btVector3(0, 0, 0));
  b->body->setAngularVelocity(btVector3(0, 0, 0));
  b->body->setActivationState(ISLAND_SLEEPING);
}

}  // namespace engine

KNK_REFLECTED(engine::Rigidbody)
