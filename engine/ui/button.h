// A button: a press and release of a pointer over it (or a touch that begins
// and ends on it) runs its onClick bindings once, when it is active, enabled,
// interactable and its canvas groups let it be.
#pragma once

#include "engine/scene/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Component {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Reflect(Reflector<Button>& r) {
    r.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Action("Press", &Button::Press)
        .Action("SetInteractable", &Button::SetInteractable);
  }

  bool interactable = true;
  UiEvent onClick;

  // Active, enabled, interactable, and every canvas group above it interactable.
  bool IsInteractable() const;
  // A click from code: runs onClick when the button is interactable.
  // (onClick.Invoke() runs the bindings whatever the button's state.)
  void Press();
  void SetInteractable(bool on) { interactable = on; }
};

}  // namespace engine
