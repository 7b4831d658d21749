#include "app/headless_runner.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/input_script.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "game/game_types.h"
#include "services/ads/mobile_ads.h"

namespace app {
namespace {

std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted = true; }

void RunStep(engine::Engine& engine, const ScriptStep& step, std::vector<engine::InputEvent>& nextFrame) {
  switch (step.kind) {
    case ScriptStep::Kind::Input: engine.input().Queue(step.input); break;
    case ScriptStep::Kind::KeyTap: {
      engine.input().Queue(step.input);
      engine::InputEvent up = step.input;
      up.down = false;
      nextFrame.push_back(up);
      break;
    }
    case ScriptStep::Kind::Log: engine::Debug::Log(step.text); break;
    case ScriptStep::Kind::Ads: services::ads::MobileAds::Instance().ChangeBehaviour(step.ads); break;
    case ScriptStep::Kind::Press: {
      engine::GameObject* object = engine.world().Find(step.text);
      if (!object) {
        engine::Debug::LogError("Script: no active object at \"" + step.text + "\" to press");
      } else if (!engine.pressButton || !engine.pressButton(*object)) {
        engine::Debug::LogError("Script: \"" + step.text + "\" is not a button that can be pressed");
      }
      break;
    }
    case ScriptStep::Kind::Action: {
      const ScriptAction& a = step.action;
      engine::GameObject* object = engine.world().Find(a.object);
      if (!object) {
        engine::Debug::LogError("Script: no active object at \"" + a.object + "\"");
        break;
      }
      std::vector<engine::Component*> targets;
      for (const auto& c : object->components())
        if ((a.component.empty() || c->type().name() == a.component) && c->type().FindAction(a.name))
          targets.push_back(c.get());
      for (engine::Component* c : targets)
        engine.world().CallAction(*c, a.name, a.arg);  // logs its own failures
      if (targets.empty())
        engine::Debug::LogError("Script: \"" + a.object + "\" has no " +
                                (a.component.empty() ? std::string("component") : a.component) + " with the action \"" +
                                a.name + "\"");
      break;
    }
  }
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "knickknack";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "knickknack";
  return std::filesystem::current_path() / ".knickknack-data";
}

int RunHeadless(const HeadlessOptions& options) {
  std::optional<InputScript> script;
  if (options.script) {
    std::ifstream in(*options.script, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "knickknack: %s: cannot be opened\n", options.script->string().c_str());
      return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    script = ParseInputScript(text.str(), error);
    if (!script) {
      std::fprintf(stderr, "knickknack: %s: %s\n", options.script->string().c_str(), error.c_str());
      return 2;
    }
  }

  // Every logged line, and nothing else, goes to standard output.
  int sink = engine::AddLogSink([](const engine::LogLine& line) {
    std::fwrite(line.text.data(), 1, line.text.size(), stdout);
    std::fputc('\n', stdout);
  });

  std::error_code ec;
  std::filesystem::create_directories(options.dataDir, ec);

  game::RegisterGameTypes();
  engine::EngineConfig config;
  config.contentDir = options.contentDir;
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  config.platform.screenWidth = options.screenWidth;
  config.platform.screenHeight = options.screenHeight;
  config.platform.safeAreaWidth = static_cast<float>(options.screenWidth);
  config.platform.platform = options.platform;
  config.platform.isEditor = options.editor;
#ifdef KNK_VERSION
  config.platform.appVersion = KNK_VERSION;
#endif
  {
    engine::Engine engine(std::move(config));
    bool booted = options.sceneFile ? engine.BootFile(*options.sceneFile) : engine.Boot(options.scene);
    if (!booted) {
      std::fflush(stdout);
      std::string what = options.sceneFile ? options.sceneFile->string() : "scene " + std::to_string(options.scene);
      std::fprintf(stderr, "knickknack: the game cannot start: %s of %s could not be loaded\n", what.c_str(),
                   options.contentDir.string().c_str());
      engine::RemoveLogSink(sink);
      return 1;
    }

    std::optional<double> endTime = options.seconds;
    if (!endTime && script) endTime = script->lastTime();
    const bool paced = !endTime;  // no end given: run in real time until interrupted
    g_interrupted = false;
    auto previous = std::signal(SIGINT, OnInterrupt);
    auto previousTerm = std::signal(SIGTERM, OnInterrupt);

    size_t next = 0;
    std::vector<engine::InputEvent> carried;
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t frame = 0; !g_interrupted; ++frame) {
      double now = static_cast<double>(frame) * options.dt;  // unscaled time at the start of this frame
      if (endTime && now >= *endTime + 1e-9 && (!script || next >= script->steps.size())) break;
      for (const auto& e : carried) engine.input().Queue(e);
      carried.clear();
      while (script && next < script->steps.size() && script->steps[next].at <= now + 1e-9)
        RunStep(engine, script->steps[next++], carried);
      engine.Step(static_cast<float>(options.dt));
      if (paced) std::this_thread::sleep_until(start + std::chrono::duration<double>(now + options.dt));
    }
    std::signal(SIGINT, previous);
    std::signal(SIGTERM, previousTerm);
  }
  std::fflush(stdout);
  engine::RemoveLogSink(sink);
  return 0;
}

}  // namespace app
