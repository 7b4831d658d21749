// The player-assistance components, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/assist/hints.h"
#include "game/assist/revive.h"

namespace game {

void RegisterAssistTypes() {
  engine::Types().Register<Hints>();
  engine::Types().Register<ReviveManager>();
}

}  // namespace game
