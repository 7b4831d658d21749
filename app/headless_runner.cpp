/*
 * Boots the engine with its services and steps it at a fixed frame time until the end time, a
 * signal or a hook stops it. In each frame the script player has its turn first, then the hooks
 * run on both sides of the engine's step. Log lines reach standard output through a sink added
 * before the engine exists, while failures are reported on standard error.
 */
#include "app/headless_runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/exit_status.h"
#include "app/input_script.h"
#include "app/script_player.h"
#include "audio_mixer/mixer_output.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "game/core/game_keys.h"
#include "game/game_types.h"
#include "services/services.h"

namespace app {
namespace {

// The handler only sets this flag and the loop reads it between frames, so an interrupted run
// still calls the hooks' Finished and tears down normally.
std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

}  // namespace

void AttachSound(engine::Engine& engine, const HeadlessOptions& options) {
  engine::MixerOptions mixer;
  mixer.driver = options.audioDriver;
  // A variable that is set but empty counts as unset, here and in DefaultDataDir.
  if (const char* file = std::getenv("SDL_DISKAUDIOFILE"); !file || !*file)
    mixer.diskFile = options.dataDir / kDiskAudioFile;
  engine.SetAudioOutput(engine::OpenMixerOutput(mixer));
}

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "knickknack";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "knickknack";
  return std::filesystem::current_path() / ".knickknack-data";
}

engine::EngineConfig EngineConfigFor(const HeadlessOptions& options) {
  engine::EngineConfig config;
  config.contentDir = options.contentDir;
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  config.platform.screenWidth = options.screenWidth;
  config.platform.screenHeight = options.screenHeight;
  config.platform.safeAreaInsets = options.safeArea;
  config.platform.platform = options.platform;
  config.platform.isEditor = options.editor;
#ifdef KNK_VERSION
  config.platform.appVersion = KNK_VERSION;
#endif
  return config;
}

bool LoadScript(const HeadlessOptions& options, std::optional<ScriptPlayer>& player) {
  player.reset();
  if (!options.script) return true;
  std::ifstream in(*options.script, std::ios::binary);
  // Preset for a file that does not open, since the parser is then not called.
  std::string error = "cannot be opened";
  std::optional<InputScript> script;
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    script = ParseInputScript(text.str(), error);
  }
  if (!script) {
    std::fprintf(stderr, "knickknack: %s: %s\n", options.script->string().c_str(), error.c_str());
    return false;
  }
  player.emplace(std::move(*script));
  return true;
}

int AddStdoutLogSink(bool flushEachLine) {
  return engine::AddLogSink([flushEachLine](const engine::LogLine& line) {
    std::fwrite(line.text.data(), 1, line.text.size(), stdout);
    std::fputc('\n', stdout);
    if (flushEachLine) std::fflush(stdout);
  });
}

int RunHeadless(const HeadlessOptions& options) {
  std::optional<ScriptPlayer> player;
  // Read before the sink, the folder and the engine are set up, so a bad script leaves nothing to
  // undo.
  if (!LoadScript(options, player)) return kExitBadUsage;

  // Every logged line, and nothing else, goes to standard output.
  int sink = AddStdoutLogSink(false);

  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);

  game::RegisterGameTypes();
  engine::EngineConfig config = EngineConfigFor(options);
  {
    // The run's phone services: made before the engine, gone after it.
    services::Services services;
    engine::ScopedEngine running(std::move(config));
    engine::Engine& engine = *running;
    services.AttachTo(engine);
    game::BindGameKeys(engine.ui());
    if (!options.audioDriver.empty()) AttachSound(engine, options);
    bool booted = options.sceneFile ? engine.BootFile(*options.sceneFile) : engine.Boot(options.scene);
    if (!booted) {
      // Standard output may be buffered; flushing it first keeps the log lines ahead of the
      // message when both streams share a destination.
      std::fflush(stdout);
      std::string what = options.sceneFile ? options.sceneFile->string() : "scene " + std::to_string(options.scene);
      std::fprintf(stderr, "knickknack: the game cannot start: %s of %s could not be loaded\n", what.c_str(),
                   options.contentDir.string().c_str());
      engine::RemoveLogSink(sink);
      return kExitCannotStart;
    }

    // A hook that refuses here gets no Finished call.
    if (options.hooks && !options.hooks->Started(engine)) {
      std::fflush(stdout);
      engine::RemoveLogSink(sink);
      return kExitCannotStart;
    }
    std::optional<double> endTime = options.seconds;
    if (!endTime && player) endTime = player->lastTime();
    // No end given: run in real time until interrupted. Sound plays in real
    // time too, so a run with a sound driver keeps its pace.
    const bool paced = !endTime || !options.audioDriver.empty();
    g_interrupted = false;
    auto previous = std::signal(SIGINT, OnInterrupt);
    auto previousTerm = std::signal(SIGTERM, OnInterrupt);

    const auto start = std::chrono::steady_clock::now();
    for (uint64_t frame = 0; !g_interrupted; ++frame) {
      // Multiplied out instead of summed, so rounding errors do not build up: at 1/60 a frame,
      // frame 90 starts at 1.5.
      double now = static_cast<double>(frame) * options.dt;  // unscaled time at the start of this frame
      // The margin lets the frame that starts on the end time run: with an end of 1 second at
      // 1/60, frame 60 still runs and frame 61 stops. An unfinished script keeps the run going
      // past the end, even one given in the options.
      if (endTime && now >= *endTime + 1e-9 && (!player || player->finished())) break;
      if (player) player->BeforeFrame(engine, now);
      if (options.hooks) options.hooks->BeforeStep(engine, now);
      engine.Step(static_cast<float>(options.dt));
      if (options.hooks && !options.hooks->AfterStep(engine, now)) break;
      // The deadline counts from the start of the loop, so a frame that ran long is made up by
      // shorter sleeps after it.
      if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>(now + options.dt));
    }
    std::signal(SIGINT, previous);
    std::signal(SIGTERM, previousTerm);
    if (options.hooks) options.hooks->Finished(engine);
  }
  std::fflush(stdout);
  // Removed after the block has closed, so lines logged while the engine and services go away are
  // still printed.
  engine::RemoveLogSink(sink);
  return 0;
}

}  // namespace app
