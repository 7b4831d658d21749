// A button: a press and release of a pointer over it (or a touch that begins
// and ends on it) runs its onClick bindings once, when it is active, enabled,
// interactable and its canvas groups let it be.
//
// Pressed, a button answers at once: while a pointer holds it, it shrinks to
// `pressScale` of its size (eased over 0.07 s), and when let go it springs
// back to its own scale with a small overshoot (0.18 s). A tap too quick to
// see still dips all the way before it springs back. The click itself is not
// delayed. The UI system drives the motion in unscaled time; a button hidden
// mid-motion is put back to its own scale at once.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Component {
 public:
  static constexpr const char* kTypeName = "Button";
  static void Reflect(Reflector<Button>& r);

  bool interactable = true;
  UiEvent onClick;
  // The size it shrinks to while held, of its own; 1: it does not move.
  float pressScale = 0.92f;

  // Active, enabled, interactable, and every canvas group above it interactable.
  bool IsInteractable() const;
  // A click from code: runs onClick when the button is interactable.
  // (onClick.Invoke() runs the bindings whatever the button's state.)
  void Press();
  void SetInteractable(bool on) { interactable = on; }

  // Press motion, for the UI system: a pointer took hold of it or let go.
  void Hold(bool held);
  // Moves it on by `dt` seconds; false once it is back at its own scale
  // (or was hidden, and was put back at once).
  bool StepPressMotion(float dt);
  bool held() const { return held_; }
  // Its own scale: what it springs back to.
  Vec3 restScale() const;

  static constexpr float kPressDownTime = 0.07f;
  static constexpr float kPressUpTime = 0.18f;

 private:
  bool held_ = false;
  bool moving_ = false;
  float down_ = 0;  // 0..1 through the dip
  float up_ = 0;    // 0..1 through the spring back
  float upFrom_ = 1;  // the scale factor the spring back starts from
  Vec3 restScale_{1, 1, 1};
};

}  // namespace engine
