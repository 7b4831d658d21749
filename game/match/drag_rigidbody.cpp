#include "game/match/drag_rigidbody.h"

#include <limits>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/match/camera_plane.h"

namespace game {

void DragRigidbody::Reflect(engine::Reflector<DragRigidbody>& r) {
  r.Field("objectState", &DragRigidbody::objectState)
      .Field("force", &DragRigidbody::force)
      .Field("damping", &DragRigidbody::damping)
      .Field("holdUp", &DragRigidbody::holdUp)
      .Action("Init", &DragRigidbody::Init)
      .Action("HandleInputEnd", &DragRigidbody::HandleInputEnd)
      .Action("DisableTrigger", &DragRigidbody::DisableTrigger);
}

void DragRigidbody::Awake() {
  if (!gameObject().GetComponent<engine::Rigidbody>()) gameObject().AddComponent<engine::Rigidbody>();
  // A prop brings a box around its mesh for taps; carried and piled, it
  // should touch the others with its hull alone, so the box goes off.
  if (gameObject().GetComponent<engine::ConvexHullCollider>())
    for (engine::BoxCollider* box : gameObject().GetComponents<engine::BoxCollider>()) box->SetEnabled(false);
  Init();
}

void DragRigidbody::Init() {
  rigidbody = gameObject().GetComponent<engine::Rigidbody>();
  colliders.clear();
  for (engine::Collider* c : gameObject().GetComponents<engine::Collider>()) colliders.emplace_back(c);
  objectName = gameObject().name();
}

void DragRigidbody::HandleInputBegin(const engine::RaycastHit& hit) {
  engine::Rigidbody* body = rigidbody.get();
  if (!body) return;  // matched: the zone has taken the body away
  body->SetConstraints(engine::RigidbodyConstraints::None);
  body->SetCollisionDetectionMode(engine::CollisionDetectionMode::Continuous);
  body->WakeUp();  // a resting object may be asleep: the spring must move it at once
  if (engine::Camera* cam = engine::Camera::main()) dragDepth = CameraPlane::CameraToPointDepth(*cam, hit.point);
  engine::Rigidbody* held = hit.rigidbody ? hit.rigidbody : body;
  jointTrans = &AttachJoint(*held, hit.point);
  PullFree();
  Invoke("DisableTrigger", kPullFreeSeconds);
}

void DragRigidbody::PullFree() {
  // On the "Draggable" layer the object passes through the other props but
  // still meets the floor and the walls, so that a flick within the pull-free
  // time cannot carry it through them. Without that layer, its colliders
  // turn to triggers.
  const int draggable = engine::LayerMask::NameToLayer("Draggable");
  const int props = gameObject().layer();
  if (draggable >= 0 && props != draggable) {
    engine::Physics::IgnoreLayerCollision(props, draggable, true);
    engine::Physics::IgnoreLayerCollision(draggable, draggable, true);
    pulledFromLayer_ = props;
    gameObject().SetLayer(draggable);
    return;
  }
  for (const auto& c : colliders)
    if (c) c->SetIsTrigger(true);
}

void DragRigidbody::HandleInputBegin(engine::Vec3 screenPosition) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(screenPosition), hit)) return;
  if (!hit.collider || hit.collider->gameObject().layer() != engine::LayerMask::NameToLayer("Interactive")) return;
  if (!hit.rigidbody) return;
  dragDepth = CameraPlane::CameraToPointDepth(*cam, hit.point);
  jointTrans = &AttachJoint(*hit.rigidbody, hit.point);
}

void DragRigidbody::HandleInput(engine::Vec3 screenPosition) {
  engine::GameObject* point = jointTrans.get();
  engine::Camera* cam = engine::Camera::main();
  if (!point || !cam) return;
  engine::Vec3 target = CameraPlane::ScreenToWorldPlanePoint(*cam, holdUp, screenPosition);
  if (holdBounds.extents.sqrMagnitude() > 0) target = engine::Vec3::Min(engine::Vec3::Max(target, holdBounds.min()), holdBounds.max());
  // Moved through the physics, so the spring sees a path rather than a jump.
  if (auto* body = point->GetComponent<engine::Rigidbody>()) body->MovePosition(target);
  else point->transform().SetPosition(target);
}

void DragRigidbody::HandleInputEnd() {
  // A matched object has no body any more: only its attachment point goes.
  if (engine::Rigidbody* body = rigidbody.get()) {
    body->SetVelocity(body->velocity() / 3.0f);
    body->SetAngularVelocity(body->angularVelocity() / 3.0f);
  }
  if (engine::GameObject* point = jointTrans.get()) {
    // The joint lets go now; the object itself goes at the end of the frame.
    if (auto* joint = point->GetComponent<engine::ConfigurableJoint>()) joint->SetEnabled(false);
    engine::Destroy(*point);
  }
  jointTrans = nullptr;
}

void DragRigidbody::AddForce(engine::Vec3 forceDirection, bool nullPreviousForce, float force) {
  engine::Rigidbody* body = rigidbody.get();
  if (!body) return;
  if (nullPreviousForce) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
  }
  body->AddForce(forceDirection * force, engine::ForceMode::Force);
}

void DragRigidbody::DisableTrigger() {
  if (pulledFromLayer_ >= 0) {
    gameObject().SetLayer(pulledFromLayer_);
    pulledFromLayer_ = -1;
    return;
  }
  for (const auto& c : colliders)
    if (c) c->SetIsTrigger(false);
}

engine::GameObject& DragRigidbody::AttachJoint(engine::Rigidbody& rb, engine::Vec3 attachmentPosition) {
  engine::GameObject& point = engine::GameObject::Create("Attachment Point");
  point.transform().SetPosition(attachmentPosition);
  engine::Rigidbody& body = *point.AddComponent<engine::Rigidbody>();
  body.SetIsKinematic(true);
  engine::ConfigurableJoint& joint = *point.AddComponent<engine::ConfigurableJoint>();
  // The anchor is the point itself; the connected anchor is where the grab
  // touched the object, fixed now.
  joint.SetConnectedBody(&rb);
  joint.SetConnectedAnchor(rb.transform().InverseTransformPoint(attachmentPosition));
  const engine::JointDrive drive = NewJointDrive(force, damping);
  joint.SetXDrive(drive);
  joint.SetYDrive(drive);
  joint.SetZDrive(drive);
  joint.SetSlerpDrive(drive);
  joint.SetRotationDriveMode(engine::RotationDriveMode::Slerp);
  return point;
}

engine::JointDrive DragRigidbody::NewJointDrive(float force, float damping) {
  engine::JointDrive drive;
  drive.positionSpring = force;
  drive.positionDamper = damping;
  drive.maximumForce = std::numeric_limits<float>::infinity();
  return drive;
}

}  // namespace game

KNK_REFLECTED(game::DragRigidbody)
