#include "game/sort/sorted_object_container.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/match/drag_rigidbody.h"
#include "game/sort/sort_objects_handler.h"

namespace game {

namespace {

DragRigidbody* DragOf(engine::Collider& collider) {
  if (engine::Rigidbody* body = collider.attachedRigidbody())
    if (auto* drag = body->gameObject().GetComponent<DragRigidbody>()) return drag;
  return collider.gameObject().GetComponent<DragRigidbody>();
}

}  // namespace

void SortedObjectContainer::Reflect(engine::Reflector<SortedObjectContainer>& r) {
  r.Field("misMatchEffect", &SortedObjectContainer::misMatchEffect)
      .Field("containerObjectName", &SortedObjectContainer::containerObjectName)
      .Field("nameText", &SortedObjectContainer::nameText)
      .Field("objectCapacity", &SortedObjectContainer::objectCapacity)
      .Field("ContainerLid", &SortedObjectContainer::ContainerLid)
      .Field("labelPlate", &SortedObjectContainer::labelPlate)
      .Field("labelOffset", &SortedObjectContainer::labelOffset)
      .Action("ContainerFilled", &SortedObjectContainer::ContainerFilled);
}

void SortedObjectContainer::InitContainer(const std::string& objName, engine::Ref<SortObjectsHandler> objectsHandler,
                                          int maxCapacity) {
  if (ContainerLid) {
    if (!lidPlaced_) lidRest_ = ContainerLid->transform().localPosition();
    lidPlaced_ = true;
    ContainerLid->SetActive(false);
  }
  containerObjectName = objName;
  requiredPos = transform().position();
  if (engine::Text* label = nameText.get()) label->text = objName;
  // The level canvas holds a plate for every container a level may have;
  // one shows only over a container in play.
  if (labelPlate) labelPlate->SetActive(true);
  objectsHandler_ = objectsHandler;
  objectCapacity = maxCapacity;
  // A new kind starts an empty container.
  objectCapacityUsed = 0;
  collectedObjects.clear();
  isInitialized = true;
  PlaceLabel();
}

void SortedObjectContainer::OnTriggerEnter(engine::Collider& other) {
  if (!isInitialized) return;
  DragRigidbody* drag = DragOf(other);
  // A sorted object's drag component is on its way out: it is no longer offered.
  if (!drag || !drag->enabled()) return;
  engine::GameObject& obj = drag->gameObject();
  if (obj.name() != containerObjectName || objectCapacityUsed >= objectCapacity) {
    // A prop's tap box and its hull both enter: one throw a physics step.
    const uint64_t frame = engine::Time::frameCount();
    if (lastThrown_.get() == &obj && lastThrowFrame_ == frame) return;
    lastThrown_ = &obj;
    lastThrowFrame_ = frame;
    engine::Debug::Log(fmt::format("{} ({}) throws back {}{}", gameObject().name(), containerObjectName, obj.name(),
                                   objectCapacityUsed >= objectCapacity ? ": full" : ""));
    ThrowBack(*drag);
    return;
  }
  const engine::Vec3 target{requiredPos.x, obj.transform().position().y, requiredPos.z};
  drag->HandleInputEnd();
  StartCoroutine(ObjectEntered(&obj, target));
  ++objectCapacityUsed;
  collectedObjects.emplace_back(&obj);
  const bool filled = objectCapacityUsed == objectCapacity;
  engine::Debug::Log(fmt::format("{} takes {} ({}/{})", gameObject().name(), obj.name(), objectCapacityUsed, objectCapacity));
  if (SortObjectsHandler* handler = objectsHandler_.get()) handler->CheckForLevelComplete(obj.name(), filled);
}

void SortedObjectContainer::ThrowBack(DragRigidbody& drag) {
  drag.HandleInputEnd();
  drag.AddForce(kThrowDirection, true, kThrowForce);
  if (engine::AudioSource* sound = misMatchEffect.get()) sound->Play();
}

engine::Routine SortedObjectContainer::ObjectEntered(engine::ObjectRef obj, engine::Vec3 endPos) {
  if (!obj) co_return;
  if (auto* drag = obj->GetComponent<DragRigidbody>()) {
    drag->SetEnabled(false);
    engine::Destroy(*drag);
  }
  obj->SetLayer(0);
  engine::Rigidbody* body = obj->GetComponent<engine::Rigidbody>();
  if (body) {
    body->SetVelocity({});
    body->SetAngularVelocity({});
    body->SetIsKinematic(true);
  }
  const engine::Vec3 from = obj->transform().position();
  const engine::Vec3 scale = obj->transform().localScale();
  const engine::Vec3 small = scale / kShrinkDivisor;
  for (float t = 0; t < 1;) {
    t += kGlideRate * engine::Time::deltaTime();
    obj->transform().SetPosition(engine::Vec3::Lerp(from, endPos, engine::Mathf::Clamp01(t)));
    co_await engine::EndOfFrame();
    if (!obj) co_return;
  }
  if (auto* b = obj->GetComponent<engine::Rigidbody>()) {
    // The container is open scenery, not a physical box: the object drops
    // straight down into it and stays there instead of rolling out.
    b->SetConstraints(engine::RigidbodyConstraints::FreezePositionX | engine::RigidbodyConstraints::FreezePositionZ |
                      engine::RigidbodyConstraints::FreezeRotation);
    b->SetIsKinematic(false);
  }
  for (float t = 0; t < 1;) {
    t += kShrinkRate * engine::Time::deltaTime();
    obj->transform().SetLocalScale(engine::Vec3::Lerp(scale, small, engine::Mathf::Clamp01(t)));
    co_await engine::EndOfFrame();
    if (!obj) co_return;
  }
  if (objectCapacityUsed == objectCapacity) {
    // The lid closes over the last object as it comes to rest, and the
    // contents go with it.
    ContainerFilled();
    for (const engine::ObjectRef& collected : collectedObjects)
      if (collected) engine::Destroy(*collected.get());
    collectedObjects.clear();
  }
}

void SortedObjectContainer::ContainerFilled() {
  if (!ContainerLid) return;
  ContainerLid->SetActive(true);
  StartCoroutine(CloseLid());
}

// The lid comes down onto the rim from a little above it.
engine::Routine SortedObjectContainer::CloseLid() {
  engine::Transform& lid = ContainerLid->transform();
  const engine::Vec3 from = lidRest_ + engine::Vec3{0, kLidDrop, 0};
  for (float t = 0; t < 1;) {
    t += kLidRate * engine::Time::deltaTime();
    lid.SetLocalPosition(engine::Vec3::Lerp(from, lidRest_, engine::Mathf::Clamp01(t)));
    co_await engine::NextFrame();
    if (!ContainerLid) co_return;
  }
}

void SortedObjectContainer::LateUpdate() { PlaceLabel(); }

// The label's anchor is the container's point on the screen, so it stays
// over its container at every screen shape.
void SortedObjectContainer::PlaceLabel() {
  engine::Text* label = nameText.get();
  engine::Camera* cam = engine::Camera::main();
  const int w = engine::Screen::width(), h = engine::Screen::height();
  if (!label || !cam || w <= 0 || h <= 0) return;
  engine::GameObject& plate = labelPlate ? *labelPlate.get() : label->gameObject();
  auto* rect = plate.GetComponent<engine::RectTransform>();
  if (!rect) return;
  const engine::Vec3 p = cam->WorldToScreenPoint(transform().position() + labelOffset);
  // Kept clear of the screen's sides on narrow phones, where the outer
  // containers stand near the edges.
  const engine::Vec2 anchor{std::clamp(p.x / static_cast<float>(w), kLabelMargin, 1 - kLabelMargin),
                            p.y / static_cast<float>(h)};
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
}

}  // namespace game

KNK_REFLECTED(game::SortedObjectContainer)
