// A joint with a spring drive on each of its six axes: holds this object's
// Rigidbody to a connected body, or to a point in the world when there is
// none (a kinematic connected body makes a handle that game code drags).
//
// The joint is configured once, when it first joins the simulation, from the
// poses at that moment: `anchor` is a point in this object's space; with
// `autoConfigureConnectedAnchor` the connected anchor is put where the anchor
// is then (and written back to `connectedAnchor`), else `connectedAnchor` is a
// point in the connected object's space (in the world without a connected
// body). The joint's axes are `axis` and `secondaryAxis`, in this object's
// space, or in the world's with `configuredInWorldSpace`.
//
// Drives pull the anchor toward the connected anchor plus `targetPosition`
// (joint axes) and the joint's rotation toward `targetRotation`, each as a
// spring (N/m, or N·m/rad) with a damper (N·s/m, or N·m·s/rad), capped at
// `maximumForce`.
#pragma once

#include <limits>

#include "engine/core/math.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/component.h"

namespace engine {

namespace physics_detail {
struct JointRec;
struct Impl;
}  // namespace physics_detail

struct JointDrive {
  static constexpr const char* kTypeName = "JointDrive";
  static void Reflect(Reflector<JointDrive>& r);
  float positionSpring = 0;
  float positionDamper = 0;
  float maximumForce = std::numeric_limits<float>::max();
  bool operator==(const JointDrive&) const = default;
};

enum class ConfigurableJointMotion { Locked, Limited, Free };
// Slerp: one drive (slerpDrive) turns the joint along the shortest arc;
// XAndYZ: angularXDrive about the joint's x axis, angularYZDrive about y and z.
enum class RotationDriveMode { XAndYZ, Slerp };

class ConfigurableJoint : public Component {
 public:
  static constexpr const char* kTypeName = "ConfigurableJoint";
  static void Reflect(Reflector<ConfigurableJoint>& r);

  ConfigurableJoint() = default;
  ~ConfigurableJoint() override;

  Rigidbody* connectedBody() const;
  // Reconnects: the joint is configured anew from the poses of the next step.
  void SetConnectedBody(Rigidbody* body);
  Vec3 anchor() const { return anchor_; }
  Vec3 connectedAnchor() const { return connectedAnchor_; }
  // Fixes the connected anchor (in the connected object's space, or the
  // world's without a connected body) and stops its automatic placement: a
  // joint made now and first simulated a few frames later still holds the
  // point it was made for, wherever its bodies have moved meanwhile.
  void SetConnectedAnchor(Vec3 anchor);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  Vec3 axis() const { return axis_; }
  Vec3 secondaryAxis() const { return secondaryAxis_; }
  bool configuredInWorldSpace() const { return configuredInWorldSpace_; }
  // Index 0-2: x, y, z; 3-5: angular x, y, z.
  ConfigurableJointMotion motion(int axisIndex) const;
  float linearLimit() const { return linearLimit_; }    // metres either way, for Limited axes
  float angularLimit() const { return angularLimit_; }  // degrees either way, for Limited axes

  const JointDrive& xDrive() const { return xDrive_; }
  const JointDrive& yDrive() const { return yDrive_; }
  const JointDrive& zDrive() const { return zDrive_; }
  const JointDrive& angularXDrive() const { return angularXDrive_; }
  const JointDrive& angularYZDrive() const { return angularYZDrive_; }
  const JointDrive& slerpDrive() const { return slerpDrive_; }
  RotationDriveMode rotationDriveMode() const { return rotationDriveMode_; }
  void SetXDrive(const JointDrive& drive);
  void SetYDrive(const JointDrive& drive);
  void SetZDrive(const JointDrive& drive);
  void SetAngularXDrive(const JointDrive& drive);
  void SetAngularYZDrive(const JointDrive& drive);
  void SetSlerpDrive(const JointDrive& drive);
  void SetRotationDriveMode(RotationDriveMode mode);

  Vec3 targetPosition() const { return targetPosition_; }
  void SetTargetPosition(Vec3 target);
  Quat targetRotation() const { return targetRotation_; }
  void SetTargetRotation(Quat target);
  bool enableCollision() const { return enableCollision_; }

  // True once the joint holds its bodies (it waits for its Rigidbodies).
  bool isConnected() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct physics_detail::Impl;
  void DrivesChanged();

  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 connectedAnchor_;
  bool autoConfigureConnectedAnchor_ = true;
  Vec3 axis_{1, 0, 0};
  Vec3 secondaryAxis_{0, 1, 0};
  bool configuredInWorldSpace_ = false;
  ConfigurableJointMotion xMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion_ = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion_ = ConfigurableJointMotion::Free;
  float linearLimit_ = 0;
  float angularLimit_ = 0;
  JointDrive xDrive_, yDrive_, zDrive_;
  JointDrive angularXDrive_, angularYZDrive_, slerpDrive_;
  RotationDriveMode rotationDriveMode_ = RotationDriveMode::XAndYZ;
  Vec3 targetPosition_;
  Quat targetRotation_;
  bool enableCollision_ = false;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::JointRec* rec_ = nullptr;
};

}  // namespace engine
