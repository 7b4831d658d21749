// Input as components read it: touches, the primary pointer, axes and keys.
//
// Sources (the headless input script, the SDL window later) queue raw events;
// the engine applies them at the start of each frame, so the whole frame sees
// one consistent state and game code cannot tell the sources apart. A touch
// that gets no event in a frame is Stationary; an Ended or Canceled touch is
// gone the frame after.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 deltaPosition;  // pixels moved since the last frame
  float deltaTime = 0;
  int tapCount = 1;
};

enum class KeyCode {
  None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
// "A", "Escape", "F12", "Alpha1"...; KeyCode::None when unknown.
KeyCode KeyFromName(std::string_view name);
const char* KeyName(KeyCode key);

struct InputEvent {
  enum class Kind { Touch, PointerMove, PointerButton, Wheel, Key };
  Kind kind = Kind::Touch;
  int id = 0;                 // finger id, or pointer button (0 left, 1 right, 2 middle)
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;              // pixels, origin bottom left
  bool down = false;          // pointer button or key pressed
  float wheel = 0;            // scroll steps, positive away from the user
  KeyCode key = KeyCode::None;
};

class InputState {
 public:
  void Queue(const InputEvent& event) { queued_.push_back(event); }
  // Applies the queued events; `dt` is the frame time (for touches' deltaTime).
  void BeginFrame(float dt);

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }

  bool GetMouseButton(int button) const { return Valid(button) && held_[button]; }
  bool GetMouseButtonDown(int button) const { return Valid(button) && pressed_[button]; }
  bool GetMouseButtonUp(int button) const { return Valid(button) && released_[button]; }
  Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
  Vec2 mouseScrollDelta() const { return {0, wheel_}; }

  // "Mouse X", "Mouse Y" (pointer movement this frame times the axis scale;
  // on a touch screen the first touch moves the pointer) and "Mouse
  // ScrollWheel"; 0 for any other name.
  float GetAxis(std::string_view name) const;
  // "Mouse ScrollWheel": a wheel step is paid out over this many frames,
  // at this axis value a frame (a part of a step, in proportion), so that
  // one notch zooms the level camera through its easing about as far as a
  // short pinch (fingers closing a tenth of the screen's width in a fifth
  // of a second). Steps not yet paid out are kept up to a few; a step the
  // other way pays the owed ones back first.
  static constexpr float kWheelFramesPerStep = 8;
  static constexpr float kWheelAxisPerFrame = 1;
  static constexpr float kWheelStepsOwedAtMost = 4;
  // Axis units per pixel of pointer movement. At 0.055 a one-finger drag
  // across a 1080-pixel-wide screen turns the level camera (at its
  // designer defaults, 60 frames a second) about half a turn once its
  // inertia has run out.
  float axisScale = 0.055f;

  bool GetKey(KeyCode key) const { return keys_[Index(key)]; }
  bool GetKeyDown(KeyCode key) const { return keysDown_[Index(key)]; }
  bool GetKeyUp(KeyCode key) const { return keysUp_[Index(key)]; }

 private:
  static bool Valid(int button) { return button >= 0 && button < 3; }
  static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
  std::vector<InputEvent> queued_;
  std::vector<Touch> touches_;
  Vec2 pointer_, pointerDelta_;
  Vec2 touchDelta_;  // the first touch's movement this frame
  bool pointerKnown_ = false;
  float wheel_ = 0;      // wheel steps this frame
  float wheelOwed_ = 0;  // steps the axis has still to pay out
  float wheelPaid_ = 0;  // steps the axis pays out this frame
  bool held_[3] = {}, pressed_[3] = {}, released_[3] = {};
  bool keys_[static_cast<size_t>(KeyCode::Count)] = {};
  bool keysDown_[static_cast<size_t>(KeyCode::Count)] = {};
  bool keysUp_[static_cast<size_t>(KeyCode::Count)] = {};
};

}  // namespace engine
