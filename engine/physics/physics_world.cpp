// The physics world: registration of colliders, bodies and joints, the
// rebuilds that bring their changes into Bullet, and the fixed step.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/detail/physics_impl.h"

namespace engine {
namespace physics_detail {
namespace {

// Removes in constant time by moving the last record into the gap, so the store's order isn't
// kept: removing index 1 of 5 moves record 4 to index 1. It destroys rec, so callers must finish
// with the record first.
template <class T>
void SwapRemove(std::vector<std::unique_ptr<T>>& store, T* rec) {
  const size_t i = rec->storeIndex;
  if (i + 1 != store.size()) {
    std::swap(store[i], store.back());
    store[i]->storeIndex = i;
  }
  store.pop_back();
}

// A record must leave its dirty list before it is destroyed, or the next Flush would follow a
// dangling pointer. The last entry fills the gap and has its dirtyIndex corrected.
template <class T>
void Unlist(std::vector<T*>& list, T* rec) {
  if (!rec->dirty) return;
  const size_t i = rec->dirtyIndex;
  if (i + 1 != list.size()) {
    list[i] = list.back();
    list[i]->dirtyIndex = i;
  }
  list.pop_back();
  rec->dirty = false;
}

// The dirty flag keeps a record in its list at most once, however often it is marked between two
// flushes.
template <class T>
void List(std::vector<T*>& list, T* rec) {
  if (rec->dirty) return;
  rec->dirty = true;
  rec->dirtyIndex = list.size();
  list.push_back(rec);
}

bool Moved(Vec3 p, Quat q, Vec3 lastP, Quat lastQ) {
  return p != lastP || q != lastQ;
}

}  // namespace

// Installed as the overlap callback, this replaces Bullet's default group and mask test, which is
// why it starts by repeating it. Each side must accept the other's group.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  struct Side {
    const BodyRec* owner = nullptr;
    bool dynamic = false;
    bool trigger = false;
  };
  // Reduces a proxy to what the rules below need. A static collider has no owner, while a trigger
  // on a body reports that body as its owner.
  auto sideOf = [](const btBroadphaseProxy* p) {
    Side s;
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    if (o->getUserIndex() == kTagBody) {
      s.owner = static_cast<const BodyRec*>(o->getUserPointer());
      s.dynamic = !s.owner->kinematic;
    } else if (o->getUserIndex() == kTagCollider) {
      const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
      s.owner = c->body;
      s.trigger = c->trigger;
    } else {
      s.dynamic = !o->isStaticOrKinematicObject();
    }
    return s;
  };
  const Side a = sideOf(p0), b = sideOf(p1);
  if (a.owner && a.owner == b.owner) return false;  // a body and its own trigger
  // A dynamic side is enough for a pair. Otherwise the trigger and the owner may be on different
  // sides, so a static trigger still pairs with a kinematic body, while two solid kinematic bodies
  // do not.
  if (a.dynamic || b.dynamic) return true;
  // Neither moves by itself: only a trigger carried by a body reports anything.
  return (a.trigger || b.trigger) && (a.owner || b.owner);
}

Impl::Impl(PhysicsWorld& o, World& w, const TimeState& t) : owner(o), scene(w), time(t) {
  world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
  world->setGravity(gravity);
  // Only awake objects get their boxes refreshed: statics sleep, so the
  // broadphase keeps them in its fixed tree.
  world->setForceUpdateAllAabbs(false);
  // Motion states get the pose of the step just taken, not the one before.
  world->setLatencyMotionStateInterpolation(false);
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  // The fixed tree is rebuilt whole after bulk additions (RebuildStaticTree),
  // so it needs none of the broadphase's own passes over it each step.
  broadphase.m_fupdates = 0;
  // Every bit set means each layer starts out colliding with all the others.
  std::fill(std::begin(matrix), std::end(matrix), ~0u);
}

// Constraints go first because they refer to Bullet bodies, and objects leave the world before
// their records are freed. Clearing rec_ makes a later Remove call for the component return at
// once.
Impl::~Impl() {
  for (auto& j : joints) {
    DestroyConstraint(j.get());
    j->component->rec_ = nullptr;
  }
  for (auto& b : bodies) {
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->component->rec_ = nullptr;
  }
  for (auto& c : colliders) {
    RemoveOwnObject(c.get());
    c->component->rec_ = nullptr;
  }
  joints.clear();
  bodies.clear();
  colliders.clear();
}

