// A findable object of a hidden-object level. The level controller adds it
// to the chosen objects and lists them. It grows its own tap collider until
// the object is easy to hit, reacts to a find (listeners, vibration, no
// more taps, then the ghost look and the list at the end of the frame, while
// its HUD icon flies to its slot) and runs the hint display on itself.
//
// A found object stays in the scene, drawn in the ghost material.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/asset_ref.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class CapsuleCollider;
class Renderer;
}  // namespace engine

namespace game {

class Level_Handler;
class Objects_Hidden;

// Listeners of every find; the tutorial guide subscribes.
class ObjectFoundEvent {
 public:
  using Listener = std::function<void(Objects_Hidden&)>;
  int Add(Listener fn) {
    listeners_.emplace_back(++next_, std::move(fn));
    return next_;
  }
  void Remove(int token) {
    std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
  }
  void Clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }
  void Raise(Objects_Hidden& found) {
    auto copy = listeners_;  // a listener may remove itself
    for (auto& l : copy) l.second(found);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 0;
};

class Objects_Hidden : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Objects_Hidden";
  static void Reflect(engine::Reflector<Objects_Hidden>& r);

  static inline ObjectFoundEvent OnObjectFound;

  // Takes the ghost object, the renderer and the ghost material, swaps a
  // box collider for a capsule and starts growing it.
  void Start() override;

  // Called by tap selection on the tapped object.
  void ObjectFound();
  // The same, from a tap at a screen point: the HUD icon flies from there.
  // (Without one it flies from where the object stands on the screen.)
  void ObjectFoundAt(engine::Vec2 screenPoint);
  // Starts the hint display on this object.
  void ShowHint();
  // The hint display as a routine of this object (the level controller
  // starts it on the first object still to find).
  engine::Routine ChangeHintPointerPos();

  engine::Ref<Level_Handler> level_Handler;
  float anim_EndPoint = 4;      // world units
  engine::Vec3 touchStartPos;   // pixels (screen point, z 0)
  engine::Vec3 touchEndPos;     // pixels (screen point, z 0)
  float touchStartTime = 0;     // seconds, game time
  float touchTimeDelta = 0.5f;  // seconds
  engine::ObjectRef ghostObj;
  engine::Ref<engine::Renderer> rend_;
  engine::AssetRef<engine::Material> mat_;
  engine::Ref<engine::CapsuleCollider> collider;
  float minColValue = 0.5f;  // world units: the tap collider grows to at least this on each axis

  // Growth steps taken on each axis (x, y, z), for tests and tools.
  int growthSteps(int axis) const { return growthSteps_[axis]; }
  bool found() const { return found_; }

 private:
  engine::Routine ColliderSize();
  engine::Routine AnimationAfteCollect();
  engine::Routine ChangeObjectToGhost(engine::Vec2 pointerStartPos, engine::Vec3 pointerStartScale);
  void SetGhostMaterials();
  void SetMaterialColours(float alpha);
  engine::Vec2 FoundPoint() const;
  int growthSteps_[3] = {0, 0, 0};
  bool found_ = false;
  bool tapped_ = false;
  engine::Vec2 tapPoint_;
};

// A designer marker with a material; no behaviour.
class Objects : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Objects";
  static void Reflect(engine::Reflector<Objects>& r);
  engine::AssetRef<engine::Material> material;
};

}  // namespace game
