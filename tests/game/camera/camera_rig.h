// A small level rig for camera and tap tests: a state machine, an
// orthographic main camera with the orbit controls, a designer target at
// the origin with a floor of a chosen width, and findable boxes placed by
// the test. Input is queued as touches, a frame at a time.
#pragma once

#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/camera/camera_motion_controls.h"
#include "game/core/game_handler.h"
#include "tests/support/test_engine.h"

namespace camera_test {

struct RigShape {
  float floorWidth = 9;       // x extent of the floor under the target (0: no floor)
  engine::Vec3 cameraEuler{30, 45, 0};
  bool clouds = false;        // a "Clouds" object under the target, far wider than the floor
  int screenWidth = 1080, screenHeight = 1920;
};

inline std::string RigScene(const RigShape& s) {
  std::string floor = s.floorWidth > 0
                          ? R"({"id": 21, "name": "Floor", "scale": [)" + std::to_string(s.floorWidth) +
                                R"(, 0.1, 4], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}]},)"
                          : std::string();
  std::string clouds = s.clouds ? R"({"id": 22, "name": "Clouds", "position": [0, 6, 0], "scale": [40, 1, 1],
      "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}]},)"
                                : std::string();
  std::string children = floor + clouds;
  if (!children.empty()) children.pop_back();  // the last comma
  return R"({"objects": [
    {"id": 1, "name": "Level", "components": [{"type": "GameHandler", "fields": {"levelType": 0}}]},
    {"id": 2, "name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -5], "rotation": [)" +
         std::to_string(s.cameraEuler.x) + ", " + std::to_string(s.cameraEuler.y) + ", " +
         std::to_string(s.cameraEuler.z) + R"(],
     "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 3.5}},
                    {"type": "CameraMotionControls", "fields": {"target": 20, "zAxisDistance": 10}}]},
    {"id": 20, "name": "Target", "children": [)" +
         children + R"(]}]})";
}

class Rig {
 public:
  explicit Rig(RigShape shape = {}) : engine_(Options(shape)) {
    game::GameHandler::gameState = game::GameState::LevelLoading;
    auto result = engine_.Load(RigScene(shape));
    EXPECT_EQ(result.errors, 0);
    controls = engine_.world().FindObjectOfType<game::CameraMotionControls>();
    camera = engine::Camera::main();
  }
  static knk_test::TestEngineOptions Options(const RigShape& shape) {
    knk_test::TestEngineOptions o;
    o.screenWidth = shape.screenWidth;
    o.screenHeight = shape.screenHeight;
    return o;
  }

  // Frames the camera and hands it to the player, as a level start does.
  void StartPlay() {
    Step();  // creation and the first frame
    controls->InitCameraControls();
    controls->canControl = true;
    controls->preLevelStart = false;
    game::GameHandler::gameState = game::GameState::GameStart;
  }

  void Touch(int id, engine::TouchPhase phase, engine::Vec2 at) {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::Touch;
    e.id = id;
    e.phase = phase;
    e.position = at;
    engine_.engine().input().Queue(e);
  }
  // One finger laid down, moved by `step` each frame for `frames` frames, lifted.
  void Drag(engine::Vec2 from, engine::Vec2 step, int frames) {
    Touch(0, engine::TouchPhase::Began, from);
    Step();
    for (int i = 1; i <= frames; ++i) {
      Touch(0, engine::TouchPhase::Moved, from + step * static_cast<float>(i));
      Step();
    }
    Touch(0, engine::TouchPhase::Ended, from + step * static_cast<float>(frames));
    Step();
  }
  void Step(int frames = 1) { engine_.Step(frames); }
  void StepSeconds(float s) { engine_.StepSeconds(s); }
  knk_test::TestEngine& engine() { return engine_; }
  engine::Transform& pivot() { return controls->target->transform(); }

  knk_test::TestEngine engine_;
  game::CameraMotionControls* controls = nullptr;
  engine::Camera* camera = nullptr;
};

}  // namespace camera_test
