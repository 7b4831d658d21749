// Where a match or sort level drops a new copy of a kind: a seeded random
// point of the box between two corners (in either order).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/game_object.h"

namespace game {

void ScatterWithin(engine::GameObject& obj, engine::Vec3 corner, engine::Vec3 otherCorner);

}  // namespace game
