// Meshes of the render model: vertex, normal, uv and index data with local
// bounds, split into sub-meshes (one per material slot).
//
// The built-in primitives are built once for the whole process and shared by
// every renderer that names them; they never change after they are built.
// Sizes (local units, centred on the origin):
//   "Cube"      1 x 1 x 1
//   "Sphere"    diameter 1
//   "Cylinder"  diameter 1, height 2 (along y)
//   "Capsule"   diameter 1, height 2 (along y, hemispherical ends)
//   "Cone"      base diameter 1 at y = -0.5, tip at y = 0.5
//   "Torus"     lying in the xz plane: ring radius 0.4, tube radius 0.1
//   "Plane"     10 x 10 in the xz plane, facing +y
//   "Quad"      1 x 1 in the xy plane, facing -z (towards a camera looking +z)
//
// Triangles wind clockwise seen from the side they face (left-handed): for a
// triangle (a, b, c), Cross(b - a, c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

struct Mesh {
  std::string name;
  std::vector<Vec3> vertices;
  std::vector<Vec3> normals;  // one per vertex, unit length
  std::vector<Vec2> uv;       // one per vertex
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<SubMesh> subMeshes;  // ranges of `indices`, drawn with material slot i
  Bounds bounds;                   // around the vertices
  std::vector<Vec3> hull;          // points of a convex hull (imported props; empty for the rest)

  int subMeshCount() const { return static_cast<int>(subMeshes.size()); }
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  void RecalculateBounds();
};

class Resources;

namespace Meshes {
// The built-in primitive of that name, or null for any other name.
std::shared_ptr<const Mesh> Primitive(std::string_view name);
// "Cube", "Sphere", "Cylinder", "Capsule", "Cone", "Torus", "Plane", "Quad".
const std::vector<std::string>& PrimitiveNames();
// A primitive, or else an imported mesh file at that path in `resources`
// (resources/Props/CoffeeCup.mesh, made by the prop importer), or else the
// prop asset at that path ("Props/Lamp"), built once per loaded prop. Null
// when it is none of them (the loader logs why).
std::shared_ptr<const Mesh> Find(Resources& resources, std::string_view name);
// The same in the current engine's resources (facades.h); primitives alone
// without an engine.
std::shared_ptr<const Mesh> Find(std::string_view name);
}  // namespace Meshes

}  // namespace engine
