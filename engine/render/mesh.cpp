#include "engine/render/mesh.h"

#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/render/asset_ref.h"
#include "engine/render/mesh_file.h"
#include "engine/render/prop.h"
#include "engine/scene/resources.h"
#include "engine/scene/world.h"

namespace engine {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = {};
    return;
  }
  Vec3 lo = vertices.front(), hi = vertices.front();
  for (Vec3 v : vertices) {
    lo = Vec3::Min(lo, v);
    hi = Vec3::Max(hi, v);
  }
  bounds.SetMinMax(lo, hi);
}

namespace {

constexpr int kSegments = 24;  // around the y axis
constexpr int kRings = 16;     // pole to pole on the sphere

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

  uint32_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh_.vertices.push_back(p);
    mesh_.normals.push_back(n.normalized());
    mesh_.uv.push_back(uv);
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
  }

  // Triangles that collapse to a line or a point (at poles and tips) are left out.
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh_.vertices;
    if (Vec3::Cross(v[b] - v[a], v[c] - v[a]).sqrMagnitude() < 1e-12f) return;
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  // a, b, c, d: a corner, its neighbour along the surface's "down", its
  // neighbour along the surface's "right", and the corner across.
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, c, b);
    Triangle(c, d, b);
  }

  std::shared_ptr<const Mesh> Finish() {
    mesh_.subMeshes = {{0, static_cast<uint32_t>(mesh_.indices.size())}};
    mesh_.RecalculateBounds();
    return std::make_shared<const Mesh>(std::move(mesh_));
  }

 private:
  Mesh mesh_;
};

// A point of a profile turned about the y axis: its distance from the axis,
// its height, and the outward normal in the (distance, height) plane.
struct ProfilePoint {
  float r, y, nr, ny;
};

// Turns a profile (listed from the top of the surface down its outside) about
// the y axis. Repeating a point with another normal makes a hard edge.
std::shared_ptr<const Mesh> Lathe(std::string name, const std::vector<ProfilePoint>& profile) {
  MeshBuilder b(std::move(name));
  const int rows = static_cast<int>(profile.size());
  std::vector<uint32_t> ids;
  for (int k = 0; k < rows; ++k) {
    const ProfilePoint& p = profile[k];
    for (int j = 0; j <= kSegments; ++j) {
      float phi = 2.0f * kPi * static_cast<float>(j) / kSegments;
      float c = std::cos(phi), s = std::sin(phi);
      ids.push_back(b.Vertex({p.r * c, p.y, p.r * s}, {p.nr * c, p.ny, p.nr * s},
                             {static_cast<float>(j) / kSegments, 1.0f - static_cast<float>(k) / (rows - 1)}));
    }
  }
  const int stride = kSegments + 1;
  for (int k = 0; k + 1 < rows; ++k)
    for (int j = 0; j < kSegments; ++j) {
      uint32_t a = ids[k * stride + j], down = ids[(k + 1) * stride + j];
      uint32_t right = ids[k * stride + j + 1], across = ids[(k + 1) * stride + j + 1];
      b.Quad(a, down, right, across);
    }
  return b.Finish();
}

// A half circle of `radius` about (0, cy), from angle `from` to `to` (radians
// from the top), `steps` steps.
void Arc(std::vector<ProfilePoint>& out, float radius, float cy, float from, float to, int steps) {
  for (int i = 0; i <= steps; ++i) {
    float t = from + (to - from) * static_cast<float>(i) / steps;
    float s = std::sin(t), c = std::cos(t);
    out.push_back({radius * s, cy + radius * c, s, c});
  }
}

std::shared_ptr<const Mesh> MakeSphere() {
  std::vector<ProfilePoint> p;
  Arc(p, 0.5f, 0.0f, 0.0f, kPi, kRings);
  return Lathe("Sphere", p);
}

std::shared_ptr<const Mesh> MakeCapsule() {
  std::vector<ProfilePoint> p;
  Arc(p, 0.5f, 0.5f, 0.0f, kPi / 2, kRings / 2);
  Arc(p, 0.5f, -0.5f, kPi / 2, kPi, kRings / 2);
  return Lathe("Capsule", p);
}

std::shared_ptr<const Mesh> MakeCylinder() {
  return Lathe("Cylinder", {{0, 1, 0, 1}, {0.5f, 1, 0, 1}, {0.5f, 1, 1, 0}, {0.5f, -1, 1, 0},
                            {0.5f, -1, 0, -1}, {0, -1, 0, -1}});
}

