// Queries: rays, swept spheres and overlaps against what is in the
// simulation now. Layers are checked per collider (a compound body's children
// may sit on different layers), triggers as the query asks.
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/physics_impl.h"

namespace engine {
namespace physics_detail {
namespace {

// Filtering runs in two stages that must both pass: the proxy overload discards whole objects
// before any shape is tested, and the collider overload then judges the exact collider that was
// hit. With children on layers 3 and 5 and a mask of 1 << 5, the body passes the first stage, but
// a hit on the layer 3 child fails the second.
struct QueryFilter {
  uint32_t mask = 0;
  bool triggers = true;

  // Broadphase candidates: a body passes if any of its solid colliders might.
  bool Accepts(const btBroadphaseProxy* proxy) const {
    // Relies on each object's user pointer matching its user index, as RebuildCollider and
    // RebuildBody set them.
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    switch (o->getUserIndex()) {
      case kTagCollider:
        // RebuildCollider sets this flag on triggers, so it stands for "is a trigger" without a
        // look at the record.
        if (!triggers && (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        // The group holds the single bit 1 << layer from when the object was added, so it compares
        // directly with the mask.
        return (static_cast<uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
      case kTagBody:
        // A body's own group knows just its object's layer; queryLayers gathers the layers of all
        // its solids, and is 0 for a body without any, which therefore fails here.
        return (static_cast<const BodyRec*>(o->getUserPointer())->queryLayers & mask) != 0;
      default:
        return false;
    }
  }
  // Takes null, so callbacks can pass on a failed lookup unchecked. The & 31 keeps the shift
  // within the 32 bits of the mask.
  bool Accepts(const ColliderRec* c) const { return c && ((mask >> (c->layer & 31)) & 1u) && (triggers || !c->trigger); }
};

// For a compound, Bullet puts the child's index into m_triangleIndex; a plain shape brings no info
// and gives -1.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Keeps one hit by shrinking m_closestHitFraction as it goes, so Bullet can skip whatever lies
// farther along the ray.
struct NearestRay : btCollisionWorld::RayResultCallback {
  NearestRay(const Impl& i, QueryFilter f) : impl(i), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = impl.ColliderAt(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    // The unchanged fraction leaves the ray at its current length: a rejected collider must not
    // hide an accepted one behind it.
    if (!filter.Accepts(c)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    // A normal given in the object's own space needs the object's rotation, without its
    // translation, to become a world direction.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  const Impl& impl;
  QueryFilter filter;
  ColliderRec* hit = nullptr;
  btVector3 normal{0, 0, 0};
};

// One raw hit; fraction runs from 0 at the start of the cast to 1 at its end, and ToHit turns it
// into a distance.
struct Found {
  ColliderRec* collider;
  float fraction;
  btVector3 point;
  btVector3 normal;
};

// Unlike NearestRay it never lowers the fraction, so the ray goes on through each hit. Hits arrive
// in no useful order and may name a collider twice; Sorted deals with both.
struct EveryRay : btCollisionWorld::RayResultCallback {
  EveryRay(const Impl& i, QueryFilter f, btVector3 from, btVector3 to) : impl(i), filter(f), from(from), to(to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = impl.ColliderAt(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    if (!filter.Accepts(c)) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // The point is found along the segment: from x = 0 to x = 10, a fraction of 0.25 gives x =
    // 2.5.
    found.push_back({c, r.m_hitFraction, from.lerp(to, r.m_hitFraction), n});
    return m_closestHitFraction;  // on to the end of the ray
  }
  const Impl& impl;
  QueryFilter filter;
  btVector3 from, to;
  std::vector<Found> found;
};

struct EverySweep : btCollisionWorld::ConvexResultCallback {
  EverySweep(const Impl& i, QueryFilter f) : impl(i), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderRec* c = impl.ColliderAt(r.m_hitCollisionObject, ChildOf(r.m_localShapeInfo));
    if (!filter.Accepts(c)) return m_closestHitFraction;
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Despite its name, Bullet fills m_hitPointLocal with a world position in convex sweeps, so it
    // is stored without a transform.
    found.push_back({c, r.m_hitFraction, r.m_hitPointLocal, n});
    return m_closestHitFraction;  // on to the end of the sweep
  }
  const Impl& impl;
  QueryFilter filter;
  std::vector<Found> found;
};

// Collects the colliders touching the probe, one entry per contact point, so repeats are normal
// until OverlapSphere removes them.
struct Overlaps : btCollisionWorld::ContactResultCallback {
  Overlaps(const Impl& i, QueryFilter f, const btCollisionObject* p) : impl(i), filter(f), probe(p) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // A positive distance is a gap between the shapes; zero, a bare touch, still counts as an
    // overlap.
    if (cp.getDistance() > 0) return 0;
    // Bullet may pass the pair in either order, so the other object is found by comparing with the
    // probe, and its child index must come from the same side.
    const bool probeFirst = w0->getCollisionObject() == probe;
    ColliderRec* c = probeFirst ? impl.ColliderAt(w1->getCollisionObject(), index1)
                                : impl.ColliderAt(w0->getCollisionObject(), index0);
    if (filter.Accepts(c)) found.push_back(c);
    return 0;
  }
  const Impl& impl;
  QueryFilter filter;
  const btCollisionObject* probe;
  std::vector<ColliderRec*> found;
};

// The length must be the one the cast was made with, since fraction * length gives the distance:
// 0.25 of 40 is 10. In a sphere cast that is how far the centre travelled, not the distance to the
// contact point.
RaycastHit ToHit(const Found& f, float length) {
  RaycastHit h;
  h.point = FromBt(f.point);
  // A near-zero normal is passed on as it is, because normalizing it would divide by zero.
  h.normal = FromBt(f.normal.fuzzyZero() ? f.normal : f.normal.normalized());
  h.distance = f.fraction * length;
  h.collider = f.collider->component;
  h.rigidbody = f.collider->body ? f.collider->body->component : nullptr;
  return h;
}

// Nearest first, one hit per collider (a compound child can report twice).
std::vector<RaycastHit> Sorted(std::vector<Found>& found, float length) {
  // Equal fractions fall back to the serial, so the order of ties doesn't depend on how Bullet
  // walked its trees.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.fraction != b.fraction ? a.fraction < b.fraction : a.collider->serial < b.collider->serial;
  });
  std::vector<RaycastHit> out;
  out.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    const ColliderRec* c = found[i].collider;
    bool seen = false;
    // The search for an earlier entry is quadratic, so it runs just for bodies with several
    // solids. As the list is sorted, the entry kept is the nearest.
    if (c->body && c->body->solids.size() > 1)
      for (size_t k = 0; k < i && !seen; ++k) seen = found[k].collider == c;
    if (!seen) out.push_back(ToHit(found[i], length));
  }
  return out;
}

}  // namespace

// Returns the length worth casting, or -1 when nothing can be hit. It reads the broadphase boxes,
// so Flush and RefreshAabbs must come first.
float Impl::Reach(const Ray& ray, float maxDistance, float radius) {
  // Written as !(x > 0) so that NaN fails too. An infinite maxDistance passes and is cut to a
  // finite length below. The direction is expected to be a unit vector; a zero one is refused.
  if (!(maxDistance > 0) || ray.direction.sqrMagnitude() < 0.5f) return -1;
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(ray.origin[i]) || !std::isfinite(ray.direction[i])) return -1;
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  // The radius is added because a swept sphere can touch the box while its centre is still
  // outside.
  const btVector3 pad(radius + 0.5f, radius + 0.5f, radius + 0.5f);
  lo -= pad;
  hi += pad;
  // Where the ray leaves the box around everything: nothing lies beyond.
  float enter = 0, leave = maxDistance;
  // Each axis narrows the stretch of ray inside the box. With padded x bounds of -10.5 to 10.5, a
  // ray from x = -20 along +x enters at 9.5 and leaves at 30.5, so a maxDistance of 100 becomes
  // 30.5.
  for (int i = 0; i < 3; ++i) {
    const float o = ray.origin[i], d = ray.direction[i];
    // Parallel to this pair of faces: the ray is outside them for its whole length or not limited
    // by them, and dividing by d would be useless.
    if (std::abs(d) < 1e-12f) {
      if (o < lo[i] || o > hi[i]) return -1;
      continue;
    }
    float t0 = (lo[i] - o) / d, t1 = (hi[i] - o) / d;
    // A negative direction meets the upper face first.
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    // Also catches a box wholly behind the origin, where leave is negative while enter starts at
    // 0.
    if (leave < enter) return -1;
  }
  return leave;
}

}  // namespace physics_detail

using namespace physics_detail;

// Writes hit only when it returns true. The layer mask is reinterpreted as unsigned, so -1 selects
// all 32 layers.
bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit,
                           QueryTriggerInteraction triggers) {
  Impl& m = *impl_;
  // Flush must come first, as it creates and moves the objects whose boxes RefreshAabbs and Reach
  // then use.
  m.Flush();
  m.RefreshAabbs();
  const float length = m.Reach(ray, maxDistance, 0);
  if (length <= 0) return false;
  const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
  NearestRay cb(m, {static_cast<uint32_t>(layerMask), m.HitTriggers(triggers)});
  m.world->rayTest(from, to, cb);
  if (!cb.hit) return false;
  hit = ToHit({cb.hit, cb.m_closestHitFraction, from.lerp(to, cb.m_closestHitFraction), cb.normal}, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
  Impl& m = *impl_;
  m.Flush();
  m.RefreshAabbs();
  const float length = m.Reach(ray, maxDistance, 0);
  if (length <= 0) return {};
  const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
  EveryRay cb(m, {static_cast<uint32_t>(layerMask), m.HitTriggers(triggers)}, from, to);
  m.world->rayTest(from, to, cb);
  return Sorted(cb.found, length);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                                    QueryTriggerInteraction triggers) {
  Impl& m = *impl_;
  m.Flush();
  m.RefreshAabbs();
  // A zero or negative radius becomes a tiny sphere, and Reach gets the same clamped value as the
  // shape.
  radius = std::max(radius, 1e-4f);
  const float length = m.Reach(ray, maxDistance, radius);
  if (length <= 0) return {};
  btSphereShape sphere(radius);
  // Both ends have the same rotation, so the sweep is a pure slide.
  const btTransform from(btQuaternion::getIdentity(), ToBt(ray.origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(ray.GetPoint(length)));
  EverySweep cb(m, {static_cast<uint32_t>(layerMask), m.HitTriggers(triggers)});
  m.world->convexSweepTest(&sphere, from, to, cb);
  return Sorted(cb.found, length);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
  Impl& m = *impl_;
  m.Flush();
  m.RefreshAabbs();
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe lives on the stack and isn't added to the world; contactTest just needs its shape
  // and pose, and the sphere must outlive it.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  Overlaps cb(m, {static_cast<uint32_t>(layerMask), m.HitTriggers(triggers)}, &probe);
  m.world->contactTest(&probe, cb);
  // Sorting by serial puts repeats side by side, which std::unique needs, and makes the result's
  // order repeatable.
  std::sort(cb.found.begin(), cb.found.end(), [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
  cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
  std::vector<Collider*> out;
  out.reserve(cb.found.size());
  for (ColliderRec* c : cb.found) out.push_back(c->component);
  return out;
}

}  // namespace engine
