// The headless runner: the game without a window, at a fixed frame time,
// optionally driven by an input script. It is silent unless given a sound
// driver; with one it plays in real time, so that what is heard keeps pace
// with the game. The debug console goes to
// standard output, one line per logged line and nothing else, so two runs of
// the same script and seed print the same text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/script_player.h"
#include "engine/platform/platform.h"
#include "engine/runtime/engine.h"

namespace app {

// What a caller adds to a headless run (drawing frames, taking pictures).
class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  // After the first scene is loaded; false ends the run with kExitCannotStart.
  virtual bool Started(engine::Engine&) { return true; }
  // Around each frame; `now` is the unscaled time at the frame's start.
  virtual void BeforeStep(engine::Engine&, double /*now*/) {}
  // False ends the run after this frame.
  virtual bool AfterStep(engine::Engine&, double /*now*/) { return true; }
  // Before the engine goes.
  virtual void Finished(engine::Engine&) {}
};

struct HeadlessOptions {
  std::filesystem::path contentDir;
  std::filesystem::path dataDir;
  int scene = 0;
  std::optional<std::filesystem::path> sceneFile;  // a scene outside the build list
  std::optional<double> seconds;  // default: until the script's last step, or until interrupted
  double dt = 1.0 / 60.0;
  uint32_t seed = 1;
  int screenWidth = 1080, screenHeight = 1920;
  // The screen's notch and home bar, in pixels from each edge (headless, and
  // in the window to try a phone's safe area on a desktop).
  engine::ScreenInsets safeArea;
  bool editor = false;
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  std::optional<std::filesystem::path> script;
  // SDL's audio driver to play on ("pulseaudio", "disk", "dummy"); empty:
  // silent. The "disk" driver writes to kDiskAudioFile in the data folder
  // unless SDL_DISKAUDIOFILE names another file.
  std::string audioDriver;
  // Drawing quality: "high" or "low" as asked; "auto" is high, and in the
  // window drops to low on its own when frames run long for a few seconds.
  std::string quality = "auto";
  FrameHooks* hooks = nullptr;  // not owned
};

inline constexpr const char* kDiskAudioFile = "audio-out.raw";

// What the headless runner and the window share: the engine's settings
// from the options, the script, the console and the sound.

// The engine's settings for the options (the window's screen then follows
// its drawable size).
engine::EngineConfig EngineConfigFor(const HeadlessOptions& options);
// Reads and parses the options' script into `player` (left empty without
// one); false, after one line on standard error, when it cannot be had.
bool LoadScript(const HeadlessOptions& options, std::optional<ScriptPlayer>& player);
// Sends every logged line, and nothing else, to standard output; returns
// the sink for engine::RemoveLogSink.
int AddStdoutLogSink(bool flushEachLine);

// Opens the sound output on the options' driver (empty: the first that
// opens) and attaches it; falls back to silence with one log line.
void AttachSound(engine::Engine& engine, const HeadlessOptions& options);

// Exit status: 0 after a normal run, 1 when the game cannot start, 2 for a
// malformed script (the step and field are named on standard error).
int RunHeadless(const HeadlessOptions& options);

// The user's data folder: $XDG_DATA_HOME/knickknack or ~/.local/share/knickknack.
std::filesystem::path DefaultDataDir();

}  // namespace app
