#include "game/vehicle/effects/CarBlobShadow.h"

#include "engine/physics/Collider.h"
#include "game/vehicle/effects/BlobShadowSystem.h"

namespace tarn {

CarBlobShadow* CarBlobShadow::AddTo(engine::GameObject* car, const glm::vec3& bodySize) {
  auto* shadow = car->AddComponent<CarBlobShadow>();
  shadow->settings.size = {bodySize.x + BodyMargin, bodySize.z + BodyMargin};
  return shadow;
}

glm::vec3 CarBlobShadow::AnchorPosition() const { return transform()->TransformPoint(settings.localOffset); }

void CarBlobShadow::OnEnable() {
  hasGround_ = false;
  RefreshOwnColliders();
  BlobShadowSystem::Register(this);
}

void CarBlobShadow::OnDisable() { BlobShadowSystem::Unregister(this); }

void CarBlobShadow::RefreshOwnColliders() {
  const engine::Transform* root = transform()->root();
  const std::vector<engine::Collider*> colliders =
      root->gameObject()->GetComponentsInChildren<engine::Collider>(true);
  // Kept when the count is unchanged: a pooled car enabled again reuses its list.
  if (colliders.size() != ownColliderIds_.size())
    ownColliderIds_ = std::vector<std::int64_t>(colliders.size());
  for (std::size_t i = 0; i < colliders.size(); ++i) ownColliderIds_[i] = colliders[i]->GetInstanceID();
}

}  // namespace tarn
