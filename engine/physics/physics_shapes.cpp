// Collider shapes at their object's scale, and the cache that shares Bullet
// shapes between colliders of one kind and size (a level's scenery repeats a
// few sizes many times).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/detail/physics_impl.h"

namespace engine::physics_detail {
namespace {

constexpr float kMinSize = 1e-4f;  // Bullet wants every size above zero
// A corner rounded by a margin m sits m (sqrt(3) - 1) inside the box's own:
// this keeps it within a millimetre.
constexpr float kBoxMargin = 0.001f / 0.7320508f;

enum ShapeKind : int { kBox = 0, kSphere = 1, kCapsule = 2, kHull = 3 };

Vec3 Abs(Vec3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }

size_t HashFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

ScaledShape ScaleShape(const ColliderShape& shape, Vec3 scale) {
  ScaledShape out;
  const Vec3 s = Abs(scale);
  out.center = Vec3::Scale(shape.center, scale);
  switch (shape.kind) {
    case ColliderShape::Kind::Box: {
      Vec3 h = Vec3::Max(Abs(Vec3::Scale(shape.halfExtents, s)), {kMinSize, kMinSize, kMinSize});
      out.key = {kBox, 0, h.x, h.y, h.z};
      out.innerRadius = std::min({h.x, h.y, h.z});
      out.volume = 8 * h.x * h.y * h.z;
      break;
    }
    case ColliderShape::Kind::Sphere: {
      float r = std::max(std::abs(shape.radius) * std::max({s.x, s.y, s.z}), kMinSize);
      out.key = {kSphere, 0, r, 0, 0};
      out.innerRadius = r;
      out.volume = 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(shape.direction, 0, 2);
      const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float r = std::max(std::abs(shape.radius) * across, kMinSize);
      float h = std::max(std::abs(shape.height) * s[axis], 2 * r);
      out.key = {kCapsule, axis, r, h, 0};
      out.innerRadius = r;
      out.volume = kPi * r * r * (h - 2 * r) + 4.0f / 3.0f * kPi * r * r * r;
      break;
    }
    case ColliderShape::Kind::Hull: {
      const Vec3 k = Vec3::Max(s, {kMinSize, kMinSize, kMinSize});
      out.key = {kHull, 0, k.x, k.y, k.z, shape.points.get()};
      Bounds b;
      bool first = true;
      for (Vec3 p : *shape.points) {
        const Vec3 q = Vec3::Scale(p, k);
        if (first) b = {q, {}}, first = false;
        else b.Encapsulate(q);
      }
      // Measured about the hull's centre, as the box around it would be.
      out.innerRadius = std::max(std::min({b.extents.x, b.extents.y, b.extents.z}), kMinSize);
      out.volume = std::max(8 * b.extents.x * b.extents.y * b.extents.z * 0.6f, kMinSize);
      break;
    }
  }
  return out;
}

Bounds ShapeBounds(const ShapeKey& key, Vec3 center, Quat rotation) {
  const Vec3 axes[3] = {rotation * Vec3::right(), rotation * Vec3::up(), rotation * Vec3::forward()};
  Vec3 extents;
  switch (key.kind) {
    case kBox:
      extents = Abs(axes[0]) * key.a + Abs(axes[1]) * key.b + Abs(axes[2]) * key.c;
      break;
    case kSphere:
      extents = {key.a, key.a, key.a};
      break;
    case kHull: {
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (Vec3 p : *key.points) {
        const Vec3 q = rotation * Vec3::Scale(p, {key.a, key.b, key.c});
        lo = Vec3::Min(lo, q);
        hi = Vec3::Max(hi, q);
      }
      if (key.points->empty()) lo = hi = {};
      return {center + (lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    default: {
      const float halfSegment = std::max(key.b * 0.5f - key.a, 0.0f);
      extents = Abs(axes[key.axis]) * halfSegment + Vec3{key.a, key.a, key.a};
      break;
    }
  }
  return {center, extents};
}

size_t ShapeKeyHash::operator()(const ShapeKey& k) const {
  size_t h = static_cast<size_t>(k.kind) * 31u + static_cast<size_t>(k.axis);
  for (float f : {k.a, k.b, k.c}) h = h * 1000003u ^ HashFloat(f);
  return h * 1000003u ^ std::hash<const void*>{}(k.points);
}

btCollisionShape* ShapeCache::Acquire(const ShapeKey& key) {
  Entry& e = entries_[key];
  if (!e.shape) {
    switch (key.kind) {
      case kBox: {
        auto box = std::make_unique<btBoxShape>(btVector3(key.a, key.b, key.c));
        // Bullet keeps the margin inside the box and rounds the edges and
        // corners by it: small enough, sweeps that graze the box find it.
        box->setMargin(std::min(kBoxMargin, 0.1f * std::min({key.a, key.b, key.c})));
        e.shape = std::move(box);
        break;
      }
      case kSphere:
        e.shape = std::make_unique<btSphereShape>(key.a);
        break;
      case kHull: {
        auto hull = std::make_unique<btConvexHullShape>();
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (Vec3 p : *key.points) {
          const Vec3 q = Vec3::Scale(p, {key.a, key.b, key.c});
          hull->addPoint(btVector3(q.x, q.y, q.z), false);
          lo = Vec3::Min(lo, q);
          hi = Vec3::Max(hi, q);
        }
        hull->recalcLocalAabb();
        // Bullet grows a hull by its margin: a small prop gets a small one.
        const Vec3 size = hi - lo;
        hull->setMargin(std::clamp(0.05f * std::min({size.x, size.y, size.z}), 1e-4f, 0.005f));
        e.shape = std::move(hull);
        break;
      }
      default: {
        const float cylinder = key.b - 2 * key.a;
        if (key.axis == 0) e.shape = std::make_unique<btCapsuleShapeX>(key.a, cylinder);
        else if (key.axis == 2) e.shape = std::make_unique<btCapsuleShapeZ>(key.a, cylinder);
        else e.shape = std::make_unique<btCapsuleShape>(key.a, cylinder);
        break;
      }
    }
    keys_[e.shape.get()] = key;
  }
  ++e.refs;
  return e.shape.get();
}

void ShapeCache::Release(btCollisionShape* shape) {
  auto k = keys_.find(shape);
  if (k == keys_.end()) return;
  auto e = entries_.find(k->second);
  if (--e->second.refs > 0) return;
  keys_.erase(k);
  entries_.erase(e);
}

}  // namespace engine::physics_detail
