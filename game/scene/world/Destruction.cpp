/*
 * Breaks a prop into loose pieces when a breaker trigger enters it, and fits cars with that
 * trigger. Both halves depend on one collision layer, whose matrix row is set whenever a breaker
 * is added.
 */
#include "game/scene/world/Destruction.h"

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace tarn {

void Destruction::KeepBreakerLayerApart() {
  for (int layer = 0; layer < 32; ++layer) {
    // Pairs already ignored are skipped, so repeating this for every car changes nothing further.
    if (layer == BreakerLayer || engine::Physics::GetIgnoreLayerCollision(BreakerLayer, layer)) continue;
    engine::Physics::IgnoreLayerCollision(BreakerLayer, layer);
  }
}

void Destruction::AddBreakerTo(engine::GameObject* car, const glm::vec3& center) {
  if (car == nullptr) return;
  // The matrix is set before the sphere exists, so the new trigger cannot meet other layers in
  // between.
  KeepBreakerLayerApart();
  engine::GameObject* breaker = engine::GameObject::Create(BreakerName);
  breaker->transform()->SetParent(car->transform(), false);
  breaker->transform()->SetLocalPosition(center);
  breaker->SetLayer(BreakerLayer);
  auto* sphere = breaker->AddComponent<engine::SphereCollider>();
  sphere->SetRadius(BreakerRadius);
  sphere->SetIsTrigger(true);
}

void Destruction::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject() == nullptr || other.gameObject()->layer() != BreakerLayer) return;
  for (engine::Rigidbody* body : GetComponentsInChildren<engine::Rigidbody>(true)) {
    body->SetIsKinematic(false);
    if (auto* collider = body->GetComponent<engine::Collider>()) collider->SetEnabled(true);
  }
  std::vector<engine::Collider*> own;
  gameObject()->GetComponents<engine::Collider>(own);
  // Only colliders on the prop's own object are gathered here, so those just enabled on child
  // pieces stay on.
  for (engine::Collider* collider : own) collider->SetEnabled(false);
  _broken = true;
}

}  // namespace tarn
