// What the main camera shows, as a player's eyes would take it in: which
// objects of a kind are on the screen, where on the screen a finger would
// land on them, and whether anything drawn stands in front of that point.
//
// Occlusion is judged against the drawn meshes themselves (a ray from the
// camera through the point, against every opaque mesh renderer's
// triangles), so scenery without colliders hides what is behind it just as
// it does on the screen; translucent surfaces (ghosts of found objects,
// water) do not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app::bot {

// A name reduced to what a kind is compared by: capitals and digits of
// the name without "(Clone)" and without a trailing number, so that
// "Teacup", "teacup 3" and "Tea cup(Clone)" are all "TEACUP".
std::string KindOf(std::string_view name);

// The kind the objective text asks for: the words after "FIND 5 " or
// "DIFFUSE 5 " (any count), reduced as KindOf; empty when the text names none.
std::string KindFromObjective(std::string_view objective);

struct SeenObject {
  engine::GameObject* object = nullptr;
  engine::Vec2 point;  // screen pixels where it shows, unhidden
  float distance = 0;  // from the camera to that point
};

class View {
 public:
  explicit View(engine::Engine& engine) : engine_(engine) {}

  // Active objects of the kind that can still be tapped (none of their
  // colliders is off), the topmost of a kind when kinds nest.
  std::vector<engine::GameObject*> ObjectsOfKind(std::string_view kind) const;

  // Where `object` shows on the screen with nothing drawn in front of it:
  // the first of a few points on it (its centre first) that is on the
  // screen away from the edges, not under the UI, and whose ray from the
  // camera reaches it first. False when no such point exists.
  bool Seen(engine::GameObject& object, SeenObject& out) const;

  // The object (a renderer's object) a ray through a screen point meets
  // first among opaque meshes, or null.
  engine::GameObject* FirstDrawnAt(engine::Vec2 screenPoint, float* distance = nullptr) const;

  // Whether a finger at `point` would land on a UI element.
  bool OverUi(engine::Vec2 point) const;

 private:
  engine::Engine& engine_;
};

}  // namespace app::bot
