// The drag camera of match and sort levels, on the level camera: watches the
// primary pointer (the first finger, else the left mouse button), picks the
// draggable object under it with a ray, drags it and lets it go; in a match
// level it tells the match zone that an object was let go. Inert until a
// level controller sets `isCamActive`.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class AudioSource;
}

namespace game {

class DragRigidbody;
class MatchObjects;

class MatchCamera : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MatchCamera";
  static void Reflect(engine::Reflector<MatchCamera>& r);

  // Length of the pick ray, in world units.
  static constexpr float kPickDistance = 1000;

  void Start() override;
  void Update() override;

  void InitCamera();
  void CanControl(bool canControl) { isCamActive = canControl; }

  engine::Vec2 mousePosAtTouchStart;  // pixels
  bool canDrag = false;
  engine::Ref<MatchObjects> matchObjects;
  int layerMask = ~(1 << 2);  // every layer but "Ignore Raycast"
  engine::Ref<engine::AudioSource> pickUpSound;
  engine::Ref<engine::AudioSource> dropSound;
  engine::Ref<engine::AudioSource> attachedSound;
  bool isCamActive = false;
  std::string gameMode;
  engine::Ref<DragRigidbody> objectSelected;
  // The box the dragged object's attachment point is kept in (the inside
  // of the level's walls); no size: no limit.
  engine::Bounds holdBounds;

 private:
  void DetectObject(engine::Vec3 screenPosition);
  void DragObject(engine::Vec3 screenPosition);
  void ReleaseObject();
};

}  // namespace game
