// The world: owner of every scene object and component, and the driver of
// their lifecycle. It belongs to one engine, and its components reach the
// engine's systems through it (Component::engine()).
//
// Structural changes are safe from inside hooks: destroys are queued to the
// end of the frame, objects and components created during a pass join the
// passes from the next frame on, and every pass walks a snapshot.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/placed_list.h"
#include "engine/core/pointers_by_type.h"
#include "engine/routine/scheduler.h"
#include "engine/routine/timers.h"
#include "engine/scene/game_object.h"

namespace engine {

struct PlatformSettings;
class TypeInfo;

class Engine;

class World {
 public:
  explicit World(Engine& engine);
  // A world that no engine runs (tools, tests): it has no systems, and
  // engine() must not be asked.
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Engine& engine() const { return *engine_; }
  // The screen the world is shown on: its engine's platform settings (the
  // default ones for a world without).
  const PlatformSettings& screen() const;

  // A new active object at the root (or under `parent`); its hooks run as
  // components are added.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // The same, held back from the lifecycle until FinishBuild (loads, clones).
  GameObject& CreateForBuild(std::string name, ObjectHome home, Transform* parent);
  void FinishBuild(GameObject& root);
  // Several builds at once (the roots of a scene file): every object is
  // active before the first Awake, so each can find the others.
  void FinishBuild(const std::vector<GameObject*>& roots);
  Component* AddComponent(GameObject& object, const TypeInfo& type);
  // Room for the components and children a build is about to give `object`
  // (a scene file says how many), so they are not grown one at a time.
  void ReserveForBuild(GameObject& object, size_t components, size_t children);

  // Clones the whole subtree. References inside the clone are remapped to the
  // clone's own objects and components; references outward are kept. The
  // clone's root is named after the original with "(Clone)" appended.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);

  // A clone held back from the lifecycle, keeping the original's name (a
  // template placed in a scene file); FinishBuild starts it.
  GameObject& CloneForBuild(const GameObject& original, Transform* parent, ObjectHome home);
  // The same, telling which copy each original became and listing the
  // copied components (a scene file reaches into a template copy with them).
  GameObject& CloneForBuild(const GameObject& original, Transform* parent, ObjectHome home, RefRemap& remap,
                            std::vector<Component*>& made);

  // Queued to the end of the frame (or after `delay` seconds of game time).
  void Destroy(GameObject& object, float delay = 0);
  void Destroy(Component& component, float delay = 0);
  // At once, without waiting for the frame to end (templates, tests).
  void DestroyImmediate(GameObject& object);
  // Keeps a root object (and its subtree) when the scene is replaced.
  void DontDestroyOnLoad(GameObject& object);

  GameObject* Find(std::string_view nameOrPath) const;
  // Every active object Find could return for the name or path, in
  // hierarchy order (siblings of one name all match).
  std::vector<GameObject*> FindAll(std::string_view nameOrPath) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  // Roots of the scene and of the kept objects, in order.
  const std::vector<GameObject*>& roots() const { return roots_.items(); }
  size_t objectCount() const { return objects_.live(); }

  void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
  void SetActive(GameObject& object, bool active);
  void SetEnabled(Component& component, bool enabled);

  GameObject* GetObject(HandleId id) const { return objects_.Get(id); }
  Component* GetComponent(HandleId id) const { return components_.Get(id); }
  // A reference resolved in this world (engine code; game code's ref.get()
  // asks the facades' engine, facades.h).
  GameObject* Get(const ObjectRef& ref) const { return objects_.Get(ref.id()); }
  template <class T>
  T* Get(const Ref<T>& ref) const {
    return static_cast<T*>(components_.Get(ref.id()));
  }

  // The passes, run by the engine in frame order (docs/engine-contract.md).
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  void FlushDestroys();
  // Destroys every object of the current scene now (kept objects stay).
  void UnloadScene();

  Scheduler& routines() { return scheduler_; }
  Timers& timers() { return timers_; }

  // The systems this world's components use (physics, sound, animation, UI,
  // resources, the clocks, the screen), found by type. The engine that runs
  // the world sets them; a world without an engine has none (null). Each
  // must outlive its registration; null takes it back.
  template <class T>
  void SetSystem(T* system) {
    systems_.Set(system);
  }
  template <class T>
  T* system() const {
    return systems_.Get<T>();
  }

