/*
 * Starts the chosen level through a copy of the loading screen.
 */
#include "game/shell/play_button_stand_in.h"

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"

namespace game {

void PlayButtonStandIn::Play() {
  engine::GameObject* screen = engine::LoadTemplate(kLoadingScreen);
  if (!screen) return;  // the resources logged why
  engine::GameObject& clone = engine::Instantiate(*screen);
  // By default level 1 gives scene 1 + 1 = 2.
  clone.SendMessage("LoadLevel", level + sceneOffset);
}

}  // namespace game
