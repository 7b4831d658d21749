/*
 * Manages a renderer's material slots and makes private copies on demand. The shared setters put a
 * material in place and forget ownership; material and materials go through OwnCopy, which
 * replaces a slot's content with a copy once and records that in ownCopy_.
 */
#include "engine/render/renderer.h"

#include "engine/render/asset_ref_codec.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"

namespace engine {

void Renderer::Reflect(Reflector<Renderer>& r) {
  r.Field("materials", &Renderer::materials_).Field("sortingOrder", &Renderer::sortingOrder);
}

// A box of no size at the object's position, for renderers that have nothing to measure.
Bounds Renderer::bounds() const { return {transform().position(), {}}; }

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }

std::vector<Material*> Renderer::sharedMaterials() const {
  std::vector<Material*> out;
  for (const auto& m : materials_) out.push_back(m.get());
  return out;
}

void Renderer::SetSharedMaterial(AssetRef<Material> material) {
  if (materials_.empty()) materials_.emplace_back();
  materials_.front() = std::move(material);
  // Without this, material() would take the new shared material for an own copy and let callers
  // edit it.
  if (!ownCopy_.empty()) ownCopy_.front() = false;
}

void Renderer::SetSharedMaterials(std::vector<AssetRef<Material>> materials) {
  materials_ = std::move(materials);
  ownCopy_.clear();
}

// The slot must exist; callers add slot 0 when there is none. An empty slot gets a copy of the
// default material.
Material& Renderer::OwnCopy(size_t slot) {
  if (ownCopy_.size() < materials_.size()) ownCopy_.resize(materials_.size(), false);
  if (!ownCopy_[slot]) {
    const Material* from = materials_[slot].get();
    auto copy = std::make_shared<Material>(from ? *from : Material::Default());
    copy->name = (from ? from->name : std::string("Default")) + " (Instance)";
    // The copy takes the slot itself, so sharedMaterial() returns it from now on.
    materials_[slot] = std::move(copy);
    ownCopy_[slot] = true;
  }
  return *materials_[slot];
}

Material& Renderer::material() {
  if (materials_.empty()) materials_.emplace_back();
  return OwnCopy(0);
}

std::vector<Material*> Renderer::materials() {
  if (materials_.empty()) materials_.emplace_back();
  std::vector<Material*> out;
  for (size_t i = 0; i < materials_.size(); ++i) out.push_back(&OwnCopy(i));
  return out;
}

const Material& Renderer::MaterialForDraw(int slot) const {
  if (slot >= 0 && slot < materialCount())
    if (const Material* m = materials_[slot].get()) return *m;
  return Material::Default();
}

}  // namespace engine

KNK_REFLECTED(engine::Renderer)
