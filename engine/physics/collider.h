// Colliders: the shapes the physics sees. A collider on an object with a
// Rigidbody, or on any child of it, belongs to that body; one without a body
// is static scenery. Each collider's object layer decides what it collides
// with (PhysicsWorld's layer matrix) and which queries see it.
//
// Shapes follow the object's lossy scale. Sizes, centres and the trigger flag
// are changed through the setters, which the physics follows from the next
// step or query on; a collider's enabled flag and its object's active flag add
// and remove it. Static colliders take their pose when they join: scenery
// that moves wants a kinematic Rigidbody (or a PhysicsWorld::SyncTransforms()
// after the move).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/hits.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
namespace physics_detail {
struct ColliderRec;
struct Impl;
}  // namespace physics_detail

// A collider's shape in its object's own space, before scaling.
struct ColliderShape {
  enum class Kind { Box, Sphere, Capsule, Hull };
  Kind kind = Kind::Box;
  Vec3 center;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule
  float height = 2.0f;                 // capsule, caps included
  int direction = 1;                   // capsule axis: 0 x, 1 y, 2 z
  std::shared_ptr<const std::vector<Vec3>> points;  // hull: its points, in the object's space
};

class Collider : public Component {
 public:
  static constexpr const char* kTypeName = "Collider";
  static void Reflect(Reflector<Collider>& r);

  Collider() = default;
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  // The world-space box around the collider where its object is now; empty
  // (zero size at the origin) while the collider is disabled or inactive.
  Bounds bounds() const;
  // The body this collider belongs to, or null for a static one.
  Rigidbody* attachedRigidbody() const;

  virtual ColliderShape shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // A field that shapes the collider changed: the physics rebuilds it.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::Impl;
  bool isTrigger_ = false;
  PhysicsWorld* physics_ = nullptr;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  static void Reflect(Reflector<BoxCollider>& r);
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 center);
  void SetSize(Vec3 size);
  ColliderShape shape() const override;

 private:
  Vec3 center_;
  Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  static void Reflect(Reflector<SphereCollider>& r);
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vec3 center);
  void SetRadius(float radius);
  ColliderShape shape() const override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  static void Reflect(Reflector<CapsuleCollider>& r);
  Vec3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }  // end to end, caps included
  int direction() const { return direction_; }
  void SetCenter(Vec3 center);
  void SetRadius(float radius);
  void SetHeight(float height);
  void SetDirection(int direction);  // 0 x, 1 y, 2 z
  ColliderShape shape() const override;

 private:
  Vec3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A box around the object's mesh: the MeshRenderer's local bounds, unless a
// size of its own is given (a size with every axis zero means "from the mesh").
// Without a MeshRenderer it is a unit box.
class MeshBoundsCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "MeshBoundsCollider";
  static void Reflect(Reflector<MeshBoundsCollider>& r);
  Vec3 center() const { return center_; }
  Vec3 size() const { return size_; }
  void SetCenter(Vec3 center);
  void SetSize(Vec3 size);
  // The mesh's bounds changed (a new mesh): reshape from them.
  void RefreshFromMesh() { ShapeChanged(); }
  ColliderShape shape() const override;

 private:
  Vec3 center_;
  Vec3 size_;
};

// A convex hull for physical levels (match, sort, bombs): the points the
// prop importer stored with the object's mesh (docs/props.md). "mesh" names
// the mesh to take them from; empty means the object's MeshRenderer's. A mesh
// without a hull (a primitive) gives a box around its bounds, logged once.
class ConvexHullCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "ConvexHullCollider";
  static void Reflect(Reflector<ConvexHullCollider>& r);
  ColliderShape shape() const override;

  std::string mesh;

 private:
  mutable std::shared_ptr<const std::vector<Vec3>> points_;  // about pointsCenter_
  mutable Vec3 pointsCenter_;
  mutable std::string pointsOf_;
  mutable bool warned_ = false;
};

}  // namespace engine
