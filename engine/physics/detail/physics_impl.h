// Inside the physics world: the Bullet objects and the records that tie them
// to the components. Only engine/physics/*.cpp include this; game code and
// other engine headers never see Bullet.
//
// How the world is kept:
// - Every registered collider has a ColliderRec, every rigid body a BodyRec,
//   every joint a JointRec, owned here. Components point at their record.
// - A collider's body is the nearest registered Rigidbody up its hierarchy.
//   Solid colliders of a body become its shape (one shape as it is, several
//   as a compound about their common centre of mass). Static colliders and
//   every trigger have a Bullet object of their own; a trigger on a body
//   follows the body.
// - Changes mark records dirty; Flush() rebuilds what is dirty before each
//   step, query or body call, so a scene load builds every body once.
// - Static scenery lives in the broadphase only, not in the world's object
//   list: the per-step passes over that list (boxes, islands) never see it,
//   and the broadphase moves it into its fixed tree and leaves it there, so
//   an idle step costs next to nothing however much scenery there is, while
//   rays, sweeps and contacts find it through the broadphase as ever. After
//   scenery comes in bulk the fixed tree is rebuilt top-down once it holds
//   it: a sweep through 100,000 props then visits a few nodes where the tree
//   built one insertion at a time made it visit thousands. After a scene
//   load that happens in the load (SettleStatics); scenery added in play
//   joins the tree within a few steps and is rebuilt then.
// - The pair filter keeps static-static (and kinematic-static) pairs out of
//   the pair cache, checks the layer matrix, and keeps a body's own trigger
//   away from the body.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine::physics_detail {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform MakePose(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet object's user index says it is.
enum ObjectTag : int { kTagNone = -1, kTagCollider = 1, kTagBody = 2 };

// Shapes are shared between colliders of the same kind and size.
struct ShapeKey {
  int kind = 0;
  int axis = 1;
  float a = 0, b = 0, c = 0;  // a hull's: its scale
  const std::vector<Vec3>* points = nullptr;  // a hull's points; the collider keeps them alive
  bool operator==(const ShapeKey&) const = default;
};
struct ShapeKeyHash {
  size_t operator()(const ShapeKey& k) const;
};

class ShapeCache {
 public:
  btCollisionShape* Acquire(const ShapeKey& key);
  void Release(btCollisionShape* shape);
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::unique_ptr<btCollisionShape> shape;
    int refs = 0;
  };
  std::unordered_map<ShapeKey, Entry, ShapeKeyHash> entries_;
  std::unordered_map<const btCollisionShape*, ShapeKey> keys_;
};

struct BodyRec;
struct JointRec;
struct Impl;

// A collider's shape at its object's scale: the cache key, and what the body
// needs to know about it.
struct ScaledShape {
  ShapeKey key;
  float innerRadius = 0;  // the largest sphere about its centre that fits inside
  float volume = 0;
  Vec3 center;            // in the object's frame, scaled
};
ScaledShape ScaleShape(const ColliderShape& shape, Vec3 scale);
// The world-space box around a scaled shape at a pose.
Bounds ShapeBounds(const ShapeKey& key, Vec3 center, Quat rotation);

struct ColliderRec {
  Collider* component = nullptr;
  uint32_t serial = 0;  // never reused: contact pairs name colliders by it
  BodyRec* body = nullptr;
  btCollisionShape* shape = nullptr;           // from the cache
  std::unique_ptr<btCollisionObject> object;   // static colliders and triggers
  btTransform local = btTransform::getIdentity();  // in the body object's frame
  float innerRadius = 0;
  float volume = 0;
  int layer = 0;
  bool trigger = false;
  bool built = false;    // rebuilt at least once
  bool inWorld = false;  // `object` is in the Bullet world
  bool hidden = false;   // ...in its broadphase only (static scenery)
  bool dirty = false;
  size_t dirtyIndex = 0;
  size_t storeIndex = 0;
};

class BodyMotion : public btMotionState {
 public:
  void getWorldTransform(btTransform& pose) const override { pose = pose_; }
  void setWorldTransform(const btTransform& pose) override;
  btTransform pose_ = btTransform::getIdentity();
  BodyRec* rec = nullptr;
  Impl* impl = nullptr;
};

struct BodyRec {
  Rigidbody* component = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;  // with several solid colliders, or none
  BodyMotion motion;
  std::vector<ColliderRec*> colliders;  // every attached collider
  std::vector<ColliderRec*> solids;     // by child index of the body's shape
  std::vector<JointRec*> joints;        // joints with this body at either end
  btTransform offset = btTransform::getIdentity();  // object frame to body (centre of mass) frame
  btTransform offsetInv = btTransform::getIdentity();
  bool offsetIsIdentity = true;  // one collider, centred on the body's object: the common case
  Vec3 lastPos;  // the object's pose as the physics last left it
  Quat lastRot;
  btVector3 moved{0, 0, 0};      // how far a kinematic body is moved this step
  btVector3 preLinear{0, 0, 0};  // velocities before the step
  btVector3 preAngular{0, 0, 0};
  uint32_t queryLayers = 0;  // layers of the solid colliders, for queries
  int layer = 0;
  bool kinematic = false;
  bool inWorld = false;
  bool dirty = false;
  size_t dirtyIndex = 0;
  size_t storeIndex = 0;
};

