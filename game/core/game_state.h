// The state every timed level runs through, and the kinds of level.
#pragma once

namespace game {

enum class GameState {
  LevelLoading = 0,
  InitLevel = 1,
  LevelObjective = 2,
  GameStart = 3,
  GamePaused = 4,
  Revive = 5,
  LevelComplete = 6,
  LevelFailed = 7,
};

enum class LevelType { GenericLevel = 0, BombLevel = 1, MatchObjects = 2, SortObjects = 3 };

}  // namespace game
