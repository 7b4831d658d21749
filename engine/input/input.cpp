#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

constexpr std::array<const char*, static_cast<size_t>(KeyCode::Count)> kKeyNames = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z", "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7",
    "Alpha8", "Alpha9", "Space", "Return", "Escape", "Backspace", "Tab", "LeftShift", "RightShift", "LeftControl",
    "RightControl", "LeftAlt", "RightAlt", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};

}  // namespace

KeyCode KeyFromName(std::string_view name) {
  for (size_t i = 1; i < kKeyNames.size(); ++i)
    if (name == kKeyNames[i]) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

const char* KeyName(KeyCode key) {
  size_t i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "None";
}

void InputState::BeginFrame(float dt) {
  // Touches that ended last frame are gone; the rest are stationary until told otherwise.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    t.deltaTime = dt;
  }
  std::fill(std::begin(pressed_), std::end(pressed_), false);
  std::fill(std::begin(released_), std::end(released_), false);
  std::fill(std::begin(keysDown_), std::end(keysDown_), false);
  std::fill(std::begin(keysUp_), std::end(keysUp_), false);
  pointerDelta_ = {};
  wheel_ = 0;

  std::vector<InputEvent> events;
  events.swap(queued_);
  std::vector<InputEvent> carried;  // events that belong to the next frame
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::Touch: {
        auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
        bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
        if (e.phase == TouchPhase::Began || it == touches_.end()) {
          // A finger seen for the first time begins, whatever the source said.
          if (it != touches_.end()) touches_.erase(it);
          touches_.push_back({e.id, TouchPhase::Began, e.position, {}, dt, 1});
          if (ending) carried.push_back(e);
        } else if (it->phase == TouchPhase::Began && ending) {
          // Began and ended within one frame: the game sees Began now, Ended next frame.
          it->position = e.position;
          carried.push_back(e);
        } else {
          it->deltaPosition += e.position - it->position;
          it->position = e.position;
          if (it->phase != TouchPhase::Began && e.phase != TouchPhase::Stationary) it->phase = e.phase;
        }
        break;
      }
      case InputEvent::Kind::PointerMove:
        // The first position the pointer reports is where it is, not a move.
        if (pointerKnown_) pointerDelta_ += e.position - pointer_;
        pointer_ = e.position;
        pointerKnown_ = true;
        break;
      case InputEvent::Kind::PointerButton:
        if (!Valid(e.id)) break;
        if (pointerKnown_) pointerDelta_ += e.position - pointer_;
        pointer_ = e.position;
        pointerKnown_ = true;
        if (e.down && !held_[e.id]) pressed_[e.id] = true;
        if (!e.down && held_[e.id]) released_[e.id] = true;
        held_[e.id] = e.down;
        break;
      case InputEvent::Kind::Wheel: wheel_ += e.wheel; break;
      case InputEvent::Kind::Key: {
        size_t k = Index(e.key);
        if (e.key == KeyCode::None) break;
        if (e.down && !keys_[k]) keysDown_[k] = true;
        if (!e.down && keys_[k]) keysUp_[k] = true;
        keys_[k] = e.down;
        break;
      }
    }
  }
  queued_.insert(queued_.begin(), carried.begin(), carried.end());
  touchDelta_ = touches_.empty() ? Vec2{} : touches_.front().deltaPosition;

  // The wheel's axis pays each step out over the next frames.
  wheelOwed_ = std::clamp(wheelOwed_ + wheel_, -kWheelStepsOwedAtMost, kWheelStepsOwedAtMost);
  constexpr float kStepPerFrame = 1.0f / kWheelFramesPerStep;
  wheelPaid_ = std::clamp(wheelOwed_, -kStepPerFrame, kStepPerFrame);
  wheelOwed_ -= wheelPaid_;
}

float InputState::GetAxis(std::string_view name) const {
  // A source that moves the pointer with the finger (the mouse in the
  // window) is counted once, not twice.
  const Vec2 moved = pointerDelta_.x != 0 || pointerDelta_.y != 0 ? pointerDelta_ : touchDelta_;
  if (name == "Mouse X") return moved.x * axisScale;
  if (name == "Mouse Y") return moved.y * axisScale;
  if (name == "Mouse ScrollWheel") return wheelPaid_ * kWheelFramesPerStep * kWheelAxisPerFrame;
  return 0;
}

}  // namespace engine