// Marking just queues a record; the Bullet side stays as it was until Flush.
void Impl::MarkDirty(ColliderRec* c) { List(dirtyColliders, c); }
void Impl::MarkDirty(BodyRec* b) { List(dirtyBodies, b); }
void Impl::MarkDirty(JointRec* j) { List(dirtyJoints, j); }

// Walks up from the object itself and returns the nearest registered body, so a collider belongs
// to the closest Rigidbody at or above it. Null means it is static scenery.
BodyRec* Impl::FindBodyFor(GameObject& object, const Rigidbody* skip) const {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    for (const auto& comp : t->gameObject().components()) {
      auto* rb = dynamic_cast<Rigidbody*>(comp.get());
      if (rb && rb != skip && rb->rec_) return rb->rec_;
    }
  }
  return nullptr;
}

// Keeps both ends of the link in step: c->body and the body's collider list change together. The
// old and new bodies are both marked, since their shape, mass split and inertia depend on which
// colliders they hold.
void Impl::Attach(ColliderRec* c, BodyRec* body) {
  if (c->body == body) return;
  if (c->body) {
    std::erase(c->body->colliders, c);
    MarkDirty(c->body);
  }
  c->body = body;
  if (body) {
    body->colliders.push_back(c);
    MarkDirty(body);
  }
  MarkDirty(c);
}

