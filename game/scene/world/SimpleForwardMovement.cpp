/*
 * Start caches the body and works out the return point once; FixedUpdate then reapplies the
 * velocity before testing the limit, and without a body both do nothing.
 */
#include "game/scene/world/SimpleForwardMovement.h"

#include "engine/physics/Rigidbody.h"

namespace tarn {

void SimpleForwardMovement::Start() {
  auto* body = GetComponent<engine::Rigidbody>();
  rb = body;
  if (body == nullptr) return;
  startPosition = body->position();
  // With the defaults, a body that starts at z 0 returns to +2000 and then covers 6000 m to -4000.
  startPosition.z += moveForvard ? -distanceToBack * 0.5f : distanceToBack * 0.5f;
}

void SimpleForwardMovement::FixedUpdate() {
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr) return;
  body->SetVelocity({0.0f, 0.0f, moveForvard ? moveSpeed : -moveSpeed});
  const float z = body->position().z;
  if (moveForvard ? z >= distanceToBack : z <= -distanceToBack) body->SetPosition(startPosition);
}

}  // namespace tarn
