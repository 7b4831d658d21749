/*
 * Binds Escape to two button paths, Resume ahead of Pause.
 */
#include "game/core/game_keys.h"

namespace game {

void BindGameKeys(engine::UiSystem& ui) { ui.BindKey(engine::KeyCode::Escape, {kResumeButtonPath, kPauseButtonPath}); }

}  // namespace game
