// An outline around an object's renderers (its own and its children's), as
// the game marks what can be picked up or where a piece fits.
//
// Scene fields: "color", "width" (thickness: points of a 1080-pixel-wide
// screen, times 4), "mode":
//   0 OutlineAll            the outline, seen through other things too
//   1 OutlineVisible        only where the object is in view
//   2 OutlineHidden         only where something is in front of it
//   3 OutlineAndSilhouette  the outline, and a filled shape where it is hidden
//   4 SilhouetteOnly        only the filled shape where it is hidden
#pragma once

#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

namespace engine {

enum class OutlineMode { OutlineAll = 0, OutlineVisible = 1, OutlineHidden = 2, OutlineAndSilhouette = 3, SilhouetteOnly = 4 };

class Outline : public Component {
 public:
  static constexpr const char* kTypeName = "Outline";
  static void Reflect(Reflector<Outline>& r);

  // The renderers the outline goes around: on this object and below it.
  std::vector<Renderer*> renderers() const { return gameObject().GetComponentsInChildren<Renderer>(); }

  Color color = Color::white();
  float width = 2;
  OutlineMode mode = OutlineMode::OutlineAll;
};

}  // namespace engine
