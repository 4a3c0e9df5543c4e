/*
 * Keeps each node's pose as local values under a parent link and derives the world position,
 * rotation, scale and matrices from them on demand. A getter fills its cached value by walking up
 * through the parent and marks it with a bit in cached_. World-space setters first convert the
 * target into the parent's space, store local values, then call Invalidate so that stale results
 * below are dropped. Code that writes a local value or parent_ directly has to do the same.
 */
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Application.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace tarn::engine {

namespace {
// Scaling the rotation's columns gives translation * rotation * scale without two further matrix
// products: a point is scaled first, then rotated, then moved.
glm::mat4 Trs(const glm::vec3& p, const glm::quat& q, const glm::vec3& s) {
  glm::mat4 m = glm::mat4_cast(q);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p, 1.0f);
  return m;
}
// A zero divisor yields 0 instead of infinity: (2, 4, 6) over (2, 0, 3) gives (1, 0, 2).
glm::vec3 SafeDivide(const glm::vec3& a, const glm::vec3& b) {
  auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent != nullptr && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose is read before relinking, because these getters go through parent_ and would
  // otherwise answer for the new parent.
  const glm::vec3 worldPos = position();
  const glm::quat worldRot = rotation();
  const glm::vec3 worldScale = lossyScale();
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_ != nullptr) parent_->children_.push_back(this);
  // A node at world x 5 moved under an unrotated, unscaled parent at x 3 gets local x 2. Without
  // the flag its local values stay and the node moves in the world instead.
  if (worldPositionStays) {
    if (parent_ != nullptr) {
      localPosition_ = parent_->InverseTransformPoint(worldPos);
      localRotation_ = glm::inverse(parent_->rotation()) * worldRot;
      localScale_ = SafeDivide(worldScale, parent_->lossyScale());
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  Invalidate();
  if (Application* app = application()) app->world().SetParent(*this, parent_);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr) t = t->parent_;
  return t;
}

int Transform::GetSiblingIndex() const {
  if (parent_ == nullptr) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts among the remaining siblings, since this node is taken out first: moving A to 2
// in A, B, C leaves B, C and then gives B, C, A. Out-of-range values are clamped, and no pose
// depends on the order.
void Transform::SetSiblingIndex(int index) {
  if (parent_ == nullptr) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_ != nullptr) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

// Searches direct children only; the first match in sibling order wins.
Transform* Transform::Find(std::string_view childName) const {
  for (Transform* c : children_)
    if (c->gameObject()->name() == childName) return c;
  return nullptr;
}

// A transform counts as its own child, and a null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_)
    if (t == other) return true;
  return false;
}

glm::vec3 Transform::localEulerAngles() const { return EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& euler) {
  localRotation_ = Euler(euler);
  Invalidate();
}

// Filling a child's cache also sets a bit here: its position and matrix set kMatrix, its rotation
// kRotation, its scale kScale.
void Transform::InvalidateTree() {
  cached_ = 0;
  // A moved body invalidates every node under it once a step, each far from the last in
  // memory: all the children are asked for before the first is read.
  for (const Transform* child : children_) __builtin_prefetch(&child->cached_);
  for (Transform* child : children_) child->Invalidate();
}

const glm::mat4& Transform::LocalToWorld() const {
  if ((cached_ & kMatrix) == 0) {
    const glm::mat4 local = Trs(localPosition_, localRotation_, localScale_);
    localToWorld_ = parent_ != nullptr ? parent_->LocalToWorld() * local : local;
    cached_ |= kMatrix;
  }
  return localToWorld_;
}
const glm::mat4& Transform::WorldToLocal() const {
  if ((cached_ & kInverse) == 0) {
    // Needs a nonzero scale on every axis up the whole chain, as a flattened matrix has no
    // inverse.
    worldToLocal_ = glm::inverse(LocalToWorld());
    cached_ |= kInverse;
  }
  return worldToLocal_;
}

glm::vec3 Transform::position() const {
  if (parent_ == nullptr) return localPosition_;
  // Uses the parent's matrix, so reading a position doesn't build this node's own.
  if ((cached_ & kPosition) == 0) {
    position_ = glm::vec3(parent_->LocalToWorld() * glm::vec4(localPosition_, 1.0f));
    cached_ |= kPosition;
  }
  return position_;
}
void Transform::SetPosition(const glm::vec3& p) {
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
  Invalidate();
}
glm::quat Transform::rotation() const {
  if (parent_ == nullptr) {
    cached_ |= kRotation;  // a child's cached rotation is built on this one
    return localRotation_;
  }
  if ((cached_ & kRotation) == 0) {
    rotation_ = parent_->rotation() * localRotation_;
    cached_ |= kRotation;
  }
  return rotation_;
}
void Transform::SetRotation(const glm::quat& q) {
  // Cancels the parent's turn: under a parent yawed 90 degrees, a target yaw of 120 stores 30.
  localRotation_ = parent_ != nullptr ? glm::inverse(parent_->rotation()) * q : q;
  Invalidate();
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}
glm::vec3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& euler) { SetRotation(Euler(euler)); }
// A per-axis product that ignores rotation between levels, so it can differ from the matrix under
// a turned, unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
  if (parent_ == nullptr) {
    cached_ |= kScale;  // a child's cached scale is built on this one
    return localScale_;
  }
  if ((cached_ & kScale) == 0) {
    lossyScale_ = parent_->lossyScale() * localScale_;
    cached_ |= kScale;
  }
  return lossyScale_;
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f));
}
// Rotation only, so length is kept; TransformVector also applies scale. At scale 2, a unit vector
// stays 1 long here and becomes 2 there.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
  // The zero w drops the translation.
  return glm::vec3(LocalToWorld() * glm::vec4(v, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
  return glm::vec3(WorldToLocal() * glm::vec4(v, 0.0f));
}

void Transform::Translate(const glm::vec3& delta, bool relativeToSelf) {
  SetPosition(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool relativeToSelf) {
  const glm::quat r = Euler(eulerDegrees);
  if (relativeToSelf) {
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    localRotation_ = localRotation_ * r;
    Invalidate();
  } else {
    SetRotation(r * rotation());
  }
}

void Transform::LookAt(const glm::vec3& worldPosition, const glm::vec3& worldUp) {
  const glm::vec3 dir = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

}  // namespace tarn::engine
