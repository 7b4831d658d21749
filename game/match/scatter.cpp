/*
 * Puts an object at a random point of a box, drawing each axis by itself.
 */
#include "game/match/scatter.h"

#include <algorithm>

#include "engine/runtime/facades.h"
#include "engine/scene/transform.h"

namespace game {

void ScatterWithin(engine::GameObject& obj, engine::Vec3 corner, engine::Vec3 otherCorner) {
  // Range gets the smaller value first: corners at 4 and -2 draw from -2 to 4.
  auto between = [](float a, float b) { return engine::Random::Range(std::min(a, b), std::max(a, b)); };
  const float x = between(corner.x, otherCorner.x);
  const float y = between(corner.y, otherCorner.y);
  const float z = between(corner.z, otherCorner.z);
  obj.transform().SetPosition({x, y, z});
}

}  // namespace game
