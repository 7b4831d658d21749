/*
 * Holds a joint's settings and passes changes on to its record in the physics world. OnEnable
 * registers the joint, but the Bullet constraint comes later, so rec_ may be set while
 * rec_->constraint is still null. Changes take two routes: a new connected body or anchor marks
 * the record dirty for a rebuild, while drives and targets go straight to the physics without
 * marking it.
 */
#include "engine/physics/configurable_joint.h"

#include "engine/physics/detail/physics_impl.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

void JointDrive::Reflect(Reflector<JointDrive>& r) {
  r.Field("positionSpring", &JointDrive::positionSpring)
      .Field("positionDamper", &JointDrive::positionDamper)
      .Field("maximumForce", &JointDrive::maximumForce);
}

// Anchor, axes, motions and limits have no setter in the class, so this is where they can be set
// from outside.
void ConfigurableJoint::Reflect(Reflector<ConfigurableJoint>& r) {
  r.Field("connectedBody", &ConfigurableJoint::connectedBody_)
      .Field("anchor", &ConfigurableJoint::anchor_)
      .Field("connectedAnchor", &ConfigurableJoint::connectedAnchor_)
      .Field("autoConfigureConnectedAnchor", &ConfigurableJoint::autoConfigureConnectedAnchor_)
      .Field("axis", &ConfigurableJoint::axis_)
      .Field("secondaryAxis", &ConfigurableJoint::secondaryAxis_)
      .Field("configuredInWorldSpace", &ConfigurableJoint::configuredInWorldSpace_)
      .Field("xMotion", &ConfigurableJoint::xMotion_)
      .Field("yMotion", &ConfigurableJoint::yMotion_)
      .Field("zMotion", &ConfigurableJoint::zMotion_)
      .Field("angularXMotion", &ConfigurableJoint::angularXMotion_)
      .Field("angularYMotion", &ConfigurableJoint::angularYMotion_)
      .Field("angularZMotion", &ConfigurableJoint::angularZMotion_)
      .Field("linearLimit", &ConfigurableJoint::linearLimit_)
      .Field("angularLimit", &ConfigurableJoint::angularLimit_)
      .Field("xDrive", &ConfigurableJoint::xDrive_)
      .Field("yDrive", &ConfigurableJoint::yDrive_)
      .Field("zDrive", &ConfigurableJoint::zDrive_)
      .Field("angularXDrive", &ConfigurableJoint::angularXDrive_)
      .Field("angularYZDrive", &ConfigurableJoint::angularYZDrive_)
      .Field("slerpDrive", &ConfigurableJoint::slerpDrive_)
      .Field("rotationDriveMode", &ConfigurableJoint::rotationDriveMode_)
      .Field("targetPosition", &ConfigurableJoint::targetPosition_)
      .Field("targetRotation", &ConfigurableJoint::targetRotation_)
      .Field("enableCollision", &ConfigurableJoint::enableCollision_);
}

ConfigurableJoint::~ConfigurableJoint() {
  // rec_ is still set only if OnDisable did not run first, as when a world is torn down without
  // hooks.
  if (rec_ && physics_) physics_detail::ImplOf(*physics_).RemoveJoint(*this);
}

void ConfigurableJoint::OnEnable() {
  physics_ = gameObject().world().system<PhysicsWorld>();
  if (!physics_) return;
  physics_->Add(*this);
}

// The joint keeps a Ref and not a pointer, and resolves it through the world on each call.
Rigidbody* ConfigurableJoint::connectedBody() const { return world().Get(connectedBody_); }

void ConfigurableJoint::OnDisable() {
  if (rec_ && physics_) physics_->Remove(*this);
}

ConfigurableJointMotion ConfigurableJoint::motion(int axisIndex) const {
  switch (axisIndex) {
    case 0: return xMotion_;
    case 1: return yMotion_;
    case 2: return zMotion_;
    case 3: return angularXMotion_;
    case 4: return angularYMotion_;
    // Takes 5 and also any index out of range: 7 or -1 reads as angular z.
    default: return angularZMotion_;
  }
}

void ConfigurableJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = body;
  // Testing rec_ is enough here, because OnEnable stores physics_ before it registers the joint.
  if (rec_) physics_detail::ImplOf(*physics_).MarkDirty(rec_);
}

void ConfigurableJoint::SetConnectedAnchor(Vec3 anchor) {
  connectedAnchor_ = anchor;
  // Must be off before the rebuild, or configuring the joint would write the automatic anchor over
  // the one just given.
  autoConfigureConnectedAnchor_ = false;
  if (rec_) physics_detail::ImplOf(*physics_).MarkDirty(rec_);
}

// Updates a constraint that exists, leaving its frames as they are, so it suits changes made each
// frame. Before there is a constraint the new value just waits in its field.
void ConfigurableJoint::DrivesChanged() {
  if (rec_ && rec_->constraint) physics_detail::ImplOf(*physics_).ApplyDrives(rec_);
}

void ConfigurableJoint::SetXDrive(const JointDrive& d) {
  xDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetYDrive(const JointDrive& d) {
  yDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetZDrive(const JointDrive& d) {
  zDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetAngularXDrive(const JointDrive& d) {
  angularXDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetAngularYZDrive(const JointDrive& d) {
  angularYZDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetSlerpDrive(const JointDrive& d) {
  slerpDrive_ = d;
  DrivesChanged();
}
void ConfigurableJoint::SetRotationDriveMode(RotationDriveMode mode) {
  // Switching modes leaves the drives of the other mode stored, ready for a switch back.
  rotationDriveMode_ = mode;
  DrivesChanged();
}
void ConfigurableJoint::SetTargetPosition(Vec3 target) {
  targetPosition_ = target;
  DrivesChanged();
}
void ConfigurableJoint::SetTargetRotation(Quat target) {
  targetRotation_ = target;
  // Unlike the other targets and drives this asks only for rec_, so Retarget is also reached while
  // the joint waits for its bodies.
  if (rec_) physics_detail::ImplOf(*physics_).Retarget(rec_);
}

// Being registered is not enough; the constraint must have been built.
bool ConfigurableJoint::isConnected() const { return rec_ && rec_->constraint; }

}  // namespace engine

// JointDrive is listed as well, being a reflected type that the joint's drive fields use.
KNK_REFLECTED(engine::JointDrive)
KNK_REFLECTED(engine::ConfigurableJoint)
