/*
 * The component side of a ray-cast wheel: it joins and leaves the application's
 * WheelColliderSystem and turns the state that system writes into it each step into spin, pose,
 * box and contact. The tyre and spring work happens in the system, not here. Snapshot gives the
 * system what it compares with seen_ to notice a change and wake the body.
 */
#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/WheelColliderSystem.h"

namespace tarn::engine {

void WheelHit::SetCollider(Collider* c) { collider_ = c; }

WheelCollider::WheelCollider() = default;

// Made on first use and never replaced, so pointers into the caches hold for the wheel's lifetime.
detail::WheelCaches& WheelCollider::Caches() {
  if (!caches_) caches_ = std::make_unique<detail::WheelCaches>();
  return *caches_;
}

WheelCollider::~WheelCollider() {
  if (registered_ && application() != nullptr) {
    if (auto* system = application()->FindState<WheelColliderSystem>()) system->Remove(*this);
  }
}

void WheelCollider::OnEnable() {
  // The physics scene must exist before the system subscribes to it, so it outlives
  // the subscription (application state dies in reverse order of creation).
  PhysicsWorld::Get();
  application()->State<WheelColliderSystem>().Add(*this);
  registered_ = true;
  // Taken now so the first step does not see every setting as changed; the wake below is explicit
  // instead.
  seen_ = Snapshot();
  // Called to fill body_, the one thing WakeBody looks at.
  attachedRigidbody();
  WakeBody();
}

void WheelCollider::OnDisable() {
  if (auto* system = application()->FindState<WheelColliderSystem>()) system->Remove(*this);
  registered_ = false;
  grounded_ = false;
  lastImpulse_ = glm::vec3(0.0f);
  // Full extension, as for an airborne wheel; a non-finite distance counts as 0.
  travel_ = std::isfinite(suspensionDistance) ? std::max(suspensionDistance, 0.0f) : 0.0f;
  WakeBody();  // the car just lost a wheel
}

float WheelCollider::SteerRadians() const { return std::isfinite(steerAngle) ? steerAngle * Deg2Rad : 0.0f; }

WheelCollider::Seen WheelCollider::Snapshot() const {
  Seen s;
  s.settings = settings();
  s.motorTorque = motorTorque;
  s.brakeTorque = brakeTorque;
  s.steerAngle = steerAngle;
  s.localPosition = transform()->localPosition();
  s.localRotation = transform()->localRotation();
  return s;
}

void WheelCollider::WakeBody() const {
  if (Rigidbody* b = body_.Get()) b->WakeUp();
}

// A found body is cached; a failed search is repeated at the next call.
Rigidbody* WheelCollider::attachedRigidbody() const {
  if (Rigidbody* b = body_.Get()) return b;
  if (gameObject() == nullptr) return nullptr;
  body_ = GetComponentInParent<Rigidbody>(true);
  return body_.Get();
}

float WheelCollider::rpm() const { return omega_ * (60.0f / wheel_model::kTwoPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_ || !isActiveAndEnabled()) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const Transform* node = transform();
  const glm::quat rot = node->rotation();
  // The centre takes the node's scale, but travel_ is in world metres and is not scaled.
  position = node->TransformPoint(center) - (rot * glm::vec3(0.0f, 1.0f, 0.0f)) * travel_;
  // Read from the right: spin about the axle, then steer, then the node's rotation.
  rotation = rot * glm::angleAxis(SteerRadians(), glm::vec3(0.0f, 1.0f, 0.0f)) *
             glm::angleAxis(spinAngle_, glm::vec3(1.0f, 0.0f, 0.0f));
}

Bounds WheelCollider::bounds() const {
  glm::vec3 position;
  glm::quat rotation;
  GetWorldPose(position, rotation);
  const glm::vec3 axle = transform()->rotation() * glm::angleAxis(SteerRadians(), glm::vec3(0, 1, 0)) *
                         glm::vec3(1.0f, 0.0f, 0.0f);
  const float r = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
  // A disc of the wheel's radius across the axle.
  const glm::vec3 extents(r * std::sqrt(std::max(0.0f, 1.0f - axle.x * axle.x)),
                          r * std::sqrt(std::max(0.0f, 1.0f - axle.y * axle.y)),
                          r * std::sqrt(std::max(0.0f, 1.0f - axle.z * axle.z)));
  return Bounds(position, extents * 2.0f);
}

void WheelCollider::ResetSpin() {
  omega_ = 0.0f;
  // Otherwise the next solve would start from the impulses of the old motion.
  lastImpulse_ = glm::vec3(0.0f);
}

}  // namespace tarn::engine
