// A small engine for tests: in-memory preferences, a fixed frame time, the
// game's types registered, phone services of its own (or ones the test
// brings, to see them across engines), and helpers to load a scene from
// text and step.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/scene_loader.h"
#include "services/services.h"

namespace knk_test {

struct TestEngineOptions {
  std::string contentDir = KNK_TEST_FIXTURES;
  std::string dataDir;  // empty: preferences in memory
  float dt = 1.0f / 60.0f;
  uint32_t seed = 1;
  int screenWidth = 1080, screenHeight = 1920;
  // Null: the engine gets services of its own. Else these, which the test
  // made before the engine and keeps (dropping them first is allowed: they
  // leave the engine).
  services::Services* services = nullptr;
};

// Options for an engine on the fixture content folder tests/fixtures/<folder>.
TestEngineOptions FixtureContent(std::string_view folder);

class TestEngine {
 public:
  explicit TestEngine(const TestEngineOptions& options = {});

  engine::Engine& engine() { return engine_->get(); }
  engine::World& world() { return (*engine_)->world(); }
  engine::LogCapture& log() { return log_; }
  services::Services& services() { return *services_; }

  // Builds scene objects from JSON text (the scene file format).
  engine::BuildResult Load(std::string_view sceneJson, std::string name = "test-scene.json");
  void Step(int frames = 1);
  void StepSeconds(float seconds);  // whole frames of dt until `seconds` have passed
  float dt() const { return dt_; }

 private:
  engine::LogCapture log_;  // first: it sees everything the engine logs
  std::unique_ptr<services::Services> ownServices_;  // before the engine: it outlives it
  services::Services* services_;
  std::unique_ptr<engine::ScopedEngine> engine_;  // the facades' engine while it lives
  float dt_;
};

// The services of the current test engine (the innermost one alive).
services::Services& CurrentServices();

}  // namespace knk_test
