// SDL's events as the engine's input: touch screens' fingers become touches,
// the mouse's left button is one finger, its movement feeds the pointer (and
// so "Mouse X" and "Mouse Y"), the wheel is "Mouse ScrollWheel", keys are
// the engine's keys. With Ctrl held, a left drag is a two-finger pan and the
// wheel is a pinch, so a desktop player can do what a phone player does.
//
// Positions are drawable pixels from the bottom left, as the headless input
// script queues them.
#pragma once

#include <SDL2/SDL.h>

#include <map>
#include <vector>

#include "engine/input/input.h"

namespace app {

// What an event asks of the window rather than of the game.
enum class WindowCommand { None, Quit, Screenshot, ToggleOverlay, Pause, Resume, Resized };

class SdlInput {
 public:
  // Window size in screen coordinates and drawable size in pixels.
  void SetSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Queues the engine events `event` stands for; says what else it asks for.
  WindowCommand Handle(const SDL_Event& event, engine::InputState& input);
  // Once a frame, before the frame's input is applied: moves and ends the
  // wheel's pinch.
  void BeginFrame(engine::InputState& input);

  // How far apart the two fingers of a pan or pinch start, and how much one
  // wheel step spreads them, in pixels.
  static constexpr float kFingerSpread = 120.0f;
  static constexpr float kPinchStep = 40.0f;
  // Frames without a wheel step after which the pinch's fingers lift.
  static constexpr int kPinchIdleFrames = 8;
  // Finger ids of the mouse: the left button, its pan partner, the pinch's two.
  static constexpr int kMouseFinger = 0, kPanFinger = 1, kPinchFingers[2] = {2, 3};

 private:
  engine::Vec2 ToPixels(float windowX, float windowY) const;
  void QueueTouch(engine::InputState& input, int id, engine::TouchPhase phase, engine::Vec2 at);
  int FingerId(SDL_FingerID finger, bool create);

  float scaleX_ = 1, scaleY_ = 1;
  int drawableW_ = 1, drawableH_ = 1;
  bool leftHeld_ = false, panning_ = false;
  engine::Vec2 mouse_;
  // The pinch the wheel makes: where its fingers are, what is still to move.
  bool pinching_ = false;
  engine::Vec2 pinchCentre_;
  float pinchSpread_ = 0, pinchOwed_ = 0;
  int pinchIdle_ = 0;
  std::map<SDL_FingerID, int> fingers_;  // touch screen fingers to engine ids
};

// The engine key for an SDL key; KeyCode::None for keys the game has no name for.
engine::KeyCode KeyFromSdl(SDL_Keycode key);

}  // namespace app
