// The game's keys on a desktop: Escape does what the pause button does.
//
// Escape presses the pause panel's Resume, or else the HUD's Pause,
// whichever a player could press at that moment; when a screen covers both
// (a full-screen ad, the objective, an end panel, a pop-up), it does nothing.
// The headless runner and the window bind the same keys.
#pragma once

#include "engine/ui/ui_system.h"

namespace game {

inline constexpr const char* kResumeButtonPath = "Canvas/Pause/Resume";
inline constexpr const char* kPauseButtonPath = "Canvas/HUD/Pause";

void BindGameKeys(engine::UiSystem& ui);

}  // namespace game
