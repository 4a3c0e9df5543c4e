/*
 * Each physics step turns the body's speed into fresh damping values, overwriting whatever was set
 * on the body since the step before.
 */
#include "game/vehicle/addons/RigidbodyDragLimitOverVelocity.h"

#include <glm/glm.hpp>

#include "engine/physics/Rigidbody.h"

namespace tarn {

void RigidbodyDragLimitOverVelocity::Awake() {
  if (_rigidbody.Get() == nullptr) _rigidbody = GetComponent<engine::Rigidbody>();
}

void RigidbodyDragLimitOverVelocity::FixedUpdate() {
  if (!_limitDrag && !_limitAngularDrag) return;
  engine::Rigidbody* body = _rigidbody.Get();
  if (body == nullptr) return;
  // The length drops the direction, so reversing damps like driving forward. With the default
  // ranges, 5 m/s lies halfway along 0 to 10 and gives a damping of 0.5.
  const float speed = glm::length(body->velocity());
  if (_limitDrag) body->SetDrag(_dragRange.Lerp(_dragVelocityMagnitudeRange.GetDelta(speed)));
  if (_limitAngularDrag)
    body->SetAngularDrag(_angularDragRange.Lerp(_angularDragVelocityMagnitudeRange.GetDelta(speed)));
}

void RigidbodyDragLimitOverVelocity::OnValidate() {
  const engine::Rigidbody* body = _rigidbody.Get();
  if (body == nullptr || body->gameObject() != gameObject()) _rigidbody = GetComponent<engine::Rigidbody>();
}

}  // namespace tarn
