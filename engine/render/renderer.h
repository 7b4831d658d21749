// What every renderer has: material slots, a sorting order and world bounds.
//
// In a scene file "materials" lists material asset paths, one per slot
// (sub-mesh): {"materials": ["Wood", "GhostMaterial"]}. A path that cannot be
// loaded is logged and a default material stands in for it.
//
// Shared and own materials, as game code uses them:
//   sharedMaterial(s)  what the slots hold: the assets, shared with every other
//                      renderer using them (a change shows in all of them), or
//                      this renderer's own copies once it has made them.
//   material(s)        this renderer's own copies, made on the first call from
//                      what the slots held; changes touch nothing else.
// A clone shares the copies its original had made until it makes its own.
#pragma once

#include <vector>

#include "engine/render/asset_ref.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"

namespace engine {

class Renderer : public Component {
 public:
  static constexpr const char* kTypeName = "Renderer";
  static void Reflect(Reflector<Renderer>& r);

  // The box around what is drawn, in world space.
  virtual Bounds bounds() const;

  int materialCount() const { return static_cast<int>(materials_.size()); }
  // Slot 0; null when the renderer has no slots.
  Material* sharedMaterial() const;
  std::vector<Material*> sharedMaterials() const;
  // Puts a material (an asset, or another renderer's copy) in slot 0, adding
  // the slot when there is none. The renderer holds it as shared.
  void SetSharedMaterial(AssetRef<Material> material);
  void SetSharedMaterials(std::vector<AssetRef<Material>> materials);

  // This renderer's own copy of slot 0 (a default material when it has no
  // slots), made on the first call.
  Material& material();
  // Own copies of every slot.
  std::vector<Material*> materials();

  // The material slot `slot` is drawn with: the default material when the
  // slot is missing or empty.
  const Material& MaterialForDraw(int slot) const;

  int sortingOrder = 0;  // among transparent renderers: higher is drawn later

 private:
  Material& OwnCopy(size_t slot);

  std::vector<AssetRef<Material>> materials_;
  // Which slots hold copies this renderer made. Not a designer field: a clone
  // starts with none of its own.
  std::vector<bool> ownCopy_;
};

}  // namespace engine
