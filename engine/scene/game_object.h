// Scene objects: a name, an active flag, a layer, a tag, a transform and an
// ordered list of components. The world owns every object; everything else
// holds ObjectRef handles or, for the length of a call, plain pointers.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

// Where an object lives: in the current scene, kept across scene changes,
// or inside a loaded template (never ticked, never found).
enum class ObjectHome { Scene, Persistent, Template };

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Creates an empty active object at the root of the current scene.
  static GameObject& Create(std::string name);
  // Active objects only: a name, or a path of names from a root ("Canvas/Hud/Timer").
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  int layer() const { return layer_; }
  void SetLayer(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  HandleId handle() const { return handle_; }
  ObjectHome home() const { return home_; }
  World& world() const { return *world_; }
  // "Root/Child/Name", for messages.
  std::string Path() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  template <class T>
  T* AddComponent();
  Component* AddComponent(const TypeInfo& type);
  Component* GetComponent(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Calls the named action on every component that has it; the number called.
  // Inactive objects receive no messages.
  int SendMessage(std::string_view method, const ActionArg& arg = {});
  int BroadcastMessage(std::string_view method, const ActionArg& arg = {});

 private:
  friend class World;
  World* world_;
  HandleId handle_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set once it joins the world's lifecycle
  bool building_ = false;           // being filled by a load or clone: no hooks yet
  bool destroying_ = false;
  ObjectHome home_ = ObjectHome::Scene;
  struct PlaceInRoots {
    size_t& operator()(const GameObject& o) const { return o.placeInRoots_; }
  };
  mutable size_t placeInRoots_ = 0;  // kept by the world's list of roots it is in
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_.children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_.children())
    for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* GameObject::AddComponent() {
  return static_cast<T*>(AddComponent(TypeInfo::Of<T>()));
}

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

}  // namespace engine
