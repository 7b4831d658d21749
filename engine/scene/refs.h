// Weak references between scene objects and components.
//
// Designer fields that point at another object or component hold these, never
// raw pointers: a reference to something destroyed reads as empty.
#pragma once

#include <type_traits>

#include "engine/core/handle.h"

namespace engine {

class GameObject;
class Component;

// Look-ups in the world of the facades' current engine, for game code's
// get() (defined in runtime/facades.cpp). Engine code resolves a reference
// in the world it works in: World::Get(ref).
GameObject* ResolveObject(HandleId id);
Component* ResolveComponent(HandleId id);

class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(std::nullptr_t) {}
  ObjectRef(const GameObject* object);  // NOLINT: a pointer converts to a reference to it
  explicit ObjectRef(HandleId id) : id_(id) {}

  GameObject* get() const { return ResolveObject(id_); }
  GameObject* operator->() const { return get(); }
  GameObject& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  HandleId id() const { return id_; }
  bool operator==(const ObjectRef& o) const { return get() == o.get(); }

 private:
  HandleId id_;
};

// A reference to a component of type T (or of a type derived from it).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* component) : id_(component ? HandleOf(component) : HandleId{}) {}  // NOLINT
  static Ref FromId(HandleId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  T* get() const { return static_cast<T*>(ResolveComponent(id_)); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  HandleId id() const { return id_; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  static HandleId HandleOf(const T* c);
  HandleId id_;
};

}  // namespace engine
