/*
 * Fills a Bullet dynamics world with boxes and convex hulls, steps it and sweeps spheres through
 * it. Impl owns everything: the add methods take a shape from its caches, hand the world a raw
 * pointer to the new object and keep the owning pointer in a vector. Bodies also point at their
 * shape and motion state, so those must outlive them. Sweeps go through CollectAll into one hit
 * list held by Impl, which is cleared at the start of each call.
 */
#include "engine/physics/reference_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace engine {
namespace {

btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }

struct Hit {
  const btCollisionObject* object;
  btScalar fraction;
  btVector3 point;
  btVector3 normal;
};

// Returning m_closestHitFraction unchanged keeps the sweep at full length. Returning the hit's own
// fraction would shorten it and drop objects farther along.
struct CollectAll : btCollisionWorld::ConvexResultCallback {
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    hits->push_back({r.m_hitCollisionObject, r.m_hitFraction, r.m_hitPointLocal,
                     normalInWorldSpace ? r.m_hitNormalLocal
                                        : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal});
    return m_closestHitFraction;
  }
  std::vector<Hit>* hits = nullptr;
};

}  // namespace

// Declaration order matters: the world takes pointers to the members above it, and members are
// destroyed in reverse, so it goes before they do.
struct ReferenceWorld::Impl {
  Options options;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::map<std::tuple<float, float, float>, std::unique_ptr<btBoxShape>> shapes;
  // Keyed by the list's address, not its contents: a caller's list must stay alive and unchanged
  // while it is used for hulls.
  std::map<const std::vector<Vec3>*, std::unique_ptr<btConvexHullShape>> hulls;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<Hit> hits;

  btBoxShape* Box(Vec3 h) {
    auto& shape = shapes[{h.x, h.y, h.z}];
    if (!shape) shape = std::make_unique<btBoxShape>(Bt(h));
    return shape.get();
  }
  btConvexHullShape* Hull(const std::vector<Vec3>& points) {
    auto& shape = hulls[&points];
    if (!shape) {
      shape = std::make_unique<btConvexHullShape>();
      // Starts inside out, so the first point sets both corners.
      Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
      for (Vec3 p : points) {
        shape->addPoint(Bt(p), false);
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
      }
      shape->recalcLocalAabb();
      const Vec3 size = hi - lo;
      // The margin is 5% of the thinnest side, held between 0.0001 and 0.005: a side of 0.04 gives
      // 0.002, a side of 1 is capped at 0.005.
      shape->setMargin(std::clamp(0.05f * std::min({size.x, size.y, size.z}), 1e-4f, 0.005f));
    }
    return shape.get();
  }
  void AddBody(btCollisionShape* shape, Vec3 position, float mass, bool sleeps) {
    btVector3 inertia;
    shape->calculateLocalInertia(mass, inertia);
    auto motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), Bt(position)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion.get(), shape, inertia);
    // Bullet scales velocity by (1 - damping)^t, so this value makes the spin decay as exp(-0.05
    // t).
    info.m_angularDamping = 1 - std::exp(-0.05f);
    auto body = std::make_unique<btRigidBody>(info);
    // Bullet lets a body sleep when its speed is below the threshold, which can't happen at zero.
    if (!sleeps) body->setSleepingThresholds(0, 0);
    world.addRigidBody(body.get());
    motions.push_back(std::move(motion));
    bodies.push_back(std::move(body));
  }
  ~Impl() {
    // Objects leave the world first, since the vectors free them before the world's own destructor
    // runs.
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& s : statics) world.removeCollisionObject(s.get());
  }
};

ReferenceWorld::ReferenceWorld(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  impl_->world.setGravity(btVector3(0, -9.81f, 0));
  if (options.quietStatics) impl_->world.setForceUpdateAllAabbs(false);
}

ReferenceWorld::~ReferenceWorld() = default;

void ReferenceWorld::AddStaticBox(Vec3 position, Vec3 halfExtents) {
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(impl_->Box(halfExtents));
  object->setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(position)));
  // A new collision object starts out active, so without this its box would still be refreshed
  // each step.
  if (impl_->options.quietStatics) object->forceActivationState(ISLAND_SLEEPING);
  impl_->world.addCollisionObject(object.get());
  impl_->statics.push_back(std::move(object));
}

void ReferenceWorld::AddDynamicBox(Vec3 position, Vec3 halfExtents, float mass, bool sleeps) {
  impl_->AddBody(impl_->Box(halfExtents), position, mass, sleeps);
}

void ReferenceWorld::AddDynamicHull(Vec3 position, const std::vector<Vec3>& points, float mass, bool sleeps) {
  impl_->AddBody(impl_->Hull(points), position, mass, sleeps);
}

// With one substep as long as the step itself, each call runs a single simulation step and leaves
// no time over to interpolate.
void ReferenceWorld::Step(float step) { impl_->world.stepSimulation(step, 1, step); }

void ReferenceWorld::RebuildBroadphase() { impl_->broadphase.optimize(); }

size_t ReferenceWorld::SphereCastAll(Vec3 from, Vec3 to, float radius) {
  btSphereShape sphere(radius);
  CollectAll cb;
  impl_->hits.clear();
  cb.hits = &impl_->hits;
  impl_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), Bt(from)),
                               btTransform(btQuaternion::getIdentity(), Bt(to)), cb);
  // Bullet reports hits in the order its trees are walked, so they are sorted by fraction, from 0
  // at the start to 1 at the end.
  std::sort(impl_->hits.begin(), impl_->hits.end(), [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
  return impl_->hits.size();
}

// Bodies that are about to sleep still count as awake.
int ReferenceWorld::awakeBodies() const {
  int n = 0;
  for (const auto& b : impl_->bodies) n += b->isActive() ? 1 : 0;
  return n;
}

}  // namespace engine
