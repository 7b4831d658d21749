// The spine of a level scene: the one level state the whole game shares,
// the scene's level type, and the dispatch that runs the entry action of a
// state on the controller of the scene's kind of level. Each level scene
// holds one GameHandler.
//
// StateManager() is an entry call, not a per-frame one: a caller sets
// `gameState` and calls it when the new state's entry action must run.
// Resume, a granted hint, a revive and a time deduction set GameStart
// without it, so the level is not started twice.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/core/game_state.h"

namespace engine {
class Light;
}

namespace game {

class CameraMotionControls;
class Guide;
class Hints;
class Level_Handler;
class LevelController;
class MatchObjectsHandler;
class ReviveManager;
class TouchHandler;

class GameHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "GameHandler";
  static void Reflect(engine::Reflector<GameHandler>& r);

  // Shared by the whole program and kept across scenes; each level scene
  // puts it back to LevelLoading when its GameHandler is created.
  static inline GameState gameState = GameState::LevelLoading;
  // The current scene's instance; reads empty once its scene is gone.
  static inline engine::Ref<GameHandler> instance;

  // True when the running scene is a bomb level.
  static bool InBombLevel() { return instance && instance->levelType == LevelType::BombLevel; }
  // The running scene's hidden-object level controller; null outside one.
  static Level_Handler* SceneLevelHandler();
  // The running scene's level controller, of whatever kind; null before the
  // level has loaded or in a scene without one.
  static LevelController* SceneController();
  // Gives the running level its revive (the revive offer and a paid revive
  // video both end here).
  static void ReviveLevel();
  // "Level_Handler is Null", "MatchObjectsHandler is Null"...: the line
  // logged when the scene lacks the controller its level type needs.
  static const char* MissingControllerLine(LevelType type);

  // Scales the camera sensitivity to the screen, then takes the instance
  // and puts the state back to LevelLoading.
  void Awake() override;
  // Attaches the directional light to the main camera, then dispatches.
  void Start() override;

  // Runs the entry action of the current state for this scene's level type.
  void StateManager();

  // The sensitivity factor for a screen of w × h pixels: the length of
  // (1080 / w, 1920 / h); 1 for a screen with no size.
  static float SensitivityScale(int width, int height);

  LevelType levelType = LevelType::GenericLevel;
  engine::Ref<LevelController> levelController;  // the scene's controller, found when the level loads
  engine::Ref<Level_Handler> level_Handler;  // the controller of a hidden-object or bomb level
  engine::Ref<TouchHandler> touchHandler;  // added by the level camera when it starts
  engine::Ref<game::MatchObjectsHandler> MatchObjectsHandler;  // the controller of a match level
  engine::Ref<Guide> userGuide;
  engine::ObjectRef iconsPrefab;  // one HUD icon (an Image), cloned beside itself
  engine::Ref<CameraMotionControls> cameraControls;  // found on the main camera when the level loads
  engine::ObjectRef playerInputs;  // no operation reads it
  engine::Ref<ReviveManager> reviveManager;  // the revive pop-up, handed to the level controller
  engine::Ref<Hints> hintsManager;           // the hint pop-up; its canShowHint_ blocks hints
  engine::Ref<engine::Light> directionalLight;  // the scene's first directional light
  float mobileSenstivity = 0.0025f;             // world units of pan per pixel at 1080 x 1920

 private:
  // Finds the scene's controller and the camera controls, once.
  void FindController();
};

}  // namespace game