void Impl::AddCollider(Collider& comp) {
  if (comp.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  ColliderRec* c = rec.get();
  c->component = &comp;
  c->serial = ++nextSerial;
  c->storeIndex = colliders.size();
  colliders.push_back(std::move(rec));
  comp.rec_ = c;
  Attach(c, FindBodyFor(comp.gameObject(), nullptr));
  // Attach returns early when the body found is null, the value the record starts with, so a
  // static collider would go unbuilt without this mark.
  MarkDirty(c);
}

void Impl::RemoveCollider(Collider& comp, bool /*quiet*/) {
  ColliderRec* c = comp.rec_;
  if (!c) return;
  if (c->body) {
    std::erase(c->body->colliders, c);
    // The body's solids still name this collider until the rebuild that this mark brings.
    MarkDirty(c->body);
  }
  RemoveOwnObject(c);
  // Not released at once: a body's compound may still point to the shape until Flush has rebuilt
  // that body.
  if (c->shape) retired.push_back(c->shape);
  deadSerials.push_back(c->serial);
  Unlist(dirtyColliders, c);
  comp.rec_ = nullptr;
  SwapRemove(colliders, c);
}

void Impl::AddBody(Rigidbody& rb) {
  if (rb.rec_) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec* b = rec.get();
  b->component = &rb;
  b->serial = ++nextSerial;
  // Bullet calls the motion state with nothing but a pose, so it needs its own way back to the
  // record and the world.
  b->motion.rec = b;
  b->motion.impl = this;
  b->storeIndex = bodies.size();
  bodies.push_back(std::move(rec));
  rb.rec_ = b;
  // Claims the colliders of its subtree, down to objects with a body of their own.
  auto claim = [&](auto& self, GameObject& o, bool root) -> void {
    // The root is exempt because it carries the new body itself, which would otherwise stop the
    // walk right there.
    if (!root)
      for (const auto& comp : o.components())
        if (auto* other = dynamic_cast<Rigidbody*>(comp.get()); other && other->rec_) return;
    // Attach also takes over colliders that had belonged to a body higher up.
    for (const auto& comp : o.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->rec_) Attach(c->rec_, b);
    for (Transform* child : o.transform().children()) self(self, child->gameObject(), false);
  };
  claim(claim, rb.gameObject(), true);
  MarkDirty(b);
  // A joint without a constraint may have been waiting for this body, so it gets another try at
  // the next flush.
  for (auto& j : joints)
    if (!j->constraint) MarkDirty(j.get());
}

void Impl::RemoveBody(Rigidbody& rb, bool quiet) {
  BodyRec* b = rb.rec_;
  if (!b) return;
  // Works on a copy, so the loop doesn't depend on b->joints keeping still while constraints are
  // destroyed.
  std::vector<JointRec*> held = b->joints;
  for (JointRec* j : held) {
    DestroyConstraint(j);
    if (!quiet) MarkDirty(j);
  }
  // The Bullet body must leave the world before SwapRemove frees the record that owns it.
  if (b->inWorld) world->removeRigidBody(b->body.get());
  b->inWorld = false;
  rb.rec_ = nullptr;
  // Its colliders go to the next body up, or become static where they are.
  std::vector<ColliderRec*> attached = b->colliders;
  for (ColliderRec* c : attached) {
    // The link is cut by hand instead of through Attach, which would edit the list of a body about
    // to disappear and mark it dirty again.
    c->body = nullptr;
    BodyRec* next = quiet ? nullptr : FindBodyFor(c->component->gameObject(), &rb);
    if (next) {
      c->body = next;
      next->colliders.push_back(c);
      MarkDirty(next);
    }
    // Also needed without a new body: a solid collider had no collision object of its own while
    // attached, and the rebuild gives it a static one.
    MarkDirty(c);
  }
  b->colliders.clear();
  Unlist(dirtyBodies, b);
  SwapRemove(bodies, b);
}

// Only makes the record; the constraint is left to Flush, which handles joints after the bodies
// they connect.
void Impl::AddJoint(ConfigurableJoint& comp) {
  if (comp.rec_) return;
  auto rec = std::make_unique<JointRec>();
  JointRec* j = rec.get();
  j->component = &comp;
  j->storeIndex = joints.size();
  joints.push_back(std::move(rec));
  comp.rec_ = j;
  MarkDirty(j);
}

void Impl::RemoveJoint(ConfigurableJoint& comp) {
  JointRec* j = comp.rec_;
  if (!j) return;
  DestroyConstraint(j);
  Unlist(dirtyJoints, j);
  comp.rec_ = nullptr;
  SwapRemove(joints, j);
}

// Objects enter the broadphase by two routes and must leave by the same one: hidden marks those
// AddStatic put there without telling the world.
void Impl::RemoveOwnObject(ColliderRec* c) {
  if (c->inWorld) {
    if (c->hidden) RemoveStatic(c);
    else world->removeCollisionObject(c->object.get());
  }
  c->inWorld = false;
  c->object.reset();
}

// Creates the proxy directly instead of calling addCollisionObject, so the object never joins the
// world's object list and costs nothing in Bullet's loops over it, yet pairs and queries still
// find it.
void Impl::AddStatic(ColliderRec* c) {
  btCollisionObject* o = c->object.get();
  btVector3 lo, hi;
  o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
  // Padded as Bullet pads the boxes it refreshes: sweeps and contacts that
  // graze the surface are found.
  const btVector3 pad(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  lo -= pad;
  hi += pad;
  o->setBroadphaseHandle(broadphase.createProxy(lo, hi, o->getCollisionShape()->getShapeType(), o,
                                                static_cast<int>(1u << (c->layer & 31)),
                                                static_cast<int>(MaskOf(c->layer)), &dispatcher));
  c->hidden = true;
  c->inWorld = true;
  // New proxies join the fixed tree within two steps; rebuild it after that.
  ++staticsSinceRebuild;
  // At stepCount 10 this sets 13. Each further static pushes the rebuild back, so a run of
  // additions ends in one rebuild; 0 means none is due.
  rebuildAtStep = stepCount + 3;
}

void Impl::RebuildStaticTree() {
  if (rebuildAtStep == 0 || stepCount < rebuildAtStep) return;
  OptimizeFixedTree();
}

// Does at once what RebuildStaticTree would do some steps later, so a freshly loaded scene has its
// tree ready.
void Impl::SettleStatics() {
  if (rebuildAtStep == 0) return;  // no new scenery
  // A new proxy joins the fixed tree once the broadphase's passes have left
  // it unmoved through every stage of the moving set: run those passes now.
  for (int i = 0; i < btDbvtBroadphase::STAGECOUNT; ++i) broadphase.calculateOverlappingPairs(&dispatcher);
  OptimizeFixedTree();
}

void Impl::OptimizeFixedTree() {
  // Set 1 is the broadphase's tree of proxies at rest; set 0 holds the moving ones.
  const int fixed = broadphase.m_sets[1].m_leaves;
  rebuildAtStep = 0;
  // Rebuilds just when the new statics are many and at least an eighth of the tree: 100 new among
  // 600 qualify (800 >= 600), 100 among 1000 do not.
  if (staticsSinceRebuild >= 64 && staticsSinceRebuild * 8 >= fixed) broadphase.m_sets[1].optimizeTopDown();
  staticsSinceRebuild = 0;
  broadphase.m_fixedleft = 0;  // and no slow incremental passes over it after that
}

// The counterpart of AddStatic. The pairs go before the proxy they refer to, and the handle is
// cleared so that the object doesn't point at a freed proxy.
void Impl::RemoveStatic(ColliderRec* c) {
  btBroadphaseProxy* proxy = c->object->getBroadphaseHandle();
  broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
  broadphase.destroyProxy(proxy, &dispatcher);
  c->object->setBroadphaseHandle(nullptr);
  c->hidden = false;
  c->inWorld = false;
}

void Impl::AddToWorld(btCollisionObject* object, int layer) {
  world->addCollisionObject(object, static_cast<int>(1u << (layer & 31)), static_cast<int>(MaskOf(layer)));
}

// Loops because rebuilding marks more work: a collider marks its body, a body marks its joints.
void Impl::Flush() {
  while (HasPending()) {
    // Colliders first (their shapes and poses feed the bodies), then bodies,
    // then the joints between them.
    std::vector<ColliderRec*> cs;
    // The list is swapped out and its flags cleared before any rebuild, so a record marked during
    // the loop lands in the fresh list instead of being refused by List or changing the vector
    // being walked.
    cs.swap(dirtyColliders);
    for (ColliderRec* c : cs) c->dirty = false;
    for (ColliderRec* c : cs) RebuildCollider(c);
    std::vector<BodyRec*> bs;
    bs.swap(dirtyBodies);
    for (BodyRec* b : bs) b->dirty = false;
    for (BodyRec* b : bs) RebuildBody(b);
    std::vector<JointRec*> js;
    js.swap(dirtyJoints);
    for (JointRec* j : js) j->dirty = false;
    for (JointRec* j : js) RebuildJoint(j);
  }
  // By now the bodies have been rebuilt on their new shapes, so the old ones can lose their
  // references.
  for (btCollisionShape* shape : retired) shapes.Release(shape);
  retired.clear();
}

void Impl::RebuildCollider(ColliderRec* c) {
  Collider& comp = *c->component;
  GameObject& o = comp.gameObject();
  const Transform& t = o.transform();
  const ScaledShape s = ScaleShape(comp.shape(), t.lossyScale());
  // The new shape is acquired before the old one is retired. When the key hasn't changed, the
  // count goes from 1 to 2 and back to 1 at the end of Flush, so the shape survives.
  btCollisionShape* shape = shapes.Acquire(s.key);
  if (c->shape) retired.push_back(c->shape);
  c->shape = shape;
  c->innerRadius = s.innerRadius;
  c->volume = s.volume;
  // The built flag keeps the first build, with no earlier trigger state to compare, from counting
  // as a change.
  if (c->built && c->trigger != comp.isTrigger()) {
    // A collider that turns into a trigger (or back) starts its pairs anew.
    deadSerials.push_back(c->serial);
    c->serial = ++nextSerial;
  }
  c->built = true;
  c->trigger = comp.isTrigger();
  c->layer = o.layer();
  const Quat rot = t.rotation();
  // The centre is already scaled, so it needs just the object's rotation and position to reach
  // world space.
  btTransform pose = MakePose(t.position() + rot * s.center, rot);
  if (c->body) {
    const Transform& bt = c->body->component->transform();
    const btTransform bodyObject = MakePose(bt.position(), bt.rotation());
    // On the body's own object the pose in its frame is exact: no round trip.
    c->local = &bt == &t ? btTransform(btQuaternion::getIdentity(), ToBt(s.center)) : bodyObject.inverse() * pose;
    MarkDirty(c->body);
    // A solid on a body has no object of its own: RebuildBody puts its shape into the body's. One
    // left from an earlier time as static or trigger is dropped here.
    if (!c->trigger) {
      RemoveOwnObject(c);
      return;
    }
  }
  // Taken out before the changes below, because group, mask and box are fixed when a proxy is
  // created; adding it again gives it fresh ones.
  if (c->inWorld) {
    if (c->hidden) RemoveStatic(c);
    else world->removeCollisionObject(c->object.get());
  }
  c->inWorld = false;
  if (!c->object) c->object = std::make_unique<btCollisionObject>();
  btCollisionObject* obj = c->object.get();
  obj->setCollisionShape(shape);
  obj->setWorldTransform(pose);
  obj->setInterpolationWorldTransform(pose);
  obj->setUserPointer(c);
  obj->setUserIndex(kTagCollider);
  int flags = c->body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  obj->setCollisionFlags(flags);
  // A static one sleeps for good; a trigger on a body follows it every step.
  obj->forceActivationState(c->body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (c->body) {
    AddToWorld(obj, c->layer);
    c->inWorld = true;
  } else {
    AddStatic(c);
  }
}

// Turns the attached colliders into one Bullet shape, then places the body so that its origin is
// the centre of mass, as Bullet requires. The offset leads from the object's frame to that one,
// and the other methods convert between the two with offset and offsetInv.
void Impl::RebuildBody(BodyRec* b) {
  Rigidbody& rb = *b->component;
  GameObject& o = rb.gameObject();
  const Transform& t = o.transform();
  const Vec3 pos = t.position();
  const Quat rot = t.rotation();
  const btTransform objectPose = MakePose(pos, rot);
  b->layer = o.layer();
  b->kinematic = rb.isKinematic();
  b->solids.clear();
  b->queryLayers = 0;
  for (ColliderRec* c : b->colliders)
    if (!c->trigger && c->shape) {
      b->solids.push_back(c);
      b->queryLayers |= 1u << (c->layer & 31);
    }

  // Mass 0 is Bullet's sign for a body that forces don't move; a dynamic body is held above zero
  // so it can't turn into one by accident.
  const btScalar mass = b->kinematic ? btScalar(0) : std::max(rb.mass(), 1e-4f);
  btVector3 inertia(0, 0, 0);
  btTransform offset = btTransform::getIdentity();
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  if (b->solids.size() == 1) {
    // One shape as it is: the body's frame is the collider's.
    ColliderRec* only = b->solids.front();
    shape = only->shape;
    offset = only->local;
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
  } else {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->solids.size()));
    if (b->solids.empty()) {
      // A solid ball's inertia is 0.4 m r²; with r = 0.5 that is 0.1 m.
      inertia = btVector3(0.1f, 0.1f, 0.1f) * mass;  // a ball of half a metre
    } else {
      // Several shapes about their common centre of mass, each weighing by volume.
      btCompoundShape about(false, static_cast<int>(b->solids.size()));
      std::vector<btScalar> masses;
      float volume = 0;
      for (ColliderRec* c : b->solids) volume += c->volume;
      for (ColliderRec* c : b->solids) {
        about.addChildShape(c->local, c->shape);
        // With volumes 1 and 3 and a mass of 8 the shares are 2 and 6. The Rigidbody's mass is
        // used rather than the local one, which is 0 for a kinematic body, because the principal
        // axis calculation divides by the total.
        masses.push_back(std::max(rb.mass(), 1e-4f) * (volume > 0 ? c->volume / volume : 1.0f / b->solids.size()));
      }
      btVector3 principalInertia;
      // Writes the centre of mass and principal axes into offset. The temporary compound serves
      // just this calculation.
      about.calculatePrincipalAxisTransform(masses.data(), offset, principalInertia);
      const btTransform toPrincipal = offset.inverse();
      // The children are placed again relative to that frame, which puts the centre of mass at the
      // compound's origin and makes the inertia diagonal.
      for (ColliderRec* c : b->solids) compound->addChildShape(toPrincipal * c->local, c->shape);
      if (mass > 0) inertia = principalInertia;
    }
    shape = compound.get();
  }
  b->offset = offset;
  b->offsetInv = offset.inverse();
  // Lets BeforeStep and the motion state skip a multiplication that could only add rounding.
  b->offsetIsIdentity = offset.getOrigin().isZero() && offset.getBasis() == btMatrix3x3::getIdentity();
  const btTransform bodyPose = objectPose * offset;
  // Set before the body is constructed, since the btRigidBody constructor reads its starting pose
  // from the motion state.
  b->motion.pose_ = bodyPose;
  if (!b->body) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, &b->motion, shape, inertia);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b);
    b->body->setUserIndex(kTagBody);
  } else {
    // Shape, mass and later the layer bits change while the body is out of the world; adding it
    // again makes new pairs from them.
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    b->body->setCollisionShape(shape);
    b->body->setMassProps(mass, inertia);
    b->body->setWorldTransform(bodyPose);
    b->body->setInterpolationWorldTransform(bodyPose);
    b->body->updateInertiaTensor();
  }
  b->compound = std::move(compound);  // the old one goes only now that the body has let go of it
  btRigidBody* body = b->body.get();
  // setMassProps marks a body of mass 0 as static, so both flags are cleared before the right one
  // is set again.
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body->setCollisionFlags(flags);
  if (b->kinematic) {
    body->forceActivationState(DISABLE_DEACTIVATION);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    body->forceActivationState(ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  // Must come before addRigidBody, which gives the body the world's gravity unless the flag set in
  // there forbids it.
  ApplyBodyParams(b);
  const bool solid = !b->solids.empty();
  // A body without solids gets group and mask 0: it is simulated but forms no pairs.
  world->addRigidBody(body, solid ? static_cast<int>(1u << (b->layer & 31)) : 0,
                      solid ? static_cast<int>(MaskOf(b->layer)) : 0);
  b->inWorld = true;
  // Records the pose just applied, so that BeforeStep doesn't take it for a move by game code.
  b->lastPos = pos;
  b->lastRot = rot;
  MoveTriggers(b, objectPose);
  for (JointRec* j : b->joints) MarkDirty(j);
}

void Impl::ApplyBodyParams(BodyRec* b) {
  const Rigidbody& rb = *b->component;
  btRigidBody* body = b->body.get();
  // Bullet keeps (1 - damping)^dt of the velocity, so this form gives exp(-drag * dt) and stays
  // within 0 to 1 for any drag. A drag of 1 makes a damping of about 0.632, leaving some 37% after
  // a second.
  body->setDamping(1 - std::exp(-std::max(rb.drag(), 0.0f)), 1 - std::exp(-std::max(rb.angularDrag(), 0.0f)));
  const RigidbodyConstraints k = rb.constraints();
  using RC = RigidbodyConstraints;
  const btVector3 linear(HasFlag(k, RC::FreezePositionX) ? 0 : 1, HasFlag(k, RC::FreezePositionY) ? 0 : 1,
                         HasFlag(k, RC::FreezePositionZ) ? 0 : 1);
  const btVector3 angular(HasFlag(k, RC::FreezeRotationX) ? 0 : 1, HasFlag(k, RC::FreezeRotationY) ? 0 : 1,
                          HasFlag(k, RC::FreezeRotationZ) ? 0 : 1);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  // The factors act on later changes of velocity, so speed already present along a frozen axis is
  // removed here.
  body->setLinearVelocity(body->getLinearVelocity() * linear);
  body->setAngularVelocity(body->getAngularVelocity() * angular);
  if (rb.useGravity() && !b->kinematic) {
    // While the flag is set, the world's own gravity calls pass the body by.
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(gravity);
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  const float sleep = std::max(rb.sleepThreshold(), 0.0f);
  body->setSleepingThresholds(sleep, sleep);
  float inner = 0;
  // Finds the thinnest solid; 0 means none seen yet, so a body without solids ends at 0 and gets
  // no sweeping.
  for (ColliderRec* c : b->solids) inner = inner == 0 ? c->innerRadius : std::min(inner, c->innerRadius);
  if (rb.collisionDetectionMode() == CollisionDetectionMode::Continuous && inner > 0 && !b->kinematic) {
    // Swept when it moves more than half its thickness in a step; the swept
    // ball sits inside the body so resting contacts never stop it.
    body->setCcdMotionThreshold(inner * 0.5f);
    body->setCcdSweptSphereRadius(inner * 0.8f);
  } else {
    body->setCcdMotionThreshold(0);
    body->setCcdSweptSphereRadius(0);
  }
}

// Expects the pose of the object, not of the Bullet body, because c->local is relative to the
// object. Solids are skipped, as they move with the body's shape.
void Impl::MoveTriggers(BodyRec* b, const btTransform& objectPose) {
  for (ColliderRec* c : b->colliders) {
    if (!c->trigger || !c->inWorld) continue;
    const btTransform pose = objectPose * c->local;
    c->object->setWorldTransform(pose);
    c->object->setInterpolationWorldTransform(pose);
    world->updateSingleAabb(c->object.get());
  }
}

// Called by Bullet with a dynamic body's new pose, which is taken back through the offset to the
// object's frame before the Transform gets it.
void BodyMotion::setWorldTransform(const btTransform& pose) {
  BodyRec& b = *rec;
  const btTransform objectPose = b.offsetIsIdentity ? pose : pose * b.offsetInv;
  const Vec3 p = FromBt(objectPose.getOrigin());
  const Quat q = FromBt(objectPose.getRotation());
  Transform& t = b.component->transform();
  t.SetPosition(p);
  t.SetRotation(q);
  // What is stored must be what BeforeStep will read. Under a parent the world pose goes through a
  // local one and may return slightly rounded, and comparing with the value written would look
  // like a move by game code.
  if (t.parent()) {
    b.lastPos = t.position();
    b.lastRot = t.rotation();
  } else {
    b.lastPos = t.localPosition();
    b.lastRot = t.localRotation();
  }
  // More colliders than solids means the body carries triggers, which have objects of their own to
  // bring along.
  if (b.colliders.size() > b.solids.size()) impl->MoveTriggers(&b, objectPose);
}

// Carries changes made by game code since the last step into Bullet. Flush must have run first, so
// that shapes, offsets and bodies are current.
void Impl::BeforeStep() {
  for (auto& up : bodies) {
    BodyRec* b = up.get();
    if (!b->inWorld) continue;
    btRigidBody* body = b->body.get();
    b->moved.setZero();
    GameObject& o = b->component->gameObject();
    if (o.layer() != b->layer) {
      // The object moved to another layer: its body collides by the new one.
      b->layer = o.layer();
      // The layer bits live in the broadphase proxy, so the body leaves and joins again to get new
      // ones.
      world->removeRigidBody(body);
      const bool solid = !b->solids.empty();
      world->addRigidBody(body, solid ? static_cast<int>(1u << (b->layer & 31)) : 0,
                          solid ? static_cast<int>(MaskOf(b->layer)) : 0);
    }
    const Transform& t = o.transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (Moved(p, q, b->lastPos, b->lastRot)) {
      const btTransform objectPose = MakePose(p, q);
      const btTransform pose = b->offsetIsIdentity ? objectPose : objectPose * b->offset;
      b->lastPos = p;
      b->lastRot = q;
      if (b->kinematic) {
        // Bullet reads the new pose through the motion state and gives the
        // body the velocity that move takes.
        b->moved = pose.getOrigin() - b->motion.pose_.getOrigin();
        b->motion.pose_ = pose;
        // A sleeping body at the other end of a joint wouldn't follow the move, so it is woken.
        for (JointRec* j : b->joints) {
          BodyRec* other = j->self == b ? j->connected : j->self;
          if (other && other->body) other->body->activate();
        }
      } else {
        // Game code put a dynamic body somewhere: it is there now, velocity kept.
        body->setWorldTransform(pose);
        // Bullet derives the motion state's pose from the interpolation transform, so it must jump
        // along with the world transform.
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
        world->updateSingleAabb(body);
      }
      MoveTriggers(b, objectPose);
    }
    if (!b->kinematic) {
      // Taken after the updates above and before the solver runs, so these are the velocities the
      // step starts from.
      b->preLinear = body->getLinearVelocity();
      b->preAngular = body->getAngularVelocity();
    }
  }
  if (!joints.empty()) ShiftForKinematics();
  if (cappedJoints > 0) UpdateJointCaps();
}

void Impl::RefreshAabbs() {
  // The broadphase boxes of moving bodies date from the start of the last
  // step; a query after it wants them where the bodies are now.
  if (!aabbsStale) return;
  // Cleared first, so several queries in a row pay for the refresh once. Sleeping bodies are
  // skipped, as the simulation hasn't moved them.
  aabbsStale = false;
  for (auto& b : bodies)
    if (b->inWorld && b->body->isActive()) world->updateSingleAabb(b->body.get());
}

}  // namespace physics_detail

using physics_detail::Impl;

PhysicsWorld::PhysicsWorld(World& world, const TimeState& time) : impl_(std::make_unique<Impl>(*this, world, time)) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

physics_detail::Impl& physics_detail::ImplOf(PhysicsWorld& physics) { return *physics.impl_; }

// The order matters: pending changes become Bullet objects, moves by game code reach them, and
// then the simulation runs. Passing step as both elapsed time and substep length, with a limit of
// 1, makes Bullet take one substep of that length and leave no remainder.
void PhysicsWorld::PhysicsStep(float step) {
  impl_->Flush();
  impl_->BeforeStep();
  impl_->world->stepSimulation(step, 1, step);
  impl_->AfterStep();
  impl_->RebuildStaticTree();
}

void PhysicsWorld::DeliverContacts() { impl_->Deliver(); }

// Flush creates the static proxies, and SettleStatics then moves them into the fixed tree, so the
// two can't be swapped.
void PhysicsWorld::AfterSceneLoad() {
  impl_->Flush();
  impl_->SettleStatics();
}

Vec3 PhysicsWorld::gravity() const { return physics_detail::FromBt(impl_->gravity); }

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->gravity = physics_detail::ToBt(g);
  impl_->world->setGravity(impl_->gravity);
  for (auto& b : impl_->bodies)
    if (b->inWorld && !b->kinematic) b->body->activate();
}