std::shared_ptr<const Mesh> MakeCone() {
  // The side slopes from the tip (0, 0.5) to the rim (0.5, -0.5).
  const float len = std::sqrt(1.25f);
  const float nr = 1.0f / len, ny = 0.5f / len;
  return Lathe("Cone", {{0, 0.5f, nr, ny}, {0.5f, -0.5f, nr, ny}, {0.5f, -0.5f, 0, -1}, {0, -0.5f, 0, -1}});
}

std::shared_ptr<const Mesh> MakeTorus() {
  // The tube's cross-section, starting on the outer equator and going down.
  const float ring = 0.4f, tube = 0.1f;
  std::vector<ProfilePoint> p;
  for (int i = 0; i <= kRings; ++i) {
    float t = 2.0f * kPi * static_cast<float>(i) / kRings;
    float c = std::cos(t), s = std::sin(t);
    p.push_back({ring + tube * c, -tube * s, c, -s});
  }
  return Lathe("Torus", p);
}

std::shared_ptr<const Mesh> MakeGrid(std::string name, int cells, float size, Vec3 origin, Vec3 down, Vec3 right,
                                     Vec3 normal) {
  MeshBuilder b(std::move(name));
  std::vector<uint32_t> ids;
  for (int i = 0; i <= cells; ++i)
    for (int j = 0; j <= cells; ++j) {
      float fi = static_cast<float>(i) / cells, fj = static_cast<float>(j) / cells;
      ids.push_back(b.Vertex(origin + down * (fi * size) + right * (fj * size), normal, {fj, 1.0f - fi}));
    }
  const int stride = cells + 1;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j)
      b.Quad(ids[i * stride + j], ids[(i + 1) * stride + j], ids[i * stride + j + 1], ids[(i + 1) * stride + j + 1]);
  return b.Finish();
}

std::shared_ptr<const Mesh> MakePlane() {
  // Seen from above: rows run towards -z, columns towards +x.
  return MakeGrid("Plane", 10, 10.0f, {-5, 0, 5}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
}

std::shared_ptr<const Mesh> MakeQuad() {
  // Seen from -z: rows run down (-y), columns towards +x.
  return MakeGrid("Quad", 1, 1.0f, {-0.5f, 0.5f, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
}

std::shared_ptr<const Mesh> MakeCube() {
  MeshBuilder b("Cube");
  struct Face {
    Vec3 normal, down, right;  // Cross(right, down) is the normal
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
      {{0, 1, 0}, {0, 0, -1}, {1, 0, 0}},  {{0, -1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
  };
  for (const Face& f : faces) {
    Vec3 corner = f.normal * 0.5f - f.down * 0.5f - f.right * 0.5f;
    uint32_t a = b.Vertex(corner, f.normal, {0, 1});
    uint32_t down = b.Vertex(corner + f.down, f.normal, {0, 0});
    uint32_t right = b.Vertex(corner + f.right, f.normal, {1, 1});
    uint32_t across = b.Vertex(corner + f.down + f.right, f.normal, {1, 0});
    b.Quad(a, down, right, across);
  }
  return b.Finish();
}

struct Library {
  std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> byName;
  std::vector<std::string> names;
};

const Library& Primitives() {
  static const Library lib = [] {
    Library l;
    const std::pair<const char*, std::shared_ptr<const Mesh> (*)()> makers[] = {
        {"Cube", MakeCube},   {"Sphere", MakeSphere}, {"Cylinder", MakeCylinder}, {"Capsule", MakeCapsule},
        {"Cone", MakeCone},   {"Torus", MakeTorus},   {"Plane", MakePlane},       {"Quad", MakeQuad},
    };
    for (const auto& [name, make] : makers) {
      l.byName.emplace(name, make());
      l.names.emplace_back(name);
    }
    return l;
  }();
  return lib;
}

}  // namespace

namespace Meshes {

std::shared_ptr<const Mesh> Primitive(std::string_view name) {
  const Library& lib = Primitives();
  auto it = lib.byName.find(name);
  return it == lib.byName.end() ? nullptr : it->second;
}

const std::vector<std::string>& PrimitiveNames() { return Primitives().names; }

std::shared_ptr<const Mesh> Find(Resources& resources, std::string_view name) {
  if (auto m = Primitive(name)) return m;
  if (name.empty()) return nullptr;
  std::string key(name);
  auto imported = resources.LoadFile<Mesh>(name, ".mesh", [&](const std::filesystem::path& file) {
    std::string error;
    std::shared_ptr<Mesh> mesh = ReadMeshFile(file, key, error);
    if (!mesh) Debug::LogError("Mesh \"" + key + "\" cannot be read: " + error);
    return std::shared_ptr<const Mesh>(std::move(mesh));
  });
  if (imported) return imported;
  const Prop* prop = LoadRenderAsset<Prop>(resources, name);
  return prop ? prop->mesh() : nullptr;
}

}  // namespace Meshes

}  // namespace engine
