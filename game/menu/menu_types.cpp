/*
 * Enters the menu's four component types in the engine's type registry through a single call to
 * RegisterMenuTypes.
 */
#include "engine/scene/reflection.h"
#include "game/menu/main_menu.h"
#include "game/menu/main_menu_canvas.h"
#include "game/menu/mode_selection.h"
#include "game/menu/player_selection.h"

namespace game {

void RegisterMenuTypes() {
  engine::Types().Register<MainMenu>();
  engine::Types().Register<MainMenuCanvas>();
  engine::Types().Register<ModeSelection>();
  engine::Types().Register<PlayerSelection>();
}

}  // namespace game
