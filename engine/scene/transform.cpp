/*
 * Composes a scene object's world pose from its stored local values and edits it in world terms.
 * World reads climb the parent chain on each call and keep no cache, so a change to a parent shows
 * at once in its descendants. World writes convert the value into the parent's space and store the
 * local result. Reparenting is handed to World, since it can wake the object or put it to sleep.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

Mat4 Transform::localToWorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  // How long each of its own axes is in the world: a rotated parent's
  // uneven scale stretches whichever of them lies along the stretched axis.
  Mat4 m = localToWorldMatrix();
  Quat r = rotation();
  Vec3 s;
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  // The projection keeps the sign of a mirrored axis. Under a parent scaled (2, 1, 1), an unscaled
  // child turned 90 degrees about Z reads (1, 2, 1).
  for (int i = 0; i < 3; ++i) s[i] = Vec3::Dot(r * axes[i], m.MultiplyVector(axes[i]));
  return s;
}

void Transform::SetPosition(Vec3 p) { localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p; }

void Transform::SetRotation(Quat q) {
  localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
}

void Transform::Rotate(Vec3 euler, Space space) {
  Quat q = Quat::Euler(euler);
  // On the right, q turns about the object's own axes; on the left of the world rotation, about
  // the world's.
  if (space == Space::Self) localRotation_ = (localRotation_ * q).normalized();
  else SetRotation(q * rotation());
}

void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = Quat::AngleAxis(degrees, axis);
  if (space == Space::Self) localRotation_ = (localRotation_ * q).normalized();
  else SetRotation(q * rotation());
}

void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = Quat::AngleAxis(degrees, axis);
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::Translate(Vec3 d, Space space) {
  SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 f = target - position();
  // A target at the object's own position gives no direction, so the rotation stays.
  if (f.sqrMagnitude() > 0) SetRotation(Quat::LookRotation(f, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_->world().SetParent(*this, parent, worldPositionStays);
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < childCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

int Transform::GetSiblingIndex() const {
  return parent_ ? static_cast<int>(parent_->children_.indexOf(this)) : 0;
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  // A negative index is raised to 0 first, as the cast would turn it into a huge one.
  parent_->children_.move(this, static_cast<size_t>(std::max(index, 0)));
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(parent_->childCount());
}

// Takes the first child of each name and never backs up, so a second child of that name is not
// tried. An empty path yields this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace engine
