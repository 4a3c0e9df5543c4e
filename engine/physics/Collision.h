#pragma once

// The value types of the physics layer: force modes, constraints, layer masks, ray
// and contact records. Nothing here knows about Bullet.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {

class Rigidbody;
class Collider;

// How AddForce and its siblings treat their argument.
enum class ForceMode {
  Force = 0,           // N (or N·m), spread over the step, divided by mass (inertia)
  Impulse = 1,         // N·s, applied at once, divided by mass (inertia)
  VelocityChange = 2,  // m/s (rad/s), applied at once, mass and inertia ignored
  Acceleration = 5,    // m/s² (rad/s²), spread over the step, mass and inertia ignored
};

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal = 0,  // Physics::queriesHitTriggers decides
  Ignore = 1,
  Collide = 2,
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<std::uint32_t>(a) & 126u);
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
         static_cast<std::uint32_t>(flag);
}

// Stored only: the poses code reads are never interpolated.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
// Stored only: every body is stepped with discrete detection.
enum class CollisionDetectionMode {
  Discrete = 0,
  Continuous = 1,
  ContinuousDynamic = 2,
  ContinuousSpeculative = 3
};

// A set of layers as a bit mask (bit i = layer i). Converts to and from int, so
// `Physics::Raycast(..., LayerMask::GetMask({"TrafficCar"}))` and `mask & (1 << layer)`
// both read naturally.
struct LayerMask {
  int value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int v) : value(v) {}          // NOLINT(google-explicit-constructor)
  constexpr operator int() const { return value; }  // NOLINT(google-explicit-constructor)
  constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1) != 0; }

  // The layer of that name, or -1. Names are those of the project's layer table
  // (Physics.cpp): "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4,
  // "UI" 5, "Kestro_Vehicle" 8, "Kestro_WheelCollider" 9, "TrafficCar" 10,
  // "BotCar" 11, "TrafficCarVolume" 12.
  static int NameToLayer(std::string_view name);
  // The name of a layer, or "" for an unnamed or out-of-range one.
  static std::string LayerToName(int layer);
  // The mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string_view> names);
  static int GetMask(const std::vector<std::string>& names);
};

// An axis-aligned box in world space.
struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size

  Bounds() = default;
  Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}
  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  void SetMinMax(const glm::vec3& mn, const glm::vec3& mx) {
    center = (mn + mx) * 0.5f;
    extents = (mx - mn) * 0.5f;
  }
  bool Contains(const glm::vec3& p) const {
    const glm::vec3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  // The point of the box nearest to p (p itself when inside).
  glm::vec3 ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }
  bool Intersects(const Bounds& o) const {
    const glm::vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  void Encapsulate(const glm::vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
  void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
  float SqrDistance(const glm::vec3& p) const {
    const glm::vec3 d = ClosestPoint(p) - p;
    return glm::dot(d, d);
  }
  bool operator==(const Bounds&) const = default;
};

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// One hit of a ray or shape cast. The collider is held as a handle, so a hit kept
// in a field reads an empty collider once that collider is destroyed.
struct RaycastHit {
  glm::vec3 point{0.0f};   // world point of the hit (for shape casts: the contact point)
  glm::vec3 normal{0.0f};  // world surface normal at the hit, facing the caster
  float distance = 0.0f;   // along the cast direction from its origin, m
  int triangleIndex = -1;  // the triangle of a mesh or terrain collider, else -1

  Collider* collider() const { return collider_.Get(); }
  // The collider's attached body, or null.
  Rigidbody* rigidbody() const;
  // The body's transform when the collider has a body, else the collider's.
  Transform* transform() const;
  void SetCollider(Collider* c);

 private:
  Ref<Collider> collider_;
};

// One point of a contact, seen from the object that receives the record.
struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};   // points from the other collider toward this one
  float separation = 0.0f;  // negative while penetrating, m
  float impulse = 0.0f;     // normal impulse at this point in the step, N·s

  Collider* thisCollider() const { return this_.Get(); }
  Collider* otherCollider() const { return other_.Get(); }
  void SetColliders(Collider* self, Collider* other);

 private:
  Ref<Collider> this_;
  Ref<Collider> other_;
};

// What a component's OnCollisionEnter/Stay/Exit receives: the other side of the
// contact and what the step did there.
struct Collision {
  // Velocity of the other body minus that of this one at the start of the step
  // (a static side counts as still), m/s.
  glm::vec3 relativeVelocity{0.0f};
  // Sum over all contact points of the step of the normal impulses applied to this
  // side (pointing away from the other collider), N·s. Zero on exit.
  glm::vec3 impulse{0.0f};
  std::vector<ContactPoint> contacts;  // empty on exit

  Collider* collider() const { return collider_.Get(); }     // the other collider
  Rigidbody* rigidbody() const { return rigidbody_.Get(); }  // its body, or null
  GameObject* gameObject() const;                            // its object
  Transform* transform() const;  // the other body's transform, else the collider's
  int contactCount() const { return static_cast<int>(contacts.size()); }
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }

  void SetOther(Collider* collider, Rigidbody* body);

 private:
  Ref<Collider> collider_;
  Ref<Rigidbody> rigidbody_;
};

}  // namespace tarn::engine