// Keeps the matrix symmetric by changing both rows: for layers 3 and 5, bit 5 of row 3 and bit 3
// of row 5. PairFilter asks both sides, so one bit alone would already block the pair.
// Out-of-range layers are logged and change nothing.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Debug::LogError("IgnoreLayerCollision: layers are numbered 0 to 31 (" + std::to_string(a) + ", " +
                    std::to_string(b) + " given)");
    return;
  }
  uint32_t* m = impl_->matrix;
  if (ignore) {
    m[a] &= ~(1u << b);
    m[b] &= ~(1u << a);
  } else {
    m[a] |= 1u << b;
    m[b] |= 1u << a;
  }
  // Static proxies take the new masks in place; everything that moves goes
  // back into the broadphase, which drops or makes its pairs anew.
  for (auto& c : impl_->colliders) {
    // Colliders outside the broadphase have no proxy to change; their mask is read from the matrix
    // when they are added.
    if (!c->inWorld) continue;
    if (c->body) impl_->MarkDirty(c.get());
    else c->object->getBroadphaseHandle()->m_collisionFilterMask = static_cast<int>(impl_->MaskOf(c->layer));
  }
  // The bodies keep their old masks until the next Flush, which runs at the start of a step or
  // query.
  for (auto& body : impl_->bodies) impl_->MarkDirty(body.get());
}

