#include "app/bot/view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace app::bot {
namespace {

// The tap's own sphere (the game sweeps one of this radius along the ray).
constexpr float kTapRadius = 0.2f;
// Points this close to the screen's edge (a fraction of the width) are not
// tapped: a thumb would not land there cleanly.
constexpr float kEdgeMargin = 0.03f;
// How many points of an object's mesh are tried after its centre.
constexpr int kMeshSamples = 8;
// Mesh points are pulled this far toward the centre, off the silhouette.
constexpr float kPullToCentre = 0.35f;

// A found object's collider is switched off (it shows as a ghost); one
// without a collider yet may still get one when the level makes it findable.
bool Tappable(const engine::GameObject& object) {
  for (const engine::Collider* c : object.GetComponents<engine::Collider>())
    if (!c->enabled()) return false;
  return true;
}

// The index ranges drawn opaque: a prop's glass pane (a clock's face, a
// cake's cover) hides nothing, but the rest of the prop still does.
std::vector<engine::SubMesh> OpaqueRanges(const engine::MeshRenderer& r, const engine::Mesh& mesh) {
  std::vector<engine::SubMesh> out;
  if (mesh.subMeshCount() == 0) {
    if (r.MaterialForDraw(0).blend != engine::BlendMode::Transparent)
      out.push_back({0, static_cast<uint32_t>(mesh.indices.size())});
    return out;
  }
  for (int s = 0; s < mesh.subMeshCount(); ++s)
    if (r.MaterialForDraw(s).blend != engine::BlendMode::Transparent)
      out.push_back(mesh.subMeshes[static_cast<size_t>(s)]);
  return out;
}

// Ray against an axis-aligned box: the entry distance, or false.
bool HitsBox(const engine::Ray& ray, const engine::Bounds& b, float& tNear) {
  float t0 = 0, t1 = std::numeric_limits<float>::max();
  const engine::Vec3 lo = b.min(), hi = b.max();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (o[i] < l[i] || o[i] > h[i]) return false;
      continue;
    }
    float a = (l[i] - o[i]) / d[i], c = (h[i] - o[i]) / d[i];
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  tNear = t0;
  return true;
}

// Möller–Trumbore, both faces: the distance along the ray, or false.
bool HitsTriangle(engine::Vec3 o, engine::Vec3 d, engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, float& t) {
  const engine::Vec3 e1 = b - a, e2 = c - a;
  const engine::Vec3 p = engine::Vec3::Cross(d, e2);
  const float det = engine::Vec3::Dot(e1, p);
  if (std::abs(det) < 1e-12f) return false;
  const float inv = 1.0f / det;
  const engine::Vec3 s = o - a;
  const float u = engine::Vec3::Dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  const engine::Vec3 q = engine::Vec3::Cross(s, e1);
  const float v = engine::Vec3::Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  t = engine::Vec3::Dot(e2, q) * inv;
  return t > 0;
}

}  // namespace

std::string KindOf(std::string_view name) {
  std::string s(name);
  if (const auto at = s.find("(Clone)"); at != std::string::npos) s.erase(at);
  while (!s.empty() && (std::isdigit(static_cast<unsigned char>(s.back())) || s.back() == ' ' || s.back() == '_' ||
                        s.back() == '-' || s.back() == '.' || s.back() == '(' || s.back() == ')'))
    s.pop_back();
  std::string kind;
  for (char ch : s)
    if (std::isalnum(static_cast<unsigned char>(ch))) kind += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return kind;
}

std::string Describe(const engine::GameObject& object) {
  const engine::Vec3 p = object.transform().position();
  char at[80];
  std::snprintf(at, sizeof at, " at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return object.Path() + at;
}

std::string KindFromObjective(std::string_view objective) {
  for (std::string_view verb : {std::string_view("FIND "), std::string_view("DIFFUSE ")}) {
    const auto at = objective.find(verb);
    if (at == std::string_view::npos) continue;
    std::string_view rest = objective.substr(at + verb.size());
    // The count, then the kind.
    size_t i = 0;
    while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i]))) ++i;
    if (i == 0) continue;
    return KindOf(rest.substr(i));
  }
  return {};
}

std::vector<engine::GameObject*> View::ObjectsOfKind(std::string_view kind) const {
  std::vector<engine::GameObject*> out;
  if (kind.empty()) return out;
  for (engine::Renderer* r : engine_.world().FindObjectsOfType<engine::Renderer>()) {
    engine::GameObject* object = &r->gameObject();
    // The topmost object of the kind: a teacup's handle belongs to its teacup.
    engine::GameObject* top = nullptr;
    for (engine::Transform* t = &object->transform(); t; t = t->parent())
      if (KindOf(t->gameObject().name()) == kind) top = &t->gameObject();
    if (!top || !top->activeInHierarchy() || !Tappable(*top)) continue;
    if (std::find(out.begin(), out.end(), top) == out.end()) out.push_back(top);
  }
  return out;
}

