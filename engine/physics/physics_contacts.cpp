// Contacts: after each step, the collider pairs that began or ended touching,
// and their delivery to the contact hooks.
//
// A pair is named by its colliders' serials. It begins when a contact point
// comes within reach (overlap for a trigger, kTouchDistance for solids),
// stays while Bullet keeps any point for it, and ends after kPairGraceSteps
// steps without one, so a contact that flickers (a kinematic pusher, a box
// jittering on a ramp) begins once. Everything a hook receives is copied out
// of Bullet's step data first; hooks get component pointers resolved afresh
// from handles, so destroying things inside a hook is safe.
#include <algorithm>

#include "engine/physics/detail/physics_impl.h"
#include "engine/scene/world.h"

namespace engine::physics_detail {
namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

bool IsSplit(const btCollisionObject* o) {
  return o->getUserIndex() == kTagBody && static_cast<const BodyRec*>(o->getUserPointer())->solids.size() > 1;
}

// The velocity of a collider's material at a point, before the step.
btVector3 VelocityAt(const ColliderRec* c, const btVector3& point) {
  const BodyRec* b = c->body;
  if (!b || !b->body) return {0, 0, 0};
  const btRigidBody& body = *b->body;
  const btVector3 lin = b->kinematic ? body.getLinearVelocity() : b->preLinear;
  const btVector3 ang = b->kinematic ? body.getAngularVelocity() : b->preAngular;
  return lin + ang.cross(point - body.getCenterOfMassPosition());
}

Collider* Resolve(World& w, HandleId id) { return dynamic_cast<Collider*>(w.GetComponent(id)); }

}  // namespace

ColliderRec* Impl::ColliderAt(const btCollisionObject* object, int child) const {
  switch (object->getUserIndex()) {
    case kTagCollider:
      return static_cast<ColliderRec*>(object->getUserPointer());
    case kTagBody: {
      const auto* b = static_cast<const BodyRec*>(object->getUserPointer());
      if (b->solids.size() == 1) return b->solids.front();
      if (child >= 0 && child < static_cast<int>(b->solids.size())) return b->solids[static_cast<size_t>(child)];
      return nullptr;
    }
    default:
      return nullptr;
  }
}

void Impl::AfterStep() {
  const uint32_t now = ++stepCount;
  aabbsStale = true;

  // Seen this step: an old pair goes on; a new one begins if close enough.
  auto touch = [&](ColliderRec* a, ColliderRec* b, const btPersistentManifold& m, int first, int count) {
    const uint64_t key = PairKey(a->serial, b->serial);
    if (auto it = pairs.find(key); it != pairs.end()) {
      it->second.lastSeen = now;
      return;
    }
    const bool trigger = a->trigger || b->trigger;
    float nearest = m.getContactPoint(first).getDistance();
    for (int k = first + 1; k < first + count; ++k) nearest = std::min(nearest, m.getContactPoint(k).getDistance());
    if (nearest > (trigger ? 0.0f : kTouchDistance)) return;
    pairs.emplace(key, PairState{a->component->handle(), b->component->handle(), a->serial, b->serial, now, trigger});
    PendingContact& ev = pending.emplace_back();
    ev.kind = trigger ? PendingContact::Kind::TriggerEnter : PendingContact::Kind::CollisionEnter;
    ev.a = a->component->handle();
    ev.b = b->component->handle();
    if (trigger) return;
    btVector3 impulse(0, 0, 0);
    for (int k = first; k < first + count; ++k) {
      const btManifoldPoint& p = m.getContactPoint(k);
      impulse += p.m_normalWorldOnB * p.getAppliedImpulse();
      if (ev.pointCount < 4)
        ev.points[ev.pointCount++] = {FromBt(p.getPositionWorldOnA()), FromBt(p.getPositionWorldOnB()),
                                      FromBt(p.m_normalWorldOnB), p.getDistance()};
    }
    ev.impulseOnA = FromBt(impulse);
    const btVector3 at = m.getContactPoint(first).getPositionWorldOnB();
    ev.velocityAminusB = FromBt(VelocityAt(a, at) - VelocityAt(b, at));
  };

  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    if (!IsSplit(o0) && !IsSplit(o1)) {
      ColliderRec* a = ColliderAt(o0, -1);
      ColliderRec* b = ColliderAt(o1, -1);
      if (a && b) touch(a, b, *m, 0, points);
      continue;
    }
    // A compound body: each point names the child it is on.
    for (int k = 0; k < points; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      ColliderRec* a = ColliderAt(o0, p.m_index0);
      ColliderRec* b = ColliderAt(o1, p.m_index1);
      if (a && b) touch(a, b, *m, k, 1);
    }
  }

  // Pairs not seen: gone with a removed collider (quietly), or untouched for
  // long enough (a trigger reports the exit).
  std::sort(deadSerials.begin(), deadSerials.end());
  auto dead = [&](uint32_t serial) { return std::binary_search(deadSerials.begin(), deadSerials.end(), serial); };
  for (auto it = pairs.begin(); it != pairs.end();) {
    PairState& s = it->second;
    if (s.lastSeen == now) {
      ++it;
      continue;
    }
    if (!deadSerials.empty() && (dead(s.serialA) || dead(s.serialB))) {
      it = pairs.erase(it);
      continue;
    }
    if (now - s.lastSeen < kPairGraceSteps) {
      ++it;
      continue;
    }
    if (s.trigger) {
      PendingContact& ev = pending.emplace_back();
      ev.kind = PendingContact::Kind::TriggerExit;
      ev.a = s.a;
      ev.b = s.b;
    }
    it = pairs.erase(it);
  }
  deadSerials.clear();
}

