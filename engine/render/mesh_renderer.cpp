/*
 * Resolves a mesh name to a shared mesh and derives bounds and draw colours. The lookup runs when
 * first needed and is cached by name; waking, changing the mesh and asking for bounds can all
 * trigger it. Local bounds follow the mesh until they are given.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/log.h"
#include "engine/render/render_math.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/resources.h"
#include "engine/scene/world.h"

namespace engine {

template <>
struct FieldCodec<LocalBounds> : PlainCodec {
  static bool Read(LocalBounds& v, const JsonIn& in, LoadContext&, std::string& e) {
    // Reads into a plain Bounds because assigning that to `v` is what marks the bounds as given.
    Bounds b;
    if (!codec::ReadBounds(b, in, e)) return false;
    v = b;
    return true;
  }
};

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
  r.Base<Renderer>()
      .Field("mesh", &MeshRenderer::mesh)
      .Field("localBounds", &MeshRenderer::localBounds)
      .Field("color", &MeshRenderer::color);
}

void MeshRenderer::Awake() { FollowMesh(); }

const Mesh* MeshRenderer::sharedMesh() const {
  // Comparing names catches direct writes to `mesh`. A failed lookup is cached as well, so it is
  // not retried or logged again until the name changes.
  if (!resolved_ || resolvedName_ != mesh) {
    resolved_ = true;
    resolvedName_ = mesh;
    if (Resources* resources = gameObject().world().system<Resources>()) mesh_ = Meshes::Find(*resources, mesh);
    else mesh_ = Meshes::Primitive(mesh);
    if (!mesh_)
      Debug::LogError(gameObject().Path() + ": MeshRenderer: \"" + mesh +
                      "\" is neither a primitive nor a prop; nothing is drawn");
  }
  return mesh_.get();
}

void MeshRenderer::SetMesh(std::string name) {
  mesh = std::move(name);
  FollowMesh();
}

void MeshRenderer::FollowMesh() {
  if (localBounds.given) return;
  if (const Mesh* m = sharedMesh()) {
    // Copied by member: assigning the whole Bounds would mark them as given and stop them
    // following later meshes.
    localBounds.center = m->bounds.center;
    localBounds.extents = m->bounds.extents;
  }
}

Bounds MeshRenderer::bounds() const {
  Bounds local = localBounds;
  // Asks the mesh again, since `mesh` may have changed without SetMesh. With no mesh, the last
  // local bounds stand.
  if (!localBounds.given)
    if (const Mesh* m = sharedMesh()) local = m->bounds;
  return TransformBounds(transform().localToWorldMatrix(), local);
}

Color MeshRenderer::ColorForDraw(int slot) const {
  Color m = MaterialForDraw(slot).color;
  return {m.r * color.r, m.g * color.g, m.b * color.b, m.a * color.a};
}

}  // namespace engine

KNK_REFLECTED(engine::MeshRenderer)
