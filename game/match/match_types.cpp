/*
 * Enters the match level's component types in the engine's type registry, the level controller and
 * the authoring utility among them, in one RegisterMatchTypes call.
 */
#include "engine/scene/reflection.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_camera.h"
#include "game/match/match_objects.h"
#include "game/match/match_objects_handler.h"

namespace game {

void RegisterMatchTypes() {
  engine::Types().Register<DragRigidbody>();
  engine::Types().Register<MatchCamera>();
  engine::Types().Register<MatchObjects>();
  engine::Types().Register<MatchObjectsHandler>();
  engine::Types().Register<MatchObjectsUtility>();
}

}  // namespace game
