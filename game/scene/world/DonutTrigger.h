#pragma once

// The trigger round a doughnut on its stand: a player's car that enters it knocks the
// doughnut loose in a burst of particles; every road reset puts it back on the stand.

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace tarn::engine {
class BoxCollider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class DonutTrigger : public engine::Component {
 public:
  engine::Ref<engine::Rigidbody> donutRigidbody;
  std::vector<engine::Ref<engine::ParticleSystem>> explodeParticle;
  engine::Ref<engine::BoxCollider> donutStand;
  engine::Ref<engine::MeshRenderer> donutMeshRenderer;
  std::string targetTag = "Player";
  glm::vec3 defaultPosition{0.0f};

  void ResetDonut();
  // A second burst while the doughnut is down plays the particles again.
  void Exploded();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Subscription _onResetRoad;
};

}  // namespace tarn
