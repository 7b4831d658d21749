// Canvases and canvas groups.
//
// A Canvas is a screen-space layer of UI: its subtree is drawn and hit in
// hierarchy order (later siblings and children above earlier ones), and
// canvases with a higher sortingOrder above lower ones (equal orders: the
// later canvas in the hierarchy on top). A Canvas below another canvas is
// laid out in its parent's rect but sorts by its own sortingOrder.
//
// A CanvasGroup applies to its object and everything below it: alphas
// multiply down the tree, interactable and blocksRaycasts are and-ed, and a
// group with ignoreParentGroups starts afresh.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Canvas : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";
  static void Reflect(Reflector<Canvas>& r);

  int sortingOrder = 0;

  // The canvas `object` is drawn in (its own, or the nearest above it); null
  // when it is on no canvas.
  static Canvas* Of(const GameObject& object);
  // The outermost canvas above `object`: the one that fills the screen.
  static Canvas* RootOf(const GameObject& object);
};

class CanvasGroup : public Component {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  static void Reflect(Reflector<CanvasGroup>& r);

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void SetAlpha(float a) { alpha = Mathf::Clamp01(a); }
  void SetInteractable(bool on) { interactable = on; }
  void SetBlocksRaycasts(bool on) { blocksRaycasts = on; }
};

// What the enabled canvas groups on `object` and above it allow.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& object);

}  // namespace engine
