// The ui system of the engine: turns the frame's pointer presses and touches
// into button clicks, right after input is applied (before any Update), and
// answers whether a pointer is on UI so game code can ignore taps that
// landed on a button or panel.
//
// A press goes to the topmost raycast target under the pointer: an enabled
// Image or Text with raycastTarget, or an enabled Button or InputField, on an
// active object of an enabled canvas, with no canvas group above it that
// stops raycasts. The press belongs to the nearest Button or InputField at or
// above that target; it clicks when the same pointer is released over the
// same one and it is still interactable. A target with no button above it
// still takes the press (a panel's background), so nothing beneath it fires.
// A held button shrinks a little (Button's press motion): a release that
// lands where the button stood at its own size, and on nothing else that
// takes presses, still clicks it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/refs.h"

namespace engine {

class GameObject;
class InputField;
class World;

class UiSystem : public FrameSystem {
 public:
  // The pointer id of the mouse; touches use their finger ids.
  static constexpr int kMousePointer = -1;

  // The UI of `world`, pressed by `input`'s pointers and keys; its presses
  // move in `time`'s unscaled time.
  UiSystem(World& world, const InputState& input, const TimeState& time);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void AfterInput() override;

  // The topmost raycast target at a screen point, or null.
  GameObject* Raycast(Vec2 screenPoint) const;
  // Every raycast target at the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vec2 screenPoint) const;

  // Whether the mouse is on UI: its press began on UI (from the frame of the
  // press through the frame of its release), or, with no press going on, it
  // is over a raycast target now.
  bool IsPointerOverUi() const { return IsPointerOverUi(kMousePointer); }
  // The same for a pointer id: a touch's finger id, or kMousePointer.
  bool IsPointerOverUi(int pointerId) const;

  // Presses the Button (or focuses the InputField) on `object` as a pointer
  // would, at once: false when it is not active, enabled and interactable,
  // when a canvas group stops raycasts to it, or when it is on no canvas.
  // (What covers it on the screen is not checked.) Engine::pressButton.
  bool PressButton(GameObject& object);

  // Whether a player could press the Button on `object` now: it can be
  // pressed (as PressButton asks), and what a pointer at its centre would
  // press is this button, not a screen drawn over it (a full-screen ad, a
  // panel above it).
  bool IsReachable(GameObject& object) const;

  // A key that presses a button: when the key goes down, the first of the
  // buttons at `buttonPaths` (object paths, active objects only) that a
  // player could press is pressed, once, after the frame's pointers; when
  // none can be, the key does nothing. Binding a key again replaces its
  // buttons.
  void BindKey(KeyCode key, std::vector<std::string> buttonPaths);

  // The input field being typed into, or null.
  InputField* focusedField() const;
  void SetFocusedField(InputField* field);

 private:
  struct Pointer {
    int id = 0;
    ObjectRef pressed;  // the button or field the press belongs to
    bool onUi = false;  // the press landed on a raycast target
    bool released = false;
  };
  Pointer* Find(int id);
  const Pointer* Find(int id) const;
  void PointerDown(int id, Vec2 position);
  void PointerUp(int id, Vec2 position);
  void PointerCancel(int id);
  void TypeKeys();
  void PressBoundKeys();
  void Hold(GameObject* handler, bool held);
  void StepPressMotions();

  World& world_;
  const InputState& input_;
  const TimeState& time_;
  std::vector<Pointer> pointers_;
  HandleId focused_;
  struct KeyBinding {
    KeyCode key;
    std::vector<std::string> buttonPaths;
  };
  std::vector<KeyBinding> keyBindings_;
  std::vector<HandleId> pressMotions_;  // buttons moving in or out of a press
};

// The Button or InputField a press on `target` belongs to: the nearest
// enabled one at or above it; null when there is none.
GameObject* PressHandlerOf(GameObject* target);
// Whether the Button or InputField on `object` can be pressed now.
bool CanPress(const GameObject& object);

}  // namespace engine
