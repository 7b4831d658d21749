// What a player's finger reaches in the levels of the drag camera (match and
// sort levels): where a world point shows on the screen, and whether a
// finger there picks a given object up.
#pragma once

#include "app/bot/bot_play.h"
#include "engine/core/math.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

namespace app::bot {

// The screen point of `world`, when it is in front of the camera and on the screen.
bool OnScreen(const engine::Camera& cam, engine::Vec3 world, BotPlay& play, engine::Vec2& out);
// A finger at `point` picks `object` up (the drag camera's own ray).
bool Grabs(const engine::Camera& cam, engine::Vec2 point, const engine::GameObject& object);

}  // namespace app::bot
