// The match zone: a trigger volume with two resting slots, a meeting point
// and animated doors. The first object dropped in glides into the first slot
// and waits; the second is compared with it by name: the same kind and the
// pair glides together, merges and shrinks away while the doors play
// "DoorAnim" and the counter goes up; another kind is thrown back out. While
// a pair is animating, and after the level is won, everything is thrown back.
// The waiting object can be taken out again by carrying it away along z.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Animator;
class AudioSource;
class Transform;
}  // namespace engine

namespace game {

class DragRigidbody;
class MatchObjectsHandler;

class MatchObjects : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MatchObjects";
  static void Reflect(engine::Reflector<MatchObjects>& r);

  // Throws: a wrong second object, a kind kicked off the solid zone, and
  // anything arriving while the zone is closed.
  static constexpr engine::Vec3 kMismatchThrow{0, 2, 1};
  static constexpr float kMismatchForce = 150;
  static constexpr engine::Vec3 kClosedThrow{0, 1, 1};
  static constexpr float kKickForce = 125;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  // The player let go of `obj`: the waiting object glides back into its slot.
  void CheckIfObjectHasLeft(engine::Transform& obj);
  void IsObjectMatched(DragRigidbody& dragRB);
  void ObjectMatched();
  void UpdateUI();
  void InitForNextObjects();
  void EnableColliderTest();

  std::vector<engine::Ref<DragRigidbody>> objectsCollected;
  engine::Ref<engine::AudioSource> matchedEffect;
  engine::Ref<engine::AudioSource> matchedEffect1;
  engine::Ref<engine::AudioSource> misMatchEffect;
  engine::ObjectRef object1Pos;
  engine::ObjectRef object2Pos;
  engine::ObjectRef mergePos;
  engine::ObjectRef lookAtPos1;
  engine::ObjectRef lookAtPos2;
  engine::Ref<MatchObjectsHandler> matchObjectsHandler;
  std::vector<engine::Ref<engine::Animator>> doorAnimator;
  int openCloseAnimCode = 0;
  float objectsMatched = 0;  // a count
  float objectsToMatch = 0;  // a count
  bool canMatchObjects = true;
  engine::Vec2 ref_Distance_{1, 1.2f};
  bool isLevelCompleted = false;

 private:
  void ThrowBack(DragRigidbody& drag, engine::Vec3 direction);
  engine::Routine CheckForMatchedObjects();
  // Freezes the object and glides it to `endPos`, turning it to look along `lookatPos`.
  engine::Routine ObjectEntered(engine::ObjectRef obj, engine::Vec3 endPos, engine::Vec3 lookatPos);
  void SettleInFirstSlot(DragRigidbody& drag);
  engine::Routine MatchedRoutine();
};

}  // namespace game