struct JointRec {
  ConfigurableJoint* component = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRec* self = nullptr;       // this object's body (B)
  BodyRec* connected = nullptr;  // the connected body (A), null for the world
  bool configured = false;
  HandleId configuredFor;  // the connected Rigidbody the frames were made for
  btTransform frameInSelf = btTransform::getIdentity();       // in this object's frame
  btTransform frameInConnected = btTransform::getIdentity();  // in the connected object's frame, or the world
  bool capped = false;  // some drive has a finite maximum force
  bool warned = false;  // its set-up problem was logged
  bool shifted = false; // its frames are shifted for a moving kinematic body
  bool dirty = false;
  size_t dirtyIndex = 0;
  size_t storeIndex = 0;
};

// A contact pair being tracked, by the serials of its two colliders.
struct PairState {
  HandleId a, b;  // the collider components
  uint32_t serialA = 0, serialB = 0;
  uint32_t lastSeen = 0;  // the step that last saw it touching
  bool trigger = false;
};

struct RawContact {
  Vec3 onA, onB, normalOnB;  // normal from B toward A
  float distance = 0;
};

struct PendingContact {
  enum class Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
  Kind kind = Kind::TriggerEnter;
  HandleId a, b;
  int pointCount = 0;
  RawContact points[4];
  Vec3 velocityAminusB;  // at the first point, before the step
  Vec3 impulseOnA;
};

class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct Impl {
  Impl(PhysicsWorld& owner, World& scene, const TimeState& time);
  ~Impl();

  // Registration (from the components' hooks) and the quiet variants their
  // destructors use when the world is torn down without hooks.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c, bool quiet);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb, bool quiet);
  void AddJoint(ConfigurableJoint& j);
  void RemoveJoint(ConfigurableJoint& j);

  void MarkDirty(ColliderRec* c);
  void MarkDirty(BodyRec* b);
  void MarkDirty(JointRec* j);
  bool HasPending() const { return !dirtyColliders.empty() || !dirtyBodies.empty() || !dirtyJoints.empty(); }
  void Flush();
  void RebuildCollider(ColliderRec* c);
  void RebuildBody(BodyRec* b);
  void RebuildJoint(JointRec* j);
  void ConfigureJoint(JointRec* j, ConfigurableJoint& jc, Rigidbody* connected);
  void ApplyDrives(JointRec* j);
  void Retarget(JointRec* j);  // the target rotation or position changed
  void DestroyConstraint(JointRec* j);
  void ApplyBodyParams(BodyRec* b);
  void RemoveOwnObject(ColliderRec* c);
  void AddToWorld(btCollisionObject* object, int layer);
  void AddStatic(ColliderRec* c);
  void RemoveStatic(ColliderRec* c);
  BodyRec* FindBodyFor(GameObject& object, const Rigidbody* skip) const;
  void Attach(ColliderRec* c, BodyRec* body);
  void MoveTriggers(BodyRec* b, const btTransform& objectPose);

  void BeforeStep();
  void AfterStep();
  void Deliver();
  void UpdateJointCaps();
  void ShiftForKinematics();
  void RefreshAabbs();
  void RebuildStaticTree();  // when due after scenery came in
  void SettleStatics();      // now: new scenery into the fixed tree, rebuilt
  void OptimizeFixedTree();

  // Which collider of `object` a contact or hit is on (`child`: the child
  // index Bullet reports for a compound shape).
  ColliderRec* ColliderAt(const btCollisionObject* object, int child) const;
  uint32_t MaskOf(int layer) const { return matrix[layer & 31]; }
  bool HitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  // How far a query along `ray` can find anything, at most `maxDistance`.
  float Reach(const Ray& ray, float maxDistance, float radius);

  PhysicsWorld& owner;
  World& scene;  // the objects whose colliders these are
  const TimeState& time;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  ShapeCache shapes;
  // Shapes let go of since the last flush: a body may still hold them until
  // its rebuild, so they are released at the end of the next flush.
  std::vector<btCollisionShape*> retired;
  uint32_t matrix[32];
  bool queriesHitTriggers = true;
  btVector3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::vector<ColliderRec*> dirtyColliders;
  std::vector<BodyRec*> dirtyBodies;
  std::vector<JointRec*> dirtyJoints;
  int cappedJoints = 0;
  // Scenery added since the broadphase's fixed tree was last rebuilt, and the
  // step at which to rebuild it (once the additions have moved into it).
  int staticsSinceRebuild = 0;
  uint32_t rebuildAtStep = 0;
  uint32_t nextSerial = 0;

  // Contacts.
  uint32_t stepCount = 0;
  bool aabbsStale = false;
  std::unordered_map<uint64_t, PairState> pairs;
  std::vector<uint32_t> deadSerials;  // colliders removed since the last contact pass
  std::vector<PendingContact> pending;
};

// How many steps a pair may go untouched before it counts as ended: contacts
// against a kinematic pusher come and go from one step to the next.
constexpr uint32_t kPairGraceSteps = 2;
// How close two solid colliders must come for a collision to begin (m).
constexpr float kTouchDistance = 0.001f;

}  // namespace engine::physics_detail
