/*
 * Records the local pose and kinematic flag of each listed prop at creation, then writes them back
 * on every reset. Awake has to run first, because a reset looks each body up by pointer in the map
 * filled there. Both reset entry points share one loop, which also switches colliders and
 * renderers back on.
 */
#include "game/scene/road/PhysicRoadReseter.h"

#include "engine/core/Debug.h"
#include "engine/core/FindObjects.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace tarn {

void PhysicRoadReseter::Awake() {
  for (const engine::Ref<engine::Rigidbody>& entry : rigidbodies) {
    engine::Rigidbody* body = entry.Get();
    if (body == nullptr) continue;
    engine::Transform* t = body->transform();
    // A prop listed twice keeps the state recorded first, before it was frozen.
    defaultPositions.try_emplace(
        body, RoadObjectSettings{body->isKinematic(), t->localPosition(), t->localEulerAngles()});
    body->SetIsKinematic(true);
  }
}

void PhysicRoadReseter::ResetRoad(const glm::vec3& parentTargetPosition) {
  // The move comes first: the reset restores local poses and then reads world poses from them, so
  // a prop under this piece lands at the new place.
  transform()->SetPosition(parentTargetPosition);
  ReturnDefaulValue();
}

void PhysicRoadReseter::ReturnDefaulValue() {
  for (const engine::Ref<engine::Rigidbody>& entry : rigidbodies) {
    engine::Rigidbody* body = entry.Get();
    if (body == nullptr) continue;
    auto found = defaultPositions.find(body);
    // A body put in the list after Awake has no record; it is skipped with a warning and the rest
    // are still reset.
    if (found == defaultPositions.end()) {
      engine::Debug::LogWarning("[PhysicRoadReseter] " + body->gameObject()->name() +
                                    " was not recorded when the road piece was created; left as it is",
                                this);
      continue;
    }
    const RoadObjectSettings& settings = found->second;
    // Held kinematic and without collisions while it is moved; the recorded flag returns only once
    // the pose is set.
    body->SetIsKinematic(true);
    body->SetDetectCollisions(false);
    engine::Transform* t = body->transform();
    t->SetLocalPosition(settings.defaultLocalPosition);
    t->SetLocalEulerAngles(settings.defaultRotation);
    // Read both first: placing the body writes its pose back to the transform.
    const glm::vec3 position = t->position();
    const glm::quat rotation = t->rotation();
    body->SetPosition(position);
    body->SetRotation(rotation);
    ResetMesh(body->gameObject(), _renderers);
    body->SetIsKinematic(settings.isKinematic);
    body->SetDetectCollisions(true);
  }
}

void PhysicRoadReseter::ResetMesh(engine::GameObject* root) {
  std::vector<engine::MeshRenderer*> scratch;
  ResetMesh(root, scratch);
}

void PhysicRoadReseter::ResetMesh(engine::GameObject* root, std::vector<engine::MeshRenderer*>& scratch) {
  if (root == nullptr) return;
  // Only a collider on the root itself is switched on, while renderers are searched for through
  // the children.
  if (engine::Collider* collider = root->GetComponent<engine::Collider>()) collider->SetEnabled(true);
  engine::ForEachComponentInChildren(*root, true, scratch,
                                     [](engine::MeshRenderer& renderer) { renderer.SetEnabled(true); });
}

}  // namespace tarn
