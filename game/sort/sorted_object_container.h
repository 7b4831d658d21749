// A labelled container of a sort level, on an object with a trigger volume.
// It takes objects of its kind up to its capacity: an accepted object glides
// over the container at the height where it entered, drops in and shrinks
// to two thirds of its size. Other kinds, and everything once it is full,
// are thrown back with a sound. Full, it closes its lid when the filling
// object has dropped in and shrunk, and its contents vanish under it. Its label (a UI text
// on the level's canvas) is kept over the container on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class AudioSource;
class Text;
}  // namespace engine

namespace game {

class DragRigidbody;
class SortObjectsHandler;

class SortedObjectContainer : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SortedObjectContainer";
  static void Reflect(engine::Reflector<SortedObjectContainer>& r);

  static constexpr engine::Vec3 kThrowDirection{0, 1, 1};
  static constexpr float kThrowForce = 150;
  static constexpr float kGlideRate = 4;
  static constexpr float kShrinkRate = 2;
  static constexpr float kShrinkDivisor = 1.5f;
  // The lid closes from this far above the rim, in 1 / kLidRate seconds.
  static constexpr float kLidDrop = 0.35f;
  static constexpr float kLidRate = 5;
  // The nearest a label's centre comes to a side of the screen (a share of its width).
  static constexpr float kLabelMargin = 0.11f;

  void OnTriggerEnter(engine::Collider& other) override;
  void LateUpdate() override;

  void InitContainer(const std::string& objName, engine::Ref<SortObjectsHandler> objectsHandler, int maxCapacity);
  void ContainerFilled();
  bool full() const { return isInitialized && objectCapacityUsed >= objectCapacity; }

  engine::Ref<engine::AudioSource> misMatchEffect;
  std::string containerObjectName;
  engine::Vec3 requiredPos;  // world units
  engine::Ref<engine::Text> nameText;
  bool isInitialized = false;
  engine::Ref<SortObjectsHandler> objectsHandler_;
  int objectCapacity = 0;
  int objectCapacityUsed = 0;
  std::vector<engine::ObjectRef> collectedObjects;
  engine::ObjectRef ContainerLid;
  // The label's element that follows the container on the screen (its
  // plate); none: the text's own.
  engine::ObjectRef labelPlate;
  // Where the label sits over the container, in world units from its
  // position (the label's anchor follows that point on the screen).
  engine::Vec3 labelOffset{0, 0.5f, 0};

 private:
  void ThrowBack(DragRigidbody& drag);
  engine::Routine ObjectEntered(engine::ObjectRef obj, engine::Vec3 endPos);
  void PlaceLabel();
  engine::Routine CloseLid();

  engine::ObjectRef lastThrown_;
  uint64_t lastThrowFrame_ = 0;
  engine::Vec3 lidRest_;  // the lid's place on the rim, taken at the first set-up
  bool lidPlaced_ = false;
};

}  // namespace game
