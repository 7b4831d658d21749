// A renderer of a mesh: a built-in primitive ("Cube", "Sphere", ...) or a
// prop asset by path ("Props/Lamp"), drawn with one material per sub-mesh.
//
// Scene fields: "mesh", "materials", "localBounds", "color", "sortingOrder".
// "localBounds" follow the mesh unless the scene (or game code) sets them;
// set bounds are kept even when the mesh changes. "color" tints every
// material of this renderer (white leaves them as they are), which gives one
// renderer its own colour without a material copy.
#pragma once

#include <memory>
#include <string>

#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

// Local bounds that remember whether they were given.
struct LocalBounds : Bounds {
  bool given = false;
  LocalBounds() = default;
  LocalBounds(Vec3 center_, Vec3 extents_) : Bounds{center_, extents_} {}
  LocalBounds& operator=(const Bounds& b) {
    center = b.center;
    extents = b.extents;
    given = true;
    return *this;
  }
};

class MeshRenderer : public Renderer {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static void Reflect(Reflector<MeshRenderer>& r);

  void Awake() override;

  // The box around the local bounds, in world space.
  Bounds bounds() const override;

  // The mesh `mesh` names; null (logged once per name) when it names none.
  const Mesh* sharedMesh() const;
  // Changes the mesh; bounds that were not given follow it.
  void SetMesh(std::string name);
  // The colour slot `slot` is drawn in: its material's colour times the tint.
  Color ColorForDraw(int slot) const;

  std::string mesh = "Cube";
  LocalBounds localBounds{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  Color color = Color::white();

 private:
  void FollowMesh();

  mutable std::shared_ptr<const Mesh> mesh_;
  mutable std::string resolvedName_;
  mutable bool resolved_ = false;
};

}  // namespace engine
