// The game core's component types, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/core/player_pref.h"

namespace game {

void RegisterCoreTypes() { engine::Types().Register<PlayerPref>(); }

}  // namespace game
