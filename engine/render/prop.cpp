/*
 * Builds one mesh out of a prop's primitive parts. BuildPropMesh appends each part's transformed
 * vertices to shared arrays while collecting its triangles by material slot, then writes the slots
 * out one after another as sub-meshes. Prop::mesh calls it on first use and hands out the stored
 * result from then on.
 */
#include "engine/render/prop.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/reflector.h"

namespace engine {

void PropPart::Reflect(Reflector<PropPart>& r) {
  r.Field("mesh", &PropPart::mesh)
      .Field("position", &PropPart::position)
      .Field("rotation", &PropPart::rotation)
      .Field("scale", &PropPart::scale)
      .Field("material", &PropPart::material);
}

void Prop::Reflect(Reflector<Prop>& r) { r.Field("name", &Prop::name).Field("parts", &Prop::parts); }

// Changes to parts or name after the first call do not show, as nothing here resets built_.
std::shared_ptr<const Mesh> Prop::mesh() const {
  if (!built_) built_ = BuildPropMesh(parts, name);
  return built_;
}

std::shared_ptr<Mesh> BuildPropMesh(const std::vector<PropPart>& parts, const std::string& name) {
  auto out = std::make_shared<Mesh>();
  out->name = name;
  // Indices per slot first; they are laid out slot after slot at the end.
  std::vector<std::vector<uint32_t>> slots;
  for (size_t i = 0; i < parts.size(); ++i) {
    const PropPart& part = parts[i];
    std::shared_ptr<const Mesh> src = Meshes::Primitive(part.mesh);
    if (!src) {
      Debug::LogError("Prop \"" + name + "\": part " + std::to_string(i) + " names no primitive (\"" + part.mesh +
                      "\"); it is left out");
      continue;
    }
    if (part.material < 0) {
      Debug::LogError("Prop \"" + name + "\": part " + std::to_string(i) + " has a negative material slot; it is left out");
      continue;
    }
    const Quat rot = part.rotation.normalized();
    const Mat4 m = Mat4::TRS(part.position, rot, part.scale);
    // Normals go through the inverse scale; a flat axis keeps its normals pointing along it.
    auto inv = [](float s) { return std::abs(s) < 1e-8f ? (s < 0 ? -1e8f : 1e8f) : 1.0f / s; };
    // Dividing by the scale keeps normals square to a stretched surface: with scale (2, 1, 1), a
    // normal along (1, 1, 0) turns towards (0.5, 1, 0).
    const Vec3 invScale{inv(part.scale.x), inv(part.scale.y), inv(part.scale.z)};
    // Taken before this part's vertices go in, since the primitive's indices count from 0.
    const auto base = static_cast<uint32_t>(out->vertices.size());
    for (size_t v = 0; v < src->vertices.size(); ++v) {
      out->vertices.push_back(m.MultiplyPoint(src->vertices[v]));
      out->normals.push_back((rot * Vec3::Scale(src->normals[v], invScale)).normalized());
      out->uv.push_back(src->uv[v]);
    }
    // A mirroring scale turns the surface inside out: swap the winding back.
    const bool mirrored = part.scale.x * part.scale.y * part.scale.z < 0;
    // Unused slots stay as empty sub-meshes, so a sub-mesh's number equals its material slot:
    // parts in slots 0 and 2 give three sub-meshes, the middle one with no indices.
    if (slots.size() <= static_cast<size_t>(part.material)) slots.resize(part.material + 1);
    std::vector<uint32_t>& dst = slots[part.material];
    for (size_t t = 0; t + 2 < src->indices.size(); t += 3) {
      uint32_t a = src->indices[t], b = src->indices[t + 1], c = src->indices[t + 2];
      // Two negative scale axes cancel out and need no swap.
      if (mirrored) std::swap(b, c);
      dst.insert(dst.end(), {base + a, base + b, base + c});
    }
  }
  for (const auto& slot : slots) {
    out->subMeshes.push_back({static_cast<uint32_t>(out->indices.size()), static_cast<uint32_t>(slot.size())});
    out->indices.insert(out->indices.end(), slot.begin(), slot.end());
  }
  out->RecalculateBounds();
  return out;
}

}  // namespace engine

KNK_REFLECTED(engine::PropPart)
KNK_REFLECTED(engine::Prop)
