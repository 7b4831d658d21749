// The game core's component types, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"
#include "game/core/player_pref.h"

namespace game {

void RegisterCoreTypes() {
  engine::Types().Register<PlayerPref>();
  engine::Types().Register<GameHandler>();
  engine::Types().Register<CanvasManager>();
  engine::Types().Register<AnimationObject>();
  engine::Types().Register<AnimatorEvents_UI>();
}

}  // namespace game
