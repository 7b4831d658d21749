#include "game/core/game_handler.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/camera/touch_handler.h"
#include "game/assist/hints.h"
#include "game/assist/revive.h"
#include "game/hidden/level_handler.h"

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

float GameHandler::SensitivityScale(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0f;
  const float x = 1080.0f / static_cast<float>(width);
  const float y = 1920.0f / static_cast<float>(height);
  return std::sqrt(x * x + y * y);
}

Level_Handler* GameHandler::SceneLevelHandler() { return instance ? instance->level_Handler.get() : nullptr; }

void GameHandler::ReviveLevel() {
  GameHandler* gh = instance.get();
  if (!gh) {
    engine::Debug::Log("GameHandler is Null");
    return;
  }
  switch (gh->levelType) {
    case LevelType::GenericLevel:
    case LevelType::BombLevel:
      if (Level_Handler* lh = gh->level_Handler.get()) lh->Revive();
      else engine::Debug::Log("Level_Handler is Null");
      break;
    case LevelType::MatchObjects:
      engine::Debug::Log("MatchObjectsHandler is Null");  // the match controller comes later
      break;
    case LevelType::SortObjects:
      break;
  }
}

void GameHandler::Awake() {
  mobileSenstivity *= SensitivityScale(engine::Screen::width(), engine::Screen::height());
  instance = this;
  gameState = GameState::LevelLoading;
}

void GameHandler::Start() {
  // The first directional light turns with the camera from now on.
  for (engine::Light* light : engine::FindObjectsOfType<engine::Light>()) {
    if (light->type != engine::LightType::Directional) continue;
    directionalLight = light;
    if (engine::Camera* cam = engine::Camera::main()) light->transform().SetParent(&cam->transform(), true);
    break;
  }
  StateManager();
}

void GameHandler::StateManager() {
  switch (levelType) {
    case LevelType::GenericLevel:
    case LevelType::BombLevel:
      DispatchHidden();
      break;
    case LevelType::MatchObjects:
      DispatchMatch();
      break;
    case LevelType::SortObjects:
      // A sort level drives itself: only the first step has an action.
      if (gameState == GameState::LevelLoading) {
        gameState = GameState::InitLevel;
        StateManager();
      }
      break;
  }
}

void GameHandler::DispatchHidden() {
  if (gameState == GameState::LevelLoading) {
    level_Handler = engine::FindObjectOfType<Level_Handler>();
    if (engine::Camera* cam = engine::Camera::main()) cameraControls = cam->GetComponent<CameraMotionControls>();
    gameState = GameState::InitLevel;
    StateManager();
    return;
  }
  Level_Handler* lh = level_Handler.get();
  if (!lh) {
    engine::Debug::Log("Level_Handler is Null");
    return;
  }
  switch (gameState) {
    case GameState::LevelLoading:
      break;
    case GameState::InitLevel:
      lh->InitLevelhandler(userGuide, reviveManager);
      lh->InitLevel();
      break;
    case GameState::LevelObjective:
      lh->LevelObjective();
      break;
    case GameState::GameStart:
      lh->StartLevel();
      break;
    case GameState::GamePaused:
      lh->GamePaused();
      break;
    case GameState::Revive:
      lh->InitRevive();
      break;
    case GameState::LevelComplete:
      lh->LevelComplete();
      break;
    case GameState::LevelFailed:
      if (levelType == LevelType::BombLevel) lh->OnLevelFailed();
      else lh->LevelFailed();
      break;
  }
}

void GameHandler::DispatchMatch() {
  if (gameState == GameState::LevelLoading) {
    gameState = GameState::InitLevel;
    StateManager();
    return;
  }
  // The match level controller is not in the game yet.
  engine::Debug::Log("MatchObjectsHandler is Null");
}

}  // namespace game
