// The ambient effects' component types, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/effects/blink_obj.h"
#include "game/effects/light_breath_effect.h"
#include "game/effects/loop_movement.h"
#include "game/effects/move.h"
#include "game/effects/rotate.h"

namespace game {

void RegisterEffectsTypes() {
  engine::Types().Register<LightBreathEffect>();
  engine::Types().Register<BlinkObj>();
  engine::Types().Register<loopMovement>();
  engine::Types().Register<Rotate>();
  engine::Types().Register<Move>();
}

}  // namespace game