bool View::OverUi(engine::Vec2 point) const { return engine_.ui().Raycast(point) != nullptr; }

engine::GameObject* View::FirstDrawnAt(engine::Vec2 screenPoint, float* distance) const {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return nullptr;
  const engine::Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  engine::GameObject* best = nullptr;
  float bestT = std::numeric_limits<float>::max();
  for (engine::MeshRenderer* r : engine_.world().FindObjectsOfType<engine::MeshRenderer>()) {
    if (!r->enabled()) continue;
    if ((cam->cullingMask & (1 << r->gameObject().layer())) == 0) continue;
    const engine::Mesh* mesh = r->sharedMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const std::vector<engine::SubMesh> ranges = OpaqueRanges(*r, *mesh);
    if (ranges.empty()) continue;
    float tBox = 0;
    if (!HitsBox(ray, r->bounds(), tBox) || tBox > bestT) continue;
    // The ray in the mesh's own space: distances along it stay the same.
    const engine::Mat4 toLocal = r->transform().worldToLocalMatrix();
    const engine::Vec3 o = toLocal.MultiplyPoint(ray.origin);
    const engine::Vec3 d = toLocal.MultiplyVector(ray.direction);
    const auto& v = mesh->vertices;
    const auto& idx = mesh->indices;
    for (const engine::SubMesh& range : ranges) {
      const size_t end = std::min<size_t>(idx.size(), size_t{range.indexStart} + range.indexCount);
      for (size_t i = range.indexStart; i + 2 < end; i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size()) continue;
        float t = 0;
        if (HitsTriangle(o, d, v[idx[i]], v[idx[i + 1]], v[idx[i + 2]], t) && t < bestT) {
          bestT = t;
          best = &r->gameObject();
        }
      }
    }
  }
  if (distance) *distance = bestT;
  return best;
}

bool View::Seen(engine::GameObject& object, SeenObject& out) const {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  // The points tried: the centre of what is drawn of it, then points of its
  // meshes pulled toward that centre.
  std::vector<engine::Vec3> points;
  engine::Bounds all;
  bool haveBounds = false;
  const auto renderers = object.GetComponentsInChildren<engine::MeshRenderer>();
  for (const engine::MeshRenderer* r : renderers) {
    if (!haveBounds) all = r->bounds(), haveBounds = true;
    else all.Encapsulate(r->bounds());
  }
  const engine::Vec3 centre = haveBounds ? all.center : object.transform().position();
  points.push_back(centre);
  for (const engine::MeshRenderer* r : renderers) {
    const engine::Mesh* mesh = r->sharedMesh();
    if (!mesh || mesh->vertices.empty()) continue;
    const engine::Mat4 toWorld = r->transform().localToWorldMatrix();
    const size_t n = mesh->vertices.size();
    const size_t step = std::max<size_t>(1, n / kMeshSamples);
    for (size_t i = 0; i < n && points.size() < 1 + kMeshSamples * 2; i += step) {
      const engine::Vec3 p = toWorld.MultiplyPoint(mesh->vertices[i]);
      points.push_back(p + (centre - p) * kPullToCentre);
    }
  }

  const auto& platform = engine_.platform();
  const float w = static_cast<float>(platform.screenWidth), h = static_cast<float>(platform.screenHeight);
  const float margin = kEdgeMargin * w;
  for (const engine::Vec3& p : points) {
    const engine::Vec3 s = cam->WorldToScreenPoint(p);
    if (s.z <= 0 || s.x < margin || s.y < margin || s.x > w - margin || s.y > h - margin) continue;
    const engine::Vec2 at{s.x, s.y};
    if (OverUi(at)) continue;
    float distance = 0;
    engine::GameObject* first = FirstDrawnAt(at, &distance);
    if (!first || !first->transform().IsChildOf(object.transform())) continue;
    // The tap itself goes through the physics world: its sphere must meet
    // one of the object's colliders along that ray.
    const engine::Ray ray = cam->ScreenPointToRay({at.x, at.y, 0});
    bool reaches = false;
    for (const engine::RaycastHit& hit :
         engine::Physics::SphereCastAll(ray, kTapRadius, engine::Physics::kInfinity, engine::kDefaultRaycastLayers))
      if (hit.collider && hit.collider->gameObject().transform().IsChildOf(object.transform())) reaches = true;
    if (!reaches) continue;
    out = {&object, at, distance};
    return true;
  }
  return false;
}

}  // namespace app::bot
