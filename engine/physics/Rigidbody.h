#pragma once

// A simulated body. It takes the colliders of its object and of its children
// (down to any child with a body of its own) as one compound shape; colliders added
// or removed later join or leave it. While simulated it drives its transform after
// every step; a transform written by code (a teleport) is picked up at the next step
// with the velocity kept.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

namespace tarn::engine {

class Collider;
class PhysicsWorld;
namespace detail {
struct BodyRecord;
}

class Rigidbody final : public Component {
 public:
  Rigidbody();
  ~Rigidbody() override;

  // kg; values at or below 0 are raised to 1e-7. With automatic inertia the tensor
  // follows the mass.
  float mass() const { return mass_; }
  void SetMass(float mass);

  // Linear and angular drag as the designed-for engine means them: each step the
  // velocity is multiplied by 1 / (1 + drag × dt). Any value ≥ 0 is stable.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body is moved by code (MovePosition, MoveRotation or its
  // transform) and pushes simulated bodies without being pushed.
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  // Off: the body's colliders make no contacts (queries still see them).
  bool detectCollisions() const { return detectCollisions_; }
  void SetDetectCollisions(bool detect);

  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);
  bool freezeRotation() const { return HasFlag(constraints_, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool freeze);

  // rad/s; the angular speed is clamped to it every step.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void SetMaxAngularVelocity(float value);
  // Mass-normalised kinetic energy below which the body may fall asleep, m²/s².
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float value);

  RigidbodyInterpolation interpolation() const { return interpolation_; }
  void SetInterpolation(RigidbodyInterpolation mode) { interpolation_ = mode; }
  CollisionDetectionMode collisionDetectionMode() const { return detectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode) { detectionMode_ = mode; }

  // Centre of mass in the body's local frame (its transform's position and
  // rotation, without scale). Setting it turns the automatic centre off and reads
  // back exactly; turning automatic on recomputes it from the colliders.
  glm::vec3 centerOfMass() const;
  void SetCenterOfMass(const glm::vec3& local);
  bool automaticCenterOfMass() const { return automaticCenterOfMass_; }
  void SetAutomaticCenterOfMass(bool automatic);
  void ResetCenterOfMass() { SetAutomaticCenterOfMass(true); }
  glm::vec3 worldCenterOfMass() const;

  // Principal moments (kg·m²) and the rotation of their axes in the local frame.
  // Automatic: from the colliders (uniform density), following mass changes.
  glm::vec3 inertiaTensor() const;
  void SetInertiaTensor(const glm::vec3& tensor);
  glm::quat inertiaTensorRotation() const;
  void SetInertiaTensorRotation(const glm::quat& rotation);
  bool automaticInertiaTensor() const { return automaticInertia_; }
  void SetAutomaticInertiaTensor(bool automatic);
  void ResetInertiaTensor() { SetAutomaticInertiaTensor(true); }

  // World velocity of the centre of mass (m/s) and angular velocity (rad/s).
  // Setting either wakes the body.
  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  // The body's pose (its transform's world position and rotation). Setting it
  // moves body and transform at once, keeping the velocity.
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& p);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& q);

  // Forces are gathered and applied at the next step (so forces added from a
  // pre-step callback go into that very step). A non-zero force wakes a sleeping
  // body; code that must leave a resting body asleep (a wheel's suspension holding
  // a parked car) checks IsSleeping() first. Kinematic bodies ignore forces.
  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
  // A force at a world point: the force plus the torque (point − centre of mass) × force.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  // Torque in world axes (Acceleration and VelocityChange change ω directly,
  // ignoring inertia).
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);

  // Kinematic bodies move there during the next step (pushing what is in the way);
  // a simulated body is placed there at the next step.
  void MovePosition(const glm::vec3& position);
  void MoveRotation(const glm::quat& rotation);

  // World velocity of a world point moving with the body, m/s.
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;
  glm::vec3 GetRelativePointVelocity(const glm::vec3& localPoint) const;

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  // The colliders that make up the body right now (triggers included), in creation order.
  std::vector<Collider*> colliders() const;

  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class PhysicsWorld;
  friend class WheelColliderSystem;
  // The world's record of this body while it is in the scene.
  detail::BodyRecord* record() const { return record_; }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  struct Change {
    static constexpr int kMass = 1;
    static constexpr int kKinematic = 2;
    static constexpr int kSettings = 4;  // gravity, constraints, sleep threshold
    static constexpr int kMassProperties = 8;
    static constexpr int kDetect = 16;
  };
  void AddDelta(const glm::vec3& dv, const glm::vec3& dw);
  // AddForceAtPosition(forces[i], points[i]) for each i in order, the step looked up once.
  void AddForcesAtPositions(std::span<const glm::vec3> forces, std::span<const glm::vec3> points);
  void Changed(int what);
  void Flush() const;  // collider changes reach the mass properties before they are read

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float maxAngularVelocity_ = 7.0f;
  float sleepThreshold_ = 0.005f;
  RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
  CollisionDetectionMode detectionMode_ = CollisionDetectionMode::Discrete;
  glm::vec3 centerOfMass_{0.0f};
  bool automaticCenterOfMass_ = true;
  glm::vec3 inertiaTensor_{1.0f};
  glm::quat inertiaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  bool automaticInertia_ = true;
  // Kept while the body is not in the scene; the record holds them while it is.
  glm::vec3 velocity_{0.0f};
  glm::vec3 angularVelocity_{0.0f};

  detail::BodyRecord* record_ = nullptr;
  PhysicsWorld* world_ = nullptr;
  // The record of a body that left the scene, with its Bullet body and compound, taken up
  // again when it comes back (a parked traffic car enabled again allocates nothing).
  std::unique_ptr<detail::BodyRecord> spare_;
};

}  // namespace tarn::engine
