// What a button or an input field does when used: a list of bindings that
// designers wire in the scene file, each calling a named action of a
// component, plus listeners that game code adds at run time.
//
//   "onClick": [{"target": 5, "method": "LoadLevel", "arg": 2},
//               {"target": 9, "method": "SetTrigger", "arg": "Open"}]
//
// `target` is the id of a component, or of an object (meaning the first of
// its components that has the action; "SetActive" with a bool shows or hides
// the object itself). `arg` is optional: an int, a float, a
// bool or a string, converted to what the action takes. Calls go through
// World::CallAction, so a method nobody has logs the usual
// "Trying to Invoke method: ..." line.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/reflection.h"
#include "engine/scene/refs.h"

namespace engine {

class World;

// The receiver of a binding: a component, or an object whose components are
// searched for the action when it is called.
struct BindingTarget {
  ObjectRef object;
  Ref<Component> component;
  bool empty() const { return !object && !component; }
};

struct ActionBinding {
  static constexpr const char* kTypeName = "ActionBinding";
  static void Reflect(Reflector<ActionBinding>& r);
  BindingTarget target;
  std::string method;
  ActionArg arg;  // none: the event's own value is passed (an input field's text)
};

class UiEvent {
 public:
  using Listener = std::function<void(const ActionArg& value)>;

  UiEvent() = default;
  // A copy (a clone of the button) keeps the designer's bindings but not the
  // listeners: those belong to the code that added them to the original.
  UiEvent(const UiEvent& other) : bindings(other.bindings) {}
  UiEvent& operator=(const UiEvent& other) {
    bindings = other.bindings;
    return *this;
  }
  UiEvent(UiEvent&&) = default;
  UiEvent& operator=(UiEvent&&) = default;

  // Runs every binding, then every listener, in order. `value` is what the
  // event carries (nothing for a click, the text for an input field); a
  // binding with an argument of its own passes that instead.
  void Invoke(World& world, const ActionArg& value = {}) const;
  // The same in the current engine's world (facades.h).
  void Invoke(const ActionArg& value = {}) const;

  int AddListener(std::function<void()> fn);
  int AddListener(Listener fn);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  std::vector<ActionBinding> bindings;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

// Calls `method` on the first component of `object` that has it; with none,
// logs the usual line. False when nothing was called.
bool CallOnObject(GameObject& object, std::string_view method, const ActionArg& arg);

}  // namespace engine
