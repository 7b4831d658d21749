/*
 * Answers through the level's camera where a world point shows on the screen and whether a finger
 * there would pick up a given object.
 */
#include "app/bot/drag_reach.h"

#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"
#include "game/match/match_camera.h"

namespace app::bot {

bool OnScreen(const engine::Camera& cam, engine::Vec3 world, BotPlay& play, engine::Vec2& out) {
  const engine::Vec3 s = cam.WorldToScreenPoint(world);
  const engine::Vec2 screen = play.screen();
  // The far edges are outside: at width 1080, x stays below 1080. On failure out is left
  // unchanged.
  if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x >= screen.x || s.y >= screen.y) return false;
  out = {s.x, s.y};
  return true;
}

bool Grabs(const engine::Camera& cam, engine::Vec2 point, const engine::GameObject& object) {
  const auto* drag = cam.gameObject().GetComponent<game::MatchCamera>();
  const int mask = drag ? drag->layerMask : engine::kDefaultRaycastLayers;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam.ScreenPointToRay({point.x, point.y, 0}), game::MatchCamera::kPickDistance, mask,
                                hit))
    return false;
  // The collider hit must sit on the object itself; one on a child does not count.
  return hit.collider && &hit.collider->gameObject() == &object;
}

}  // namespace app::bot
