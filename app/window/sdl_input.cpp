/*
 * Turns each SDL event into queued engine input, or into a WindowCommand for the run loop to act
 * on, and fakes fingers for a mouse that has none. Handle does the translation as events arrive,
 * while BeginFrame, called once a frame, plays out a wheel pinch over several frames from the
 * state Handle left behind. Mouse positions go through the scale set by SetSizes, so that must run
 * before the first event and again after a resize. Finger ids 0 to 3 belong to the mouse, and real
 * fingers get ids from 4 up.
 */
#include "app/window/sdl_input.h"

#include <algorithm>

namespace app {

using engine::InputEvent;
using engine::TouchPhase;
using engine::Vec2;

engine::KeyCode KeyFromSdl(SDL_Keycode key) {
  using engine::KeyCode;
  // SDL's letter codes are consecutive, so the offset carries over: SDLK_c is 2 past SDLK_a and
  // gives KeyCode::A + 2. This needs the engine's letters to be consecutive too, as its digits and
  // F keys must be for the next two ranges.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
  }
}

void SdlInput::SetSizes(int windowW, int windowH, int drawableW, int drawableH) {
  // Sizes below 1 count as 1, so neither scale can divide by zero. A 540 wide window with a 1080
  // wide drawable gives scaleX_ = 2.
  drawableW_ = std::max(drawableW, 1);
  drawableH_ = std::max(drawableH, 1);
  scaleX_ = static_cast<float>(drawableW_) / static_cast<float>(std::max(windowW, 1));
  scaleY_ = static_cast<float>(drawableH_) / static_cast<float>(std::max(windowH, 1));
}

Vec2 SdlInput::ToPixels(float x, float y) const {
  // SDL counts y down from the top and the engine up from the bottom, hence the flip: with a
  // drawable 1920 high and a scale of 2, y = 100 becomes 1920 - 200 = 1720.
  return {x * scaleX_, static_cast<float>(drawableH_) - y * scaleY_};
}

void SdlInput::QueueTouch(engine::InputState& input, int id, TouchPhase phase, Vec2 at) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.position = at;
  input.Queue(e);
}

int SdlInput::FingerId(SDL_FingerID finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  // A move or lift from a finger whose press was not seen has no id; the caller drops it on -1.
  if (!create) return -1;
  // The lowest id no other finger holds, above the ones the mouse uses.
  auto taken = [&](int id) {
    return std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; });
  };
  // Ids are reused: with 4 and 5 down, lifting 4 lets the next finger take 4 again.
  int id = 4;
  while (taken(id)) ++id;
  fingers_[finger] = id;
  return id;
}

