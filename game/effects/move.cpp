/*
 * Steps a target position on key presses and moves the object toward it each frame without
 * overshooting. Presses made during a glide add up: three with spacing 1 put the target 3 units
 * away, 2 seconds at speed 1.5.
 */
#include "game/effects/move.h"

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "engine/scene/transform.h"

namespace game {

void Move::Reflect(engine::Reflector<Move>& r) {
  r.Field("speed", &Move::speed).Field("spacing", &Move::spacing).Field("pos", &Move::pos);
}

void Move::Start() { pos = transform().position(); }

void Move::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::D)) pos.x -= spacing;
  if (engine::Input::GetKeyDown(engine::KeyCode::A)) pos.x += spacing;
  engine::Transform& t = transform();
  t.SetPosition(engine::Vec3::MoveTowards(t.position(), pos, speed * engine::Time::deltaTime()));
}

}  // namespace game

KNK_REFLECTED(game::Move)
