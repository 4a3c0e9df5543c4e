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

namespace {

// The ids in GetComponentsInChildren's order (depth first, each object before its
// children), into lists the caller keeps: a pooled car enabled again allocates nothing.
void CollectColliderIds(const engine::GameObject& go, std::vector<engine::Collider*>& scratch,
                        std::vector<std::int64_t>& ids) {
  go.GetComponents(scratch);
  for (const engine::Collider* collider : scratch) ids.push_back(collider->GetInstanceID());
  for (const engine::Transform* child : go.transform()->children())
    CollectColliderIds(*child->gameObject(), scratch, ids);
}

}  // namespace

void CarBlobShadow::RefreshOwnColliders() {
  ownColliderIds_.clear();
  CollectColliderIds(*transform()->root()->gameObject(), colliderScratch_, ownColliderIds_);
}

}  // namespace tarn
