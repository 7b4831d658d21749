/*
 * Adds the hidden-object components to the engine's type registry, with one Register call for each
 * type.
 */
#include "engine/scene/reflection.h"
#include "game/hidden/bomb.h"
#include "game/hidden/icon_flight.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/line_point_on_object.h"
#include "game/hidden/navigation_flare.h"
#include "game/hidden/objects_hidden.h"
#include "game/hidden/timer.h"

namespace game {

// Objects_Hidden and Objects are separate types and each needs its own call. The calls do not use
// one another's results.
void RegisterHiddenTypes() {
  engine::Types().Register<LinePointOnObject>();
  engine::Types().Register<NavigationFlare>();
  engine::Types().Register<Bomb>();
  engine::Types().Register<Level_Handler>();
  engine::Types().Register<Objects_Hidden>();
  engine::Types().Register<Objects>();
  engine::Types().Register<Timer>();
  engine::Types().Register<IconFlight>();
  engine::Types().Register<FlyingIcon>();
}

}  // namespace game
