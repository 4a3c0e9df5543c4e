#pragma once

// A prop that bursts when a player's car hits it and comes back after `respawnTime`:
// the hit knocks its part loose, the part vanishes in its particles a moment later
// and is put back whole, kinematic, where it stood. The sound plays only when the hit
// lies within earshot of the main camera.

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {
class Collider;
class MeshRenderer;
class ParticleSystem;
class Rigidbody;
}  // namespace tarn::engine

namespace tarn {

class Explode : public engine::Component {
 public:
  static constexpr const char* PlayerTag = "Player";
  static constexpr float HearingDistance = 400.0f;  // m from the main camera
  static constexpr float SoundVolume = 2.0f;
  static constexpr float LooseTime = 0.05f;  // s the knocked part shows before it bursts

  engine::Ref<engine::Collider> objCollider;
  engine::Ref<engine::MeshRenderer> meshRenderer;
  engine::Ref<engine::ParticleSystem> explodeParticle;
  float respawnTime = 10.0f;  // s until the prop is back
  engine::Ref<engine::Rigidbody> rb;
  engine::AudioClipPtr clip;  // may be empty
  bool isExploded = false;

  // Puts the part back whole and ends a running burst.
  void Respawn();

  void OnCollisionEnter(const engine::Collision& collision) override;
  // Its routine stops with it (the engine's rule); the prop stays as it was.
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Task<> ExplodedObject();

  engine::Coroutine _routine;
};

}  // namespace tarn
