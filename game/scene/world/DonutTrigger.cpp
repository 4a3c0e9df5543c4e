/*
 * Switches a doughnut between two states: standing (kinematic, visible, stand collider on) and
 * knocked loose (dynamic, hidden, stand collider off). Awake records the standing place, a trigger
 * contact with the target tag switches to loose, and the road-reset event, heard only while the
 * component is enabled, switches back.
 */
#include "game/scene/world/DonutTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"

namespace tarn {

// Has to run before the first reset: without the recorded place, ResetDonut would send the
// doughnut to the default position, the world origin.
void DonutTrigger::Awake() {
  if (engine::Rigidbody* donut = donutRigidbody.Get()) defaultPosition = donut->transform()->position();
}

void DonutTrigger::OnEnable() {
  // The handler captures this, so the subscription must not outlive the enabled state; OnDisable
  // drops it.
  _onResetRoad =
      Tarn_FixFloatingOrigin::OnResetRoad().Subscribe([this](glm::vec3 /*offset*/) { ResetDonut(); });
}

void DonutTrigger::OnDisable() { _onResetRoad.Reset(); }

void DonutTrigger::ResetDonut() {
  if (engine::Rigidbody* donut = donutRigidbody.Get()) {
    donut->SetIsKinematic(true);
    donut->transform()->SetPositionAndRotation(defaultPosition, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
  if (engine::MeshRenderer* renderer = donutMeshRenderer.Get()) renderer->SetEnabled(true);
  if (engine::BoxCollider* stand = donutStand.Get()) stand->SetEnabled(true);
}

void DonutTrigger::Exploded() {
  if (engine::BoxCollider* stand = donutStand.Get()) stand->SetEnabled(false);
  if (engine::MeshRenderer* renderer = donutMeshRenderer.Get()) renderer->SetEnabled(false);
  if (engine::Rigidbody* donut = donutRigidbody.Get()) donut->SetIsKinematic(false);
  for (const engine::Ref<engine::ParticleSystem>& particles : explodeParticle)
    if (engine::ParticleSystem* system = particles.Get()) system->Play();
}

void DonutTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject() != nullptr && other.gameObject()->CompareTag(targetTag)) Exploded();
}

}  // namespace tarn
