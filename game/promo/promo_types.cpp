// The cross-promotion client's component, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/promo/jov_settings.h"

namespace jov {

void RegisterPromoTypes() { engine::Types().Register<JOV_Settings>(); }

}  // namespace jov
