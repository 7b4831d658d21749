// A row of UI elements: the active children of its object, side by side in
// sibling order with `spacing` between them, the row centred on the
// object's own centre. Elements added at run time (the HUD's icons are
// clones) take their place at the end of the frame they appear in.
//
// Children are placed by their anchored x (their anchors and pivot should be
// centred); their y is left as it is.
#pragma once

#include "engine/scene/component.h"

namespace engine {

class HorizontalLayoutGroup : public Component {
 public:
  static constexpr const char* kTypeName = "HorizontalLayoutGroup";
  static void Reflect(Reflector<HorizontalLayoutGroup>& r);

  void LateUpdate() override { Arrange(); }
  // Places the children now.
  void Arrange();

  float spacing = 0;  // canvas units between neighbours
};

}  // namespace engine
