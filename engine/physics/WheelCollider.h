#pragma once

// The engine's suspension-and-tyre primitive: a ray-cast wheel run once per physics
// step, inside the step (a pre-step callback of the physics world), so its forces act
// in that very step.
//
// Per step and per body, every enabled wheel of the body:
//   1. casts its suspension ray from the wheel's centre (`center` on its node) along the
//      node's −up over suspensionDistance + radius (from one radius higher, so a wheel
//      pushed past full compression still finds its ground), ignoring its own body and
//      triggers and respecting its layer's row of the collision matrix;
//   2. computes the spring force max(0, sprungMass·g + spring·(x − x_target) + damper·ẋ)
//      from the compression x and its speed ẋ (from point velocities, so a teleport is
//      never a compression speed), with a velocity-level bump stop at full compression;
//   3. solves its tyre and its spin together with the other wheels of the body: an
//      implicit slip law through the friction curves (slips evaluated at the velocities
//      the step ends with), static friction near rest, the brake as a torque that stops
//      the spin and never reverses it, and a friction ellipse over both directions;
//   4. adds one force at the application point (forceAppPointDistance above the base of
//      the resting wheel). The tread's speed is measured there too, so the tyre can only
//      take energy out of the body.
// A sleeping body is left alone (its wheels keep their last contact) until a setting or
// input of one of its wheels changes, which wakes it.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/Object.h"
#include "engine/json/Fields.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FrictionCurve.h"

namespace tarn::engine {

class Collider;
class Rigidbody;
namespace detail {
struct WheelCaches;
}  // namespace detail

// A spring with a damper and a rest target.
struct JointSpring {
  float spring = 0.0f;          // N/m
  float damper = 0.0f;          // N·s/m
  float targetPosition = 0.0f;  // rest point as a share of the travel from full extension, 0..1
  TARN_FIELDS(spring, damper, targetPosition)

  bool operator==(const JointSpring&) const = default;
};

// What a grounded wheel touches, as of the last physics step.
struct WheelHit {
  glm::vec3 point{0.0f};        // world contact point
  glm::vec3 normal{0.0f};       // world ground normal
  glm::vec3 forwardDir{0.0f};   // tread direction in the ground plane (steer included)
  glm::vec3 sidewaysDir{0.0f};  // the wheel's right in the ground plane
  float force = 0.0f;           // suspension force, N (the tyre load)
  float forwardSlip = 0.0f;     // see ForwardSlip
  float sidewaysSlip = 0.0f;    // see SidewaysSlip, radians

  Collider* collider() const { return collider_.Get(); }
  void SetCollider(Collider* c);

 private:
  Ref<Collider> collider_;
};

// A wheel collider's settings, read every step: a change takes effect at the next step.
struct WheelColliderSettings {
  float mass = 20.0f;                  // kg; spin inertia ½·mass·radius²
  float radius = 0.5f;                 // m
  float wheelDampingRate = 0.25f;      // spin damping, N·m per rad/s
  float suspensionDistance = 0.3f;     // m of travel below `center`
  float forceAppPointDistance = 0.0f;  // m above the base of the resting wheel
  glm::vec3 center{0.0f};              // top of the travel, in the node's local space
  JointSpring suspensionSpring{35000.0f, 4500.0f, 0.5f};
  WheelFrictionCurve forwardFriction{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  TARN_FIELDS(mass, radius, wheelDampingRate, suspensionDistance, forceAppPointDistance, center,
              suspensionSpring, forwardFriction, sidewaysFriction)

  bool operator==(const WheelColliderSettings&) const = default;
};

// The component carries its settings as its own fields (wheel.radius, ...), and as one
// value through settings() and SetSettings.
class WheelCollider final : public Component, public WheelColliderSettings {
 public:
  WheelCollider();
  ~WheelCollider() override;

  // ---- settings (the fields of WheelColliderSettings) ----
  const WheelColliderSettings& settings() const { return *this; }
  void SetSettings(const WheelColliderSettings& s) { static_cast<WheelColliderSettings&>(*this) = s; }

  // ---- inputs (a change wakes the body) ----
  float motorTorque = 0.0f;  // N·m about the axle, positive drives forward
  float brakeTorque = 0.0f;  // N·m, ≥ 0; opposes the spin, never reverses it
  float steerAngle = 0.0f;   // degrees about the node's up, positive turns right

  // ---- state of the last step ----
  float rpm() const;  // spin, revolutions per minute (forward positive)
  bool isGrounded() const { return grounded_; }
  bool GetGroundHit(WheelHit& hit) const;  // false (hit untouched) when not grounded
  // The wheel's centre at its current travel (fully extended when airborne) and the
  // node's rotation turned by the steer angle about up and the spin about the axle.
  void GetWorldPose(glm::vec3& position, glm::quat& rotation) const;
  // The share of the body's mass carried by this wheel, kg.
  float sprungMass() const { return sprungMass_; }
  Rigidbody* attachedRigidbody() const;
  // The world box around the wheel at its current travel.
  Bounds bounds() const;

  // Forgets the spin (a car put back on the road).
  void ResetSpin();

  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class WheelColliderSystem;
  void OnEnable() override;
  void OnDisable() override;

  // What the sprung mass was last solved from.
  struct SpringKey {
    float bodyMass = -1.0f;
    glm::vec3 centerOfMass{0.0f};
    glm::vec2 position{0.0f};
    int index = -1;
    int count = 0;
    bool operator==(const SpringKey&) const = default;
  };

  mutable Ref<Rigidbody> body_;
  WheelHit hit_;
  bool grounded_ = false;
  float sprungMass_ = 0.0f;
  float omega_ = 0.0f;      // rad/s
  float spinAngle_ = 0.0f;  // rad, in [0, 2π)
  float travel_ = 0.0f;     // m from the top of the travel down to the wheel's centre
  // The last step's tread (forward, sideways) and bump-stop impulses, N·s.
  glm::vec3 lastImpulse_{0.0f};
  SpringKey springKey_;
  // The system's caches of this wheel (made at its first step).
  detail::WheelCaches& Caches();
  std::unique_ptr<detail::WheelCaches> caches_;
  // What the last step read of the settings, inputs and node: a change wakes the body.
  struct Seen {
    WheelColliderSettings settings;
    float motorTorque = 0.0f, brakeTorque = 0.0f, steerAngle = 0.0f;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const Seen&) const = default;
  };
  Seen Snapshot() const;
  float SteerRadians() const;  // 0 for a non-finite angle
  void WakeBody() const;
  Seen seen_;
  bool registered_ = false;
};

}  // namespace tarn::engine
