#include "game/effects/move.h"

#include "engine/runtime/facades.h"
#include "engine/scene/transform.h"

namespace game {

void Move::Start() { pos = transform().position(); }

void Move::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::D)) pos.x -= spacing;
  if (engine::Input::GetKeyDown(engine::KeyCode::A)) pos.x += spacing;
  engine::Transform& t = transform();
  t.SetPosition(engine::Vec3::MoveTowards(t.position(), pos, speed * engine::Time::deltaTime()));
}

}  // namespace game
