/*
 * Adds the shell's types to the engine's registry, so that scene and asset files can name them.
 */
#include "game/shell/shell_types.h"

#include "engine/scene/reflection.h"
#include "game/shell/audio_manager.h"
#include "game/shell/conscent_popup.h"
#include "game/shell/credits_panel.h"
#include "game/shell/game_settings.h"
#include "game/shell/loading_screen.h"
#include "game/shell/splash.h"
#include "game/shell/vibratory_motion.h"

namespace game {

void RegisterShellTypes() {
  engine::Types().Register<AudioManager>();
  engine::Types().Register<GameSettings>();
  engine::Types().Register<VibratoryMotion>();
  engine::Types().Register<ConscentPopup>();
  engine::Types().Register<Splash>();
  engine::Types().Register<LoadingScreen>();
  engine::Types().Register<CreditsPanel>();
  // A plain struct, not a component: the type CreditsPanel::Awake asks for when it loads the
  // "Credits" asset.
  engine::Types().Register<CreditsList>();
}

}  // namespace game
