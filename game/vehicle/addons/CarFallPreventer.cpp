/*
 * Checks the car's height against the two limits on each frame and, once it lies outside them,
 * moves the car and overwrites its velocities, so the momentum of the fall does not carry on after
 * the move.
 */
#include "game/vehicle/addons/CarFallPreventer.h"

#include "engine/physics/Rigidbody.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

void CarFallPreventer::Update() {
  engine::Transform* t = transform();
  const glm::vec3 position = t->position();
  if (position.y >= _minPositionY && position.y <= _maxPositionY) return;
  if (!_view) _view = GetComponent<platform::mp::NetworkView>();
  // A car without a network view counts as the local player's own.
  if (const platform::mp::NetworkView* view = _view.Get(); view != nullptr && !view->IsMine()) return;
  t->SetPositionAndRotation({0.0F, ResetHeight, position.z + ResetForward},
                            glm::quat(1.0F, 0.0F, 0.0F, 0.0F));
  if (engine::Rigidbody* body = _rigidbody.Get()) {
    body->SetAngularVelocity(glm::vec3(0.0F));
    body->SetVelocity({0.0F, 0.0F, ResetSpeed});
  }
}

}  // namespace tarn