  // Calls a named action on a component; logs and returns false on failure.
  bool CallAction(Component& component, std::string_view method, const ActionArg& arg);

 private:
  friend class GameObject;
  void Awaken(GameObject& object);
  void AwakenAll(const std::vector<GameObject*>& roots);
  void WakeListed(size_t from);  // the objects listed on wakeScratch_ from `from` on
  void Sleep(GameObject& object);
  void CollectFollowers(GameObject& object, bool active, std::vector<HandleId>& out) const;
  void GoLive(Component& component);
  void GoDormant(Component& component);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& component);
  void CallOnDestroy(GameObject& object);
  void Free(GameObject& object);
  void FreeComponent(Component& component);
  void Detach(GameObject& object);
  void RunPass(std::vector<HandleId>& list, void (Component::*hook)());
  GameObject& CloneTree(const GameObject& source, Transform* parent, ObjectHome home, RefRemap& remap,
                        std::vector<Component*>& made);
  void SetHome(GameObject& object, ObjectHome home);
  template <class T>
  static void Collect(GameObject& object, bool includeInactive, std::vector<T*>& out, bool firstOnly);
  // The components of the types that `isA` accepts (asked of one component
  // of each type), in hierarchy order, as the walk of the roots would find
  // them; false when there are too many for that to beat the walk.
  bool FindIndexed(bool (*isA)(Component&), bool includeInactive, std::vector<Component*>& out) const;
  template <class T>
  static bool IsA(Component& c) {
    if constexpr (std::is_base_of_v<T, Component>) return true;
    else return dynamic_cast<T*>(&c) != nullptr;
  }

  Engine* engine_ = nullptr;
  PointersByType systems_;  // outlives the objects
  SlotTable<GameObject> objects_;
  std::vector<std::unique_ptr<GameObject>> objectStore_;  // by slot index
  SlotTable<Component> components_;
  using RootList = PlacedList<GameObject, GameObject::PlaceInRoots>;
  RootList roots_;
  RootList templateRoots_;
  std::vector<HandleId> updateList_, lateList_, fixedList_;
  std::vector<HandleId> startQueue_;
  struct PendingDestroy {
    HandleId object;
    HandleId component;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  // Every component by its type, so finding the few of a type does not walk
  // every object; a freed one's handle reads empty until the list is swept.
  struct OfType {
    std::vector<HandleId> ids;
    size_t live = 0;
  };
  std::unordered_map<const TypeInfo*, OfType> byType_;  // its lists stay where they are
  std::pair<const TypeInfo*, OfType*> lastOfType_{};
  OfType& OfTypeFor(const TypeInfo& type);
  std::vector<HandleId> wakeScratch_;  // AwakenAll's lists, a stack for nested calls
  uint64_t nextOrder_ = 1;
  Scheduler scheduler_;
  Timers timers_;
};

template <class T>
void World::Collect(GameObject& object, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
  if (!includeInactive && !object.activeInHierarchy()) return;
  for (const auto& c : object.components()) {
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Transform* child : object.transform().children()) {
    Collect(child->gameObject(), includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  std::vector<Component*> found;
  if (FindIndexed(&IsA<T>, includeInactive, found)) return found.empty() ? nullptr : dynamic_cast<T*>(found.front());
  std::vector<T*> out;
  for (GameObject* root : roots_) {
    Collect(*root, includeInactive, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  std::vector<Component*> found;
  if (FindIndexed(&IsA<T>, includeInactive, found)) {
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  for (GameObject* root : roots_) Collect(*root, includeInactive, out, false);
  return out;
}

// Shortcuts, as game code calls them, on the world of the engine the
// facades speak to (engine/runtime/facades.h; defined in facades.cpp).
World& CurrentWorld();
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return CurrentWorld().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return CurrentWorld().FindObjectsOfType<T>(includeInactive);
}
GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent = nullptr);
void Destroy(GameObject& object, float delay = 0);
void Destroy(Component& component, float delay = 0);
void DontDestroyOnLoad(GameObject& object);

}  // namespace engine
