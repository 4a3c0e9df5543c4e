/*
 * Blends a body's velocity towards its current speed times the expected direction, so only a unit
 * direction aims at that same speed.
 */
#include "game/traffic/tools/RigidbodyVelocityInterpolator.h"

#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"

namespace tarn {

void RigidbodyVelocityInterpolator::Step(float deltaTime) {
  engine::Rigidbody* body = rigidbody_.Get();
  if (body == nullptr) return;
  const glm::vec3 v = body->velocity();
  const float t = engine::Clamp01(deltaTime);
  // With v = (10, 0, 0), direction (0, 0, 1) and t = 0.1 this sets (9, 0, 1).
  body->SetVelocity(v + (expectedDirection_ * glm::length(v) - v) * t);
}

}  // namespace tarn