// Reading one row is enough because the matrix is symmetric; an invalid layer counts as not
// ignored.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !(impl_->matrix[a] & (1u << b));
}

uint32_t PhysicsWorld::LayerCollisionMask(int layer) const { return impl_->MaskOf(layer); }

bool PhysicsWorld::queriesHitTriggers() const { return impl_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool hit) { impl_->queriesHitTriggers = hit; }

// Rebuilds everything registered, so its cost grows with the scene. It picks up changes that mark
// nothing by themselves, such as a new scale or parent.
void PhysicsWorld::SyncTransforms() {
  for (auto& c : impl_->colliders) {
    impl_->Attach(c.get(), impl_->FindBodyFor(c->component->gameObject(), nullptr));
    // Attach does nothing when the body is the same, so the mark is needed for changes of pose or
    // scale.
    impl_->MarkDirty(c.get());
  }
  for (auto& b : impl_->bodies) impl_->MarkDirty(b.get());
  impl_->Flush();
}

// Bodies count once they are in the world and joints once they have a constraint, but colliders
// count as soon as they are registered. Static ones are those without a body, triggers included.
PhysicsWorld::Counts PhysicsWorld::counts() const {
  Counts n;
  for (const auto& b : impl_->bodies) {
    if (!b->inWorld) continue;
    ++n.bodies;
    if (b->body->isActive()) ++n.awakeBodies;
  }
  n.colliders = static_cast<int>(impl_->colliders.size());
  for (const auto& c : impl_->colliders)
    if (!c->body) ++n.staticColliders;
  for (const auto& j : impl_->joints)
    if (j->constraint) ++n.joints;
  return n;
}

void PhysicsWorld::Add(Collider& c) { impl_->AddCollider(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->RemoveCollider(c, false); }
void PhysicsWorld::Add(Rigidbody& b) { impl_->AddBody(b); }
void PhysicsWorld::Remove(Rigidbody& b) { impl_->RemoveBody(b, false); }
void PhysicsWorld::Add(ConfigurableJoint& j) { impl_->AddJoint(j); }
void PhysicsWorld::Remove(ConfigurableJoint& j) { impl_->RemoveJoint(j); }

}  // namespace engine
