/*
 * Ties collider components to the physics world and turns their fields into a ColliderShape.
 * OnEnable registers the collider, after which rec_ points at its physics record; a null rec_
 * means it is not registered, and the methods here then leave the physics alone. Setters store the
 * value and call ShapeChanged(), which only marks the record dirty, so several edits before a step
 * or query cost one rebuild. shape() is computed from the current fields, unscaled; scale is
 * applied afterwards by ScaleShape.
 */
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/physics/detail/physics_impl.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/reflector.h"
#include "engine/scene/resources.h"
#include "engine/scene/world.h"

namespace engine {

// Reflection is given the members themselves, not the setters, so a write through it does not pass
// ShapeChanged().
void Collider::Reflect(Reflector<Collider>& r) { r.Field("isTrigger", &Collider::isTrigger_); }

void BoxCollider::Reflect(Reflector<BoxCollider>& r) {
  r.Base<Collider>().Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}

void SphereCollider::Reflect(Reflector<SphereCollider>& r) {
  r.Base<Collider>().Field("center", &SphereCollider::center_).Field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::Reflect(Reflector<CapsuleCollider>& r) {
  r.Base<Collider>()
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void MeshBoundsCollider::Reflect(Reflector<MeshBoundsCollider>& r) {
  r.Base<Collider>().Field("center", &MeshBoundsCollider::center_).Field("size", &MeshBoundsCollider::size_);
}

void ConvexHullCollider::Reflect(Reflector<ConvexHullCollider>& r) {
  r.Base<Collider>().Field("mesh", &ConvexHullCollider::mesh);
}

Collider::~Collider() {
  // Only when the world goes without hooks; OnDisable has usually removed it.
  if (rec_ && physics_) physics_detail::ImplOf(*physics_).RemoveCollider(*this, true);
}

// In a world without a PhysicsWorld physics_ stays null, and the collider is inert but still
// usable as data.
void Collider::OnEnable() {
  physics_ = gameObject().world().system<PhysicsWorld>();
  if (!physics_) return;
  physics_->Add(*this);
}

void Collider::OnDisable() {
  if (rec_ && physics_) physics_->Remove(*this);
}

void Collider::SetIsTrigger(bool trigger) {
  // A switch between solid and trigger means a rebuild, as a trigger has a Bullet object of its
  // own while a solid is part of its body's shape; an unchanged value skips that.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  if (rec_ && physics_) physics_detail::ImplOf(*physics_).MarkDirty(rec_);
}

// Also null while the collider is not registered, so null alone does not prove it is static
// scenery.
Rigidbody* Collider::attachedRigidbody() const { return rec_ && rec_->body ? rec_->body->component : nullptr; }

Bounds Collider::bounds() const {
  if (!rec_) return {};
  const Transform& t = transform();
  const physics_detail::ScaledShape s = physics_detail::ScaleShape(shape(), t.lossyScale());
  const Quat rot = t.rotation();
  // s.center is already scaled, so only rotation and position remain. Unrotated, at x = 5 with
  // scale 2, a centre at x = 1 ends up at 5 + 2 = 7.
  return physics_detail::ShapeBounds(s.key, t.position() + rot * s.center, rot);
}

ColliderShape BoxCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  s.center = center_;
  // Size is edge to edge, the shape wants half: (2, 1, 4) gives (1, 0.5, 2).
  s.halfExtents = size_ * 0.5f;
  return s;
}
void BoxCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}
void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

ColliderShape SphereCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Sphere;
  s.center = center_;
  s.radius = radius_;
  return s;
}
void SphereCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

ColliderShape CapsuleCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center_;
  s.radius = radius_;
  // Includes both caps: the defaults, height 2 and radius 0.5, leave a straight part of 2 - 2 *
  // 0.5 = 1.
  s.height = height_;
  s.direction = direction_;
  return s;
}
void CapsuleCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}
void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int direction) {
  direction_ = direction;
  ShapeChanged();
}

ColliderShape MeshBoundsCollider::shape() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Box;
  // One non-zero axis is enough to count as a size of its own. While all are zero, center_ is
  // ignored too and the mesh's centre is used.
  if (size_ != Vec3::zero()) {
    s.center = center_;
    s.halfExtents = size_ * 0.5f;
  } else if (const auto* mesh = GetComponent<MeshRenderer>()) {
    s.center = mesh->localBounds.center;
    // Extents are half sizes already, so they are not halved again.
    s.halfExtents = mesh->localBounds.extents;
  }
  return s;
}
void MeshBoundsCollider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}
void MeshBoundsCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

// Keeps the centred points between calls and looks the mesh up again only when its name changes or
// no hull was found. Changing the public mesh field does not mark the collider dirty; the new name
// is noticed when shape() next runs.
ColliderShape ConvexHullCollider::shape() const {
  const auto* renderer = GetComponent<MeshRenderer>();
  const std::string name = !mesh.empty() ? mesh : renderer ? renderer->mesh : std::string();
  // A failed lookup is retried on each call, so a hull that becomes available later is picked up;
  // warned_ keeps the retries from logging again.
  if (!points_ || pointsOf_ != name) {
    pointsOf_ = name;
    points_.reset();
    Resources* resources = gameObject().world().system<Resources>();
    std::shared_ptr<const Mesh> m = resources ? Meshes::Find(*resources, name) : Meshes::Primitive(name);
    if (m && !m->hull.empty()) {
      // Centred on their box: a body with this hull alone turns about the
      // middle of the prop, not about the pivot under its base (where it
      // would rock on its foot and never come to rest).
      Vec3 lo = m->hull.front(), hi = lo;
      for (Vec3 p : m->hull) {
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
      }
      // Points from x = 0 to 2 get centre 1 and are stored as -1 to 1; s.center below puts the
      // offset back, so the hull stays in place.
      pointsCenter_ = (lo + hi) * 0.5f;
      std::vector<Vec3> centred;
      centred.reserve(m->hull.size());
      for (Vec3 p : m->hull) centred.push_back(p - pointsCenter_);
      points_ = std::make_shared<const std::vector<Vec3>>(std::move(centred));
    } else if (!warned_) {
      warned_ = true;
      Debug::LogError(gameObject().name() + ": ConvexHullCollider: the mesh \"" + name +
                      "\" has no convex hull; a box around its bounds stands in");
    }
  }
  ColliderShape s;
  if (points_) {
    s.kind = ColliderShape::Kind::Hull;
    // The points are shared with the cache here, not copied.
    s.center = pointsCenter_;
    s.points = points_;
    return s;
  }
  // No hull: the renderer's bounds, or without a renderer the default unit box at the origin.
  s.kind = ColliderShape::Kind::Box;
  if (renderer) {
    s.center = renderer->localBounds.center;
    s.halfExtents = renderer->localBounds.extents;
  }
  return s;
}

}  // namespace engine

// Outside the namespace, hence the full names; the abstract base is listed with the concrete
// kinds.
KNK_REFLECTED(engine::Collider)
KNK_REFLECTED(engine::BoxCollider)
KNK_REFLECTED(engine::SphereCollider)
KNK_REFLECTED(engine::CapsuleCollider)
KNK_REFLECTED(engine::MeshBoundsCollider)
KNK_REFLECTED(engine::ConvexHullCollider)
