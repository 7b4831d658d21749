// Keeps an element clear of a phone's notch, rounded corners and home bar.
//
// An element with an enabled SafeArea is laid out in the part of its
// parent's rect that lies inside the screen's safe area: its anchors and
// anchored position refer to that part. A panel stretched over the whole
// canvas (anchors 0..1, size 0) then fills exactly the safe area, and
// everything placed inside it stays clear of the insets; a corner button
// anchored to the top keeps its margin below the notch. Put it on the
// panels whose content must stay reachable (HUD, menus), not on full-screen
// backgrounds and shades, which should still cover the whole screen. It has
// no effect on a root canvas, which is always the whole screen.
#pragma once

#include "engine/scene/component.h"

namespace engine {

class SafeArea : public Component {
 public:
  static constexpr const char* kTypeName = "SafeArea";
  static void Reflect(Reflector<SafeArea>&);
};

}  // namespace engine