WindowCommand SdlInput::Handle(const SDL_Event& event, engine::InputState& input) {
  // Half the spread to each side of the pointer: 60 pixels left and 60 right.
  const Vec2 spread{kFingerSpread * 0.5f, 0};
  switch (event.type) {
    case SDL_QUIT: return WindowCommand::Quit;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        // SDL sends this for every size change, whether the user or the program made it. The
        // caller has to answer Resized with SetSizes.
        case SDL_WINDOWEVENT_SIZE_CHANGED: return WindowCommand::Resized;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST: return WindowCommand::Pause;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowCommand::Resume;
        default: return WindowCommand::None;
      }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return WindowCommand::None;  // a finger, seen as such
      const Vec2 at = ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      InputEvent e;
      e.kind = InputEvent::Kind::PointerMove;
      e.position = at;
      input.Queue(e);
      if (leftHeld_) {
        if (panning_) {
          QueueTouch(input, kMouseFinger, TouchPhase::Moved, at - spread);
          QueueTouch(input, kPanFinger, TouchPhase::Moved, at + spread);
        } else {
          QueueTouch(input, kMouseFinger, TouchPhase::Moved, at);
        }
      }
      mouse_ = at;
      return WindowCommand::None;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can repeat a touch as a mouse press; without this check one tap would begin two
      // touches, the real finger's and the mouse's.
      if (event.button.which == SDL_TOUCH_MOUSEID) return WindowCommand::None;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      const Vec2 at = ToPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      mouse_ = at;
      if (event.button.button == SDL_BUTTON_LEFT) {
        // The left button is a finger, not a mouse button, so a click is one press.
        InputEvent move;
        move.kind = InputEvent::Kind::PointerMove;
        move.position = at;
        input.Queue(move);
        // Only a change of state queues a touch, so a second press or a stray release cannot
        // unbalance Began and Ended.
        if (down && !leftHeld_) {
          leftHeld_ = true;
          // Ctrl is read once, at the press. Letting go of it in mid-drag still moves and lifts
          // both fingers, so the second is never left down.
          panning_ = (SDL_GetModState() & KMOD_CTRL) != 0;
          if (panning_) {
            QueueTouch(input, kMouseFinger, TouchPhase::Began, at - spread);
            QueueTouch(input, kPanFinger, TouchPhase::Began, at + spread);
          } else {
            QueueTouch(input, kMouseFinger, TouchPhase::Began, at);
          }
        } else if (!down && leftHeld_) {
          leftHeld_ = false;
          if (panning_) {
            QueueTouch(input, kMouseFinger, TouchPhase::Ended, at - spread);
            QueueTouch(input, kPanFinger, TouchPhase::Ended, at + spread);
          } else {
            QueueTouch(input, kMouseFinger, TouchPhase::Ended, at);
          }
          panning_ = false;
        }
        return WindowCommand::None;
      }
      InputEvent e;
      e.kind = InputEvent::Kind::PointerButton;
      e.id = event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (e.id < 0) return WindowCommand::None;
      e.down = down;
      e.position = at;
      input.Queue(e);
      return WindowCommand::None;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return WindowCommand::None;
      float steps = event.wheel.preciseY;
      // A flipped wheel reports its steps with the opposite sign; this undoes it, so both settings
      // reach the game alike.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      if ((SDL_GetModState() & KMOD_CTRL) != 0) {
        // A pinch about the pointer: away from the user spreads the fingers (zooms in).
        if (!pinching_) {
          pinching_ = true;
          // The centre stays where the pointer was at the first step, even if the mouse moves
          // during the pinch.
          pinchCentre_ = mouse_;
          pinchSpread_ = kFingerSpread;
          pinchOwed_ = 0;
          QueueTouch(input, kPinchFingers[0], TouchPhase::Began, pinchCentre_ - Vec2{pinchSpread_ * 0.5f, 0});
          QueueTouch(input, kPinchFingers[1], TouchPhase::Began, pinchCentre_ + Vec2{pinchSpread_ * 0.5f, 0});
        }
        // Steps are only added up here; BeginFrame pays them out. Three quick steps owe 120
        // pixels, which takes three frames at 40 each, and opposite steps cancel.
        pinchOwed_ += steps * kPinchStep;
        pinchIdle_ = 0;
        return WindowCommand::None;
      }
      InputEvent e;
      e.kind = InputEvent::Kind::Wheel;
      e.wheel = steps;
      input.Queue(e);
      return WindowCommand::None;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so they scale by the drawable size
      // and not by scaleX_ and scaleY_.
      const Vec2 at{event.tfinger.x * static_cast<float>(drawableW_), (1.0f - event.tfinger.y) * static_cast<float>(drawableH_)};
      const int id = FingerId(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (id < 0) return WindowCommand::None;
      const TouchPhase phase = event.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : event.type == SDL_FINGERUP ? TouchPhase::Ended
                                                            : TouchPhase::Moved;
      QueueTouch(input, id, phase, at);
      // Forgotten only after its Ended is queued, which frees the id for the next finger.
      if (phase == TouchPhase::Ended) fingers_.erase(event.tfinger.fingerId);
      return WindowCommand::None;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      // Auto-repeat is dropped, so a held key is one press and a held F12 asks for one screenshot.
      if (down && event.key.repeat) return WindowCommand::None;
      const engine::KeyCode key = KeyFromSdl(event.key.keysym.sym);
      if (key != engine::KeyCode::None) {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = key;
        e.down = down;
        input.Queue(e);
      }
      if (!down) return WindowCommand::None;
      if (key == engine::KeyCode::F12) return WindowCommand::Screenshot;
      if (key == engine::KeyCode::F3) return WindowCommand::ToggleOverlay;
      return WindowCommand::None;
    }
    default: return WindowCommand::None;
  }
}

void SdlInput::BeginFrame(engine::InputState& input) {
  if (!pinching_) return;
  if (pinchOwed_ != 0) {
    // Spread by at most a step a frame, so the pinch reads as a movement.
    const float move = std::clamp(pinchOwed_, -kPinchStep, kPinchStep);
    // When less than a full step is owed, move equals the debt, so this reaches exactly 0 and the
    // idle count below can start.
    pinchOwed_ -= move;
    // The fingers never meet or cross: three inward steps from 120 give 80, 40 and then 8, not 0.
    pinchSpread_ = std::max(pinchSpread_ + move, 8.0f);
    QueueTouch(input, kPinchFingers[0], TouchPhase::Moved, pinchCentre_ - Vec2{pinchSpread_ * 0.5f, 0});
    QueueTouch(input, kPinchFingers[1], TouchPhase::Moved, pinchCentre_ + Vec2{pinchSpread_ * 0.5f, 0});
    return;
  }
  // Handle zeroes this count at each Ctrl wheel step, so the fingers lift on the eighth frame in a
  // row with nothing owed and no new step.
  if (++pinchIdle_ >= kPinchIdleFrames) {
    QueueTouch(input, kPinchFingers[0], TouchPhase::Ended, pinchCentre_ - Vec2{pinchSpread_ * 0.5f, 0});
    QueueTouch(input, kPinchFingers[1], TouchPhase::Ended, pinchCentre_ + Vec2{pinchSpread_ * 0.5f, 0});
    pinching_ = false;
  }
}

}  // namespace app
