/*
 * Answers each trigger-stay call by pushing the car off the barrier and cancelling its sideways
 * motion. Colliders that belong to no car are ignored.
 */
#include "game/scene/road/Tarn_BarrierCollisionProtector.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

void Tarn_BarrierCollisionProtector::OnTriggerStay(engine::Collider& other) {
  Kestro_CarController* car = other.GetComponentInParent<Kestro_CarController>();
  engine::Rigidbody* body = car != nullptr ? car->Rigid() : nullptr;
  if (body == nullptr) return;
  // A left barrier pushes towards +x and a right one towards -x. Speed along y and z and spin
  // about x are kept.
  const float away = collisionSide == CollisionSide::Left ? 1.0f : -1.0f;
  body->AddForce({away * PushAcceleration, 0.0f, 0.0f}, engine::ForceMode::Acceleration);
  glm::vec3 velocity = body->velocity();
  velocity.x = 0.0f;
  body->SetVelocity(velocity);
  glm::vec3 spin = body->angularVelocity();
  spin.y = 0.0f;
  spin.z = 0.0f;
  body->SetAngularVelocity(spin);
}

}  // namespace tarn
