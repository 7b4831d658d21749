// Joints on btGeneric6DofSpring2Constraint: A is the connected body (or the
// world), B this object's body. Frames are kept in the objects' own frames,
// so a body rebuilt about a new centre of mass keeps its joint as it was.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/detail/physics_impl.h"

namespace engine::physics_detail {
namespace {

constexpr float kUncapped = 1e30f;

// A rotation whose x axis is `x` and whose y axis is as near `y` as allows.
Quat JointRotation(Vec3 x, Vec3 y) {
  x = x.normalized();
  if (x.sqrMagnitude() == 0) x = Vec3::right();
  y = y - x * Vec3::Dot(x, y);
  if (y.sqrMagnitude() < 1e-8f) {
    y = std::abs(x.y) < 0.9f ? Vec3::up() : Vec3::forward();
    y = y - x * Vec3::Dot(x, y);
  }
  y = y.normalized();
  const Vec3 z = Vec3::Cross(x, y);
  btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
  btQuaternion q;
  basis.getRotation(q);
  return FromBt(q);
}

const JointDrive& DriveOf(const ConfigurableJoint& j, int axis) {
  switch (axis) {
    case 0: return j.xDrive();
    case 1: return j.yDrive();
    case 2: return j.zDrive();
    case 3: return j.rotationDriveMode() == RotationDriveMode::Slerp ? j.slerpDrive() : j.angularXDrive();
    default: return j.rotationDriveMode() == RotationDriveMode::Slerp ? j.slerpDrive() : j.angularYZDrive();
  }
}

}  // namespace

// Takes the joint's frames from the poses now (once, when it first connects).
void Impl::ConfigureJoint(JointRec* j, ConfigurableJoint& jc, Rigidbody* connected) {
  const Transform& st = jc.transform();
  const Vec3 ps = st.position();
  const Quat rs = st.rotation();
  const Vec3 anchorWorld = ps + rs * Vec3::Scale(jc.anchor(), st.lossyScale());
  Vec3 x = jc.axis(), y = jc.secondaryAxis();
  if (!jc.configuredInWorldSpace()) {
    x = rs * x;
    y = rs * y;
  }
  const Quat frame = JointRotation(x, y);
  j->frameInSelf = MakePose(rs.inverse() * (anchorWorld - ps), rs.inverse() * frame);
  if (connected) {
    const Transform& ct = connected->transform();
    const Vec3 pc = ct.position();
    const Quat rc = ct.rotation();
    const Vec3 sc = ct.lossyScale();
    const Vec3 at = jc.autoConfigureConnectedAnchor() ? anchorWorld
                                                       : pc + rc * Vec3::Scale(jc.connectedAnchor(), sc);
    j->frameInConnected = MakePose(rc.inverse() * (at - pc), rc.inverse() * frame);
    if (jc.autoConfigureConnectedAnchor()) {
      const Vec3 local = rc.inverse() * (at - pc);
      auto unscale = [](float v, float s) { return std::abs(s) > 1e-8f ? v / s : v; };
      jc.connectedAnchor_ = {unscale(local.x, sc.x), unscale(local.y, sc.y), unscale(local.z, sc.z)};
    }
  } else {
    const Vec3 at = jc.autoConfigureConnectedAnchor() ? anchorWorld : jc.connectedAnchor();
    j->frameInConnected = MakePose(at, frame);
    if (jc.autoConfigureConnectedAnchor()) jc.connectedAnchor_ = at;
  }
}

namespace {

// B's frame in its body, turned back by the target rotation: the angular
// springs rest (at zero) when the joint has turned by the target.
btTransform FrameInB(const JointRec* j) {
  const btTransform untarget(ToBt(j->component->targetRotation().normalized().inverse()), btVector3(0, 0, 0));
  return j->self->offsetInv * j->frameInSelf * untarget;
}

btTransform FrameInA(const JointRec* j) {
  return j->connected ? j->connected->offsetInv * j->frameInConnected : j->frameInConnected;
}

}  // namespace

void Impl::DestroyConstraint(JointRec* j) {
  if (j->constraint) world->removeConstraint(j->constraint.get());
  j->constraint.reset();
  if (j->self) std::erase(j->self->joints, j);
  if (j->connected) std::erase(j->connected->joints, j);
  j->self = j->connected = nullptr;
  if (j->capped) --cappedJoints;
  j->capped = false;
}

void Impl::RebuildJoint(JointRec* j) {
  DestroyConstraint(j);
  ConfigurableJoint& jc = *j->component;
  Rigidbody* self = jc.GetComponent<Rigidbody>();
  Rigidbody* connected = jc.connectedBody();
  if (!self || connected == self) {
    if (!j->warned)
      Debug::LogError("ConfigurableJoint on " + jc.gameObject().Path() +
                      (self ? " is connected to its own Rigidbody" : " needs a Rigidbody on the same object"));
    j->warned = true;
    return;
  }
  // Waits for its bodies to be in the simulation.
  if (!self->rec_ || !self->rec_->inWorld) return;
  if (connected && (!connected->rec_ || !connected->rec_->inWorld)) return;
  const HandleId connectedId = connected ? connected->handle() : HandleId{};
  if (!j->configured || !(j->configuredFor == connectedId)) {
    ConfigureJoint(j, jc, connected);
    j->configured = true;
    j->configuredFor = connectedId;
  }
  j->self = self->rec_;
  j->connected = connected ? connected->rec_ : nullptr;
  btRigidBody& a = j->connected ? *j->connected->body : btTypedConstraint::getFixedBody();
  j->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(a, *j->self->body, FrameInA(j), FrameInB(j), RO_XYZ);
  btGeneric6DofSpring2Constraint& c = *j->constraint;
  // Locked: no travel; Limited: either way up to the limit; Free: a lower
  // limit above the upper one.
  float lo[6], hi[6];
  for (int i = 0; i < 6; ++i) {
    const float limit = std::abs(i < 3 ? jc.linearLimit() : jc.angularLimit() * kDeg2Rad);
    switch (jc.motion(i)) {
      case ConfigurableJointMotion::Locked: lo[i] = hi[i] = 0; break;
      case ConfigurableJointMotion::Limited: lo[i] = -limit; hi[i] = limit; break;
      case ConfigurableJointMotion::Free: lo[i] = 1; hi[i] = -1; break;
    }
  }
  c.setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
  c.setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
  c.setAngularLowerLimit(btVector3(lo[3], lo[4], lo[5]));
  c.setAngularUpperLimit(btVector3(hi[3], hi[4], hi[5]));
  ApplyDrives(j);
  world->addConstraint(&c, !jc.enableCollision());
  j->self->joints.push_back(j);
  if (j->connected) j->connected->joints.push_back(j);
  j->self->body->activate();
}

void Impl::ApplyDrives(JointRec* j) {
  btGeneric6DofSpring2Constraint& c = *j->constraint;
  const ConfigurableJoint& jc = *j->component;
  bool capped = false;
  for (int i = 0; i < 6; ++i) {
    const JointDrive& d = DriveOf(jc, i);
    const float spring = std::max(d.positionSpring, 0.0f);
    const float damper = std::max(d.positionDamper, 0.0f);
    const bool on = spring > 0 || damper > 0;
    c.enableSpring(i, on);
    c.setStiffness(i, spring);
    c.setDamping(i, damper);
    if (on && spring > 0 && d.maximumForce < kUncapped) capped = true;
  }
  // The springs rest at the target: the connected anchor plus the target
  // position, and no turn (the target rotation is in B's frame).
  c.setEquilibriumPoint();
  const Vec3 target = jc.targetPosition();
  for (int i = 0; i < 3; ++i) c.setEquilibriumPoint(i, target[i]);
  for (int i = 3; i < 6; ++i) c.setEquilibriumPoint(i, 0);
  if (capped != j->capped) cappedJoints += capped ? 1 : -1;
  j->capped = capped;
  j->self->body->activate();
}

void Impl::Retarget(JointRec* j) {
  if (!j->constraint) return;
  j->constraint->setFrames(FrameInA(j), FrameInB(j));
  ApplyDrives(j);
}

void Impl::ShiftForKinematics() {
  // Bullet puts a kinematic body at its new pose when the step begins, while
  // the bodies held to it move only during the step: a dragged crate would
  // run a step ahead of its handle. For that step the joint holds to where
  // the kinematic end was, and its velocity carries it the rest of the way.
  for (auto& rec : joints) {
    JointRec* j = rec.get();
    if (!j->constraint) continue;
    const btVector3 movedA = j->connected && j->connected->kinematic ? j->connected->moved : btVector3(0, 0, 0);
    const btVector3 movedB = j->self->kinematic ? j->self->moved : btVector3(0, 0, 0);
    const bool shift = !movedA.fuzzyZero() || !movedB.fuzzyZero();
    if (!shift && !j->shifted) continue;
    btTransform a = FrameInA(j), b = FrameInB(j);
    if (shift) {
      // Frames are in the bodies' frames, where they will be (the new pose).
      if (j->connected) a.setOrigin(a.getOrigin() - j->connected->motion.pose_.getBasis().transpose() * movedA);
      b.setOrigin(b.getOrigin() - j->self->motion.pose_.getBasis().transpose() * movedB);
    }
    j->constraint->setFrames(a, b);
    j->shifted = shift;
  }
}

void Impl::UpdateJointCaps() {
  // A drive pulls with its maximum force at most. Stretched past what that
  // allows, a spring's rest point moves along so its stretch stays at the
  // cap; the damper gets what force is left.
  for (auto& rec : joints) {
    JointRec* j = rec.get();
    if (!j->capped || !j->constraint) continue;
    btGeneric6DofSpring2Constraint& c = *j->constraint;
    c.calculateTransforms();
    const btTransform& ta = c.getCalculatedTransformA();
    const btTransform& tb = c.getCalculatedTransformB();
    const btRigidBody& a = c.getRigidBodyA();
    const btRigidBody& b = c.getRigidBodyB();
    const btVector3 linear = b.getVelocityInLocalPoint(tb.getOrigin() - b.getCenterOfMassPosition()) -
                             a.getVelocityInLocalPoint(ta.getOrigin() - a.getCenterOfMassPosition());
    const btVector3 angular = b.getAngularVelocity() - a.getAngularVelocity();
    const Vec3 target = j->component->targetPosition();
    for (int i = 0; i < 6; ++i) {
      const JointDrive& d = DriveOf(*j->component, i);
      if (d.positionSpring <= 0 || d.maximumForce >= kUncapped) continue;
      const float now = i < 3 ? c.getRelativePivotPosition(i) : c.getAngle(i - 3);
      const float rest = i < 3 ? target[i] : 0.0f;
      const float reach = d.maximumForce / d.positionSpring;
      const float stretch = std::clamp(now - rest, -reach, reach);
      c.setEquilibriumPoint(i, now - stretch);
      if (d.positionDamper <= 0) continue;
      const btVector3 axis = i < 3 ? ta.getBasis().getColumn(i) : c.getAxis(i - 3);
      const float speed = std::abs((i < 3 ? linear : angular).dot(axis));
      const float left = std::max(d.maximumForce - d.positionSpring * std::abs(stretch), 0.0f);
      c.setDamping(i, speed > 1e-6f ? std::min(d.positionDamper, left / speed) : d.positionDamper);
    }
  }
}

}  // namespace engine::physics_detail
