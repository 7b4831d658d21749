// A draggable physical object of match and sort levels. A grab does not move
// the object: it makes an invisible kinematic "Attachment Point" at the
// grabbed spot, tied to the object by a configurable joint whose linear and
// slerp drives are damped springs of `force` and `damping`. While the finger
// moves the point follows it on the plane `holdUp` in front of the camera, so
// the object trails the finger with a little swing and keeps its
// orientation as far as the spring allows. Released, it keeps a third of its
// speed and is left to the physics.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
struct JointDrive;
struct RaycastHit;
}  // namespace engine

namespace game {

class DragRigidbody : public engine::Component {
 public:
  static constexpr const char* kTypeName = "DragRigidbody";
  static void Reflect(engine::Reflector<DragRigidbody>& r);

  // Placed: the match zone has taken the object as one of its pair.
  enum class objectStates : int { Not_Placed = 0, Is_Placed = 1 };

  // Seconds after a grab during which the object passes through the other
  // props, so that it pulls free of the pile.
  static constexpr float kPullFreeSeconds = 0.1f;

  void Awake() override;
  void Init();

  // Begins a drag at the hit point of a pick ray.
  void HandleInputBegin(const engine::RaycastHit& hit);
  // Begins a drag by casting its own ray; only objects on the "Interactive" layer.
  void HandleInputBegin(engine::Vec3 screenPosition);
  // Moves the attachment point under the pointer, `holdUp` in front of the camera.
  void HandleInput(engine::Vec3 screenPosition);
  // Lets go: a third of the speed is kept and the attachment point goes.
  void HandleInputEnd();
  // Pushes the object for one physics step, after zeroing its velocities
  // when `nullPreviousForce`.
  void AddForce(engine::Vec3 forceDirection, bool nullPreviousForce, float force);
  void AddForce(engine::Vec3 forceDirection, bool nullPreviousForce) { AddForce(forceDirection, nullPreviousForce, 300); }

  bool dragging() const { return static_cast<bool>(jointTrans); }

  objectStates objectState = objectStates::Not_Placed;
  float force = 100;   // the drag joint's positionSpring: force per world unit the point lags
  float damping = 15;  // the drag joint's positionDamper: force per world unit a second
  engine::Ref<engine::Rigidbody> rigidbody;
  std::vector<engine::Ref<engine::Collider>> colliders;
  std::string objectName;
  float holdUp = 3.5f;           // world units from the camera to the plane a held object moves in
  engine::ObjectRef jointTrans;  // the attachment point of the current drag; empty when none
  float dragDepth = 0;           // world units from the camera to the picked point
  // Where the attachment point may go (world box; no size: anywhere). The
  // drag camera hands over its own at each grab, so that a flick into a
  // corner cannot pull the object through the box's walls.
  engine::Bounds holdBounds;

 private:
  void PullFree();
  void DisableTrigger();
  engine::GameObject& AttachJoint(engine::Rigidbody& rb, engine::Vec3 attachmentPosition);
  static engine::JointDrive NewJointDrive(float force, float damping);
  int pulledFromLayer_ = -1;  // the layer to go back to after the pull-free time
};

}  // namespace game
