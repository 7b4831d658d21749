// The executable's exit statuses. Each refusal has its own, none of them 1:
// the sanitizers end a run with status 1, so a test that expects a refusal
// can tell it from a crash.
#pragma once

namespace app {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadUsage = 2;        // a malformed option, script or prefs command
inline constexpr int kExitCannotStart = 3;     // no window, no renderer, or the first scene does not load
inline constexpr int kExitAlreadyRunning = 4;  // another copy of the game holds the data folder
inline constexpr int kExitNotSet = 5;          // `prefs get` of a key that is not set
inline constexpr int kExitPictureFailed = 6;   // a picture that was asked for could not be written

}  // namespace app