namespace {

Collision MakeCollision(const PendingContact& ev, bool sideA, Collider& self, Collider& other) {
  Collision c;
  c.collider = &other;
  c.rigidbody = other.attachedRigidbody();
  c.gameObject = &other.gameObject();
  c.transform = c.rigidbody ? &c.rigidbody->transform() : &other.transform();
  const float sign = sideA ? 1.0f : -1.0f;
  c.relativeVelocity = ev.velocityAminusB * -sign;
  c.impulse = ev.impulseOnA * sign;
  for (int i = 0; i < ev.pointCount; ++i) {
    const RawContact& p = ev.points[i];
    c.contacts.push_back({(p.onA + p.onB) * 0.5f, p.normalOnB * sign, p.distance, &self, &other});
  }
  return c;
}

// Calls the hook on every component of `self`'s object, and of its body's
// object when that is another one. `other` is resolved before each call: a
// hook may have destroyed it.
void DeliverSide(World& w, const PendingContact& ev, bool sideA) {
  const HandleId selfId = sideA ? ev.a : ev.b;
  const HandleId otherId = sideA ? ev.b : ev.a;
  Collider* self = Resolve(w, selfId);
  Collider* other = Resolve(w, otherId);
  if (!self || !other) return;
  Collision collision;
  if (ev.kind == PendingContact::Kind::CollisionEnter) collision = MakeCollision(ev, sideA, *self, *other);
  ObjectRef receivers[2] = {&self->gameObject(), nullptr};
  if (Rigidbody* rb = self->attachedRigidbody(); rb && &rb->gameObject() != &self->gameObject())
    receivers[1] = &rb->gameObject();
  std::vector<HandleId> ids;
  for (const ObjectRef& r : receivers) {
    GameObject* o = w.Get(r);
    if (!o || !o->activeInHierarchy()) continue;
    ids.clear();
    for (const auto& c : o->components()) ids.push_back(c->handle());
    for (HandleId id : ids) {
      Component* c = w.GetComponent(id);
      if (!c) continue;
      other = Resolve(w, otherId);
      if (!other) return;
      switch (ev.kind) {
        case PendingContact::Kind::TriggerEnter: c->OnTriggerEnter(*other); break;
        case PendingContact::Kind::TriggerExit: c->OnTriggerExit(*other); break;
        case PendingContact::Kind::CollisionEnter: c->OnCollisionEnter(collision); break;
      }
    }
  }
}

}  // namespace

void Impl::Deliver() {
  if (pending.empty()) return;
  std::vector<PendingContact> events;
  events.swap(pending);
  World& w = scene;
  for (const PendingContact& ev : events) {
    DeliverSide(w, ev, true);
    DeliverSide(w, ev, false);
  }
}

}  // namespace engine::physics_detail
