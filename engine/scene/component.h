// Components: the game's behaviour, attached to scene objects.
//
// Hooks are public virtuals with empty defaults; a type that overrides
// Update, LateUpdate or FixedUpdate is visited in those passes, others are
// not. What each hook may rely on:
//   Awake       the object and every component of the scene or clone exist
//               and their designer fields are set; other components' Awake
//               may not have run yet.
//   OnEnable    after Awake, each time the component becomes active and enabled.
//   Start       before its first Update, once every component created with it
//               has run Awake (the first frame after a scene load).
//   OnDisable   when it stops being active and enabled, and before OnDestroy.
//   OnDestroy   at the end of the frame of the Destroy call, or on scene change.
//   OnTrigger*, OnCollisionEnter   after the physics step that made the contact.
// The frame order is written down in docs/engine-contract.md.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/routine/scheduler.h"
#include "engine/routine/timers.h"
#include "engine/scene/reflection.h"
#include "engine/scene/refs.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Engine;
class Collider;
struct Collision;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  static constexpr const char* kTypeName = "Component";
  static void Reflect(Reflector<Component>& r);

  GameObject& gameObject() const { return *object_; }
  // The world the object lives in, and its engine: how a component reaches
  // physics, audio, the UI, resources and the rest.
  World& world() const;
  Engine& engine() const;
  Transform& transform() const;
  const std::string& name() const;
  const TypeInfo& type() const { return *type_; }
  HandleId handle() const { return handle_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  // Hooks (see the top of this file).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics contacts, after each physics step, once per pair: to the
  // components of both objects (and of the rigid body's object for a
  // collider on a child). The arguments live only for the call.
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  // The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Routines owned by this component (stopped when its object is
  // deactivated or destroyed). Not started on an inactive object.
  RoutineHandle StartCoroutine(Routine routine);
  void StopCoroutine(RoutineHandle routine);
  void StopAllCoroutines();
  bool IsRunning(RoutineHandle routine) const;

  // Timed callbacks of this component's named actions.
  void Invoke(std::string_view method, float delay);
  void InvokeRepeating(std::string_view method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view method) const;
  // The same with a closure; cancel it with the handle.
  TimerHandle InvokeAfter(float delay, std::function<void()> fn);
  void CancelTimer(TimerHandle timer);

  // Shortcuts to the object's components.
  template <class T>
  T* GetComponent() const;

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  HandleId handle_;
  uint64_t order_ = 0;    // creation order: the order of every pass
  bool enabled_ = true;   // the designer's flag
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;     // between OnEnable and OnDisable
  bool destroying_ = false;
  bool startQueued_ = false;
};

template <class T>
HandleId Ref<T>::HandleOf(const T* c) {
  return static_cast<const Component*>(c)->handle();
}

namespace detail {
template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Start), decltype(&Component::Start)>) m |= kHookStart;
  return m;
}
template <class T>
std::unique_ptr<Component> CreateComponent() {
  return std::make_unique<T>();
}
}  // namespace detail

}  // namespace engine
