#include "engine/scene/reflection.h"
#include "game/hidden/line_point_on_object.h"
#include "game/hidden/navigation_flare.h"

namespace game {

void RegisterHiddenTypes() {
  engine::Types().Register<LinePointOnObject>();
  engine::Types().Register<NavigationFlare>();
}

}  // namespace game
