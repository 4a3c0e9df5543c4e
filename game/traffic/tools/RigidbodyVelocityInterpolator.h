#pragma once

// Turns a body's velocity towards an expected direction while keeping its speed
// scale. Nothing in the game creates one.

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class RigidbodyVelocityInterpolator {
 public:
  explicit RigidbodyVelocityInterpolator(engine::Rigidbody* rigidbody) : rigidbody_(rigidbody) {}

  // Null once the body is destroyed.
  engine::Rigidbody* Rigidbody() const { return rigidbody_.Get(); }
  void SetExpectedDirection(const glm::vec3& direction) { expectedDirection_ = direction; }
  glm::vec3 expectedDirection() const { return expectedDirection_; }

  // v + (expected × |v| − v) × clamp01(deltaTime).
  void Step(float deltaTime);

 private:
  engine::Ref<engine::Rigidbody> rigidbody_;
  glm::vec3 expectedDirection_{0.0f};
};

}  // namespace tarn
