#include "game/vehicle/addons/CarFallPreventer.h"

#include "engine/physics/Rigidbody.h"
#include "game/scene/road/RoadPath.h"
#include "platform/multiplayer/NetworkView.h"

namespace tarn {

void CarFallPreventer::Update() {
  engine::Transform* t = transform();
  const glm::vec3 position = t->position();
  if (position.y >= _minPositionY && position.y <= _maxPositionY) return;
  if (!_view) _view = GetComponent<platform::mp::NetworkView>();
  if (const platform::mp::NetworkView* view = _view.Get(); view != nullptr && !view->IsMine()) return;
  glm::vec3 target{0.0F, ResetHeight, position.z + ResetForward};
  glm::quat rotation(1.0F, 0.0F, 0.0F, 0.0F);
  glm::vec3 velocity{0.0F, 0.0F, ResetSpeed};
  // A map whose road bends puts the car back along its road path, not along z.
  if (const RoadPath* road = RoadPath::OfRun()) {
    const RoadPath::Pose pose = road->PutBack(position, ResetForward, ResetHeight);
    target = pose.position;
    rotation = pose.rotation;
    velocity = pose.forward * ResetSpeed;
  }
  t->SetPositionAndRotation(target, rotation);
  if (engine::Rigidbody* body = _rigidbody.Get()) {
    body->SetAngularVelocity(glm::vec3(0.0F));
    body->SetVelocity(velocity);
  }
}

}  // namespace tarn
