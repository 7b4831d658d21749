/*
 * Runs the state machine of a level scene. Awake() resets the shared state, Start() makes the
 * first dispatch, and StateManager() turns gameState into one entry call on the scene's
 * LevelController. The first dispatch also looks up that controller and moves the state from
 * LevelLoading to InitLevel; for later ones the caller sets gameState beforehand. The static
 * helpers reach the scene through instance and cope with its absence.
 */
#include "game/core/game_handler.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/camera/touch_handler.h"
#include "game/assist/hints.h"
#include "game/assist/revive.h"
#include "game/core/level_controller.h"
#include "game/hidden/level_handler.h"
#include "game/match/match_objects_handler.h"

namespace game {

void GameHandler::Reflect(engine::Reflector<GameHandler>& r) {
  r.Field("levelType", &GameHandler::levelType)
      .Field("level_Handler", &GameHandler::level_Handler)
      .Field("touchHandler", &GameHandler::touchHandler)
      .Field("MatchObjectsHandler", &GameHandler::MatchObjectsHandler)
      .Field("userGuide", &GameHandler::userGuide)
      .Field("iconsPrefab", &GameHandler::iconsPrefab)
      .Field("cameraControls", &GameHandler::cameraControls)
      .Field("playerInputs", &GameHandler::playerInputs)
      .Field("reviveManager", &GameHandler::reviveManager)
      .Field("hintsManager", &GameHandler::hintsManager)
      .Field("directionalLight", &GameHandler::directionalLight)
      .Field("mobileSenstivity", &GameHandler::mobileSenstivity)
      .Action("StateManager", &GameHandler::StateManager);
}

// A 1080 x 1920 screen gives sqrt(1 + 1), about 1.41, and 2160 x 3840 gives sqrt(0.25 + 0.25),
// about 0.71. Twice the pixels halve the factor, so a swipe across the same share of the screen
// pans equally far. The size check also prevents a division by zero.
float GameHandler::SensitivityScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  const float x = 1080.0f / static_cast<float>(width);
  const float y = 1920.0f / static_cast<float>(height);
  return std::sqrt(x * x + y * y);
}

Level_Handler* GameHandler::SceneLevelHandler() { return instance ? instance->level_Handler.get() : nullptr; }

LevelController* GameHandler::SceneController() { return instance ? instance->levelController.get() : nullptr; }

const char* GameHandler::MissingControllerLine(LevelType type) {
  switch (type) {
    case LevelType::MatchObjects:
      return "MatchObjectsHandler is Null";
    case LevelType::SortObjects:
      return "SortObjectsHandler is Null";
    // Hidden-object and bomb levels both run on Level_Handler, so they share the line after the
    // switch.
    case LevelType::GenericLevel:
    case LevelType::BombLevel:
      break;
  }
  return "Level_Handler is Null";
}

void GameHandler::ReviveLevel() {
  GameHandler* gh = instance.get();
  if (!gh) {
    engine::Debug::Log("GameHandler is Null");
    return;
  }
  if (LevelController* controller = gh->levelController.get()) controller->GrantRevive();
  else engine::Debug::Log(MissingControllerLine(gh->levelType));
}

void GameHandler::Awake() {
  // Scales the field in place, so it must run once per component: a second pass would multiply the
  // factor in again.
  mobileSenstivity *= SensitivityScale(engine::Screen::width(), engine::Screen::height());
  instance = this;
  // gameState is static and outlives the scene. Without this reset Start() would dispatch the
  // state the previous scene ended in and skip FindController().
  gameState = GameState::LevelLoading;
}

void GameHandler::Start() {
  // The first directional light turns with the camera from now on.
  for (engine::Light* light : engine::FindObjectsOfType<engine::Light>()) {
    if (light->type != engine::LightType::Directional) continue;
    directionalLight = light;
    // Without a main camera the light is still recorded in directionalLight but keeps its parent.
    if (engine::Camera* cam = engine::Camera::main()) light->transform().SetParent(&cam->transform(), true);
    break;
  }
  StateManager();
}

// Takes the first controller that accepts levelType. The two typed references are casts of that
// same object, so the one that does not fit becomes null, and both do when no controller was
// found.
void GameHandler::FindController() {
  levelController = nullptr;
  for (LevelController* controller : engine::FindObjectsOfType<LevelController>()) {
    if (!controller->Controls(levelType)) continue;
    levelController = controller;
    break;
  }
  level_Handler = dynamic_cast<Level_Handler*>(levelController.get());
  // The game:: prefix is needed because the member of the same name hides the class inside
  // GameHandler.
  MatchObjectsHandler = dynamic_cast<game::MatchObjectsHandler*>(levelController.get());
  if (engine::Camera* cam = engine::Camera::main()) cameraControls = cam->GetComponent<CameraMotionControls>();
}

void GameHandler::StateManager() {
  if (gameState == GameState::LevelLoading) {
    FindController();
    gameState = GameState::InitLevel;
    // Calls itself once only, as the state is now InitLevel. The controller lookup therefore comes
    // before the null check below, and a scene without a controller logs its line and stays in
    // InitLevel.
    StateManager();
    return;
  }
  LevelController* controller = levelController.get();
  if (!controller) {
    engine::Debug::Log(MissingControllerLine(levelType));
    return;
  }
  switch (gameState) {
    // Not reached, since LevelLoading returned above; it completes the list of states.
    case GameState::LevelLoading:
      break;
    case GameState::InitLevel:
      controller->EnterInitLevel(userGuide, reviveManager);
      break;
    case GameState::LevelObjective:
      controller->EnterLevelObjective();
      break;
    case GameState::GameStart:
      controller->EnterGameStart();
      break;
    case GameState::GamePaused:
      controller->EnterGamePaused();
      break;
    case GameState::Revive:
      controller->EnterRevive();
      break;
    case GameState::LevelComplete:
      controller->EnterLevelComplete();
      break;
    case GameState::LevelFailed:
      controller->EnterLevelFailed();
      break;
  }
}

}  // namespace game

KNK_REFLECTED(game::GameHandler)
