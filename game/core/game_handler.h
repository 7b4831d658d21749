// The spine of a level scene: the one level state the whole game shares,
// and the scene's level type. Each level scene holds one GameHandler.
#pragma once

#include "engine/scene/component.h"
#include "game/core/game_state.h"

namespace game {

class GameHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "GameHandler";
  static void Reflect(engine::Reflector<GameHandler>& r) { r.Field("levelType", &GameHandler::levelType); }

  // Shared by the whole program and kept across scenes; each level scene
  // puts it back to LevelLoading when its GameHandler is created.
  static inline GameState gameState = GameState::LevelLoading;
  // The current scene's instance; reads empty once its scene is gone.
  static inline engine::Ref<GameHandler> instance;

  // True when the running scene is a bomb level.
  static bool InBombLevel() { return instance && instance->levelType == LevelType::BombLevel; }

  void Awake() override {
    instance = this;
    gameState = GameState::LevelLoading;
  }

  LevelType levelType = LevelType::GenericLevel;
};

}  // namespace game
