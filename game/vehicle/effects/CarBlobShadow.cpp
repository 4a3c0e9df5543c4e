/*
 * Ties a car's shadow to the scene's shadow system: enabling forgets the old ground, lists the
 * car's own colliders and then registers, and disabling unregisters.
 */
#include "game/vehicle/effects/CarBlobShadow.h"

#include "engine/core/FindObjects.h"
#include "engine/physics/Collider.h"
#include "game/vehicle/effects/BlobShadowSystem.h"

namespace tarn {

CarBlobShadow* CarBlobShadow::AddTo(engine::GameObject* car, const glm::vec3& bodySize) {
  auto* shadow = car->AddComponent<CarBlobShadow>();
  // The margin is added once to each dimension, not per side: a body 1.8 m wide and 4.07 m long
  // gets a 2.2 by 4.47 m quad.
  shadow->settings.size = {bodySize.x + BodyMargin, bodySize.z + BodyMargin};
  return shadow;
}

glm::vec3 CarBlobShadow::AnchorPosition() const { return transform()->TransformPoint(settings.localOffset); }

void CarBlobShadow::OnEnable() {
  // A re-enabled car may stand elsewhere, so its last ground no longer counts.
  hasGround_ = false;
  RefreshOwnColliders();
  BlobShadowSystem::Register(this);
}

void CarBlobShadow::OnDisable() { BlobShadowSystem::Unregister(this); }

void CarBlobShadow::RefreshOwnColliders() {
  ownColliderIds_.clear();
  // Into lists the car keeps: a pooled car enabled again allocates nothing.
  engine::ForEachComponentInChildren(
      *transform()->root()->gameObject(), true, colliderScratch_,
      [this](const engine::Collider& collider) { ownColliderIds_.push_back(collider.GetInstanceID()); });
}

}  // namespace tarn
