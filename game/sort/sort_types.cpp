/*
 * Registers the sort level's controller and container components with the engine's type registry.
 */
#include "engine/scene/reflection.h"
#include "game/sort/sort_objects_handler.h"
#include "game/sort/sorted_object_container.h"

namespace game {

void RegisterSortTypes() {
  engine::Types().Register<SortObjectsHandler>();
  engine::Types().Register<SortedObjectContainer>();
}

}  // namespace game
