/*
 * Sets up an engine from a test's options, attaches the phone services to it, and then loads
 * scenes into it and steps it in frames of one fixed length.
 */
#include "tests/support/test_engine.h"

#include <cmath>

#include "game/game_types.h"

namespace knk_test {

TestEngineOptions FixtureContent(std::string_view folder) {
  TestEngineOptions options;
  options.contentDir = std::string(KNK_TEST_FIXTURES) + "/" + std::string(folder);
  return options;
}

// ownServices_ stays null when the test brings services, so nothing here deletes those.
TestEngine::TestEngine(const TestEngineOptions& options)
    : ownServices_(options.services ? nullptr : std::make_unique<services::Services>()),
      services_(options.services ? options.services : ownServices_.get()),
      dt_(options.dt) {
  game::RegisterGameTypes();
  engine::EngineConfig config;
  config.contentDir = options.contentDir;
  config.dataDir = options.dataDir;
  config.seed = options.seed;
  config.platform.screenWidth = options.screenWidth;
  config.platform.screenHeight = options.screenHeight;
  engine_ = std::make_unique<engine::ScopedEngine>(std::move(config));
  services_->AttachTo(engine());
}

services::Services& CurrentServices() { return services::Of(engine::CurrentEngine()); }

engine::BuildResult TestEngine::Load(std::string_view sceneJson, std::string name) {
  engine::SceneLoader loader(world(), &engine().resources());
  return loader.LoadText(sceneJson, std::move(name), engine::ObjectHome::Scene);
}

void TestEngine::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine().Step(dt_);
}

void TestEngine::StepSeconds(float seconds) {
  // Rounded, since a float quotient can land just under a whole number: 3 s at 1/60 gives 180
  // frames, 0.02 s gives 1, and less than half a frame gives none.
  int frames = static_cast<int>(std::lround(seconds / dt_));
  Step(frames);
}

}  // namespace knk_test
