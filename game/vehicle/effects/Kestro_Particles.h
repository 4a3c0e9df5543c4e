#pragma once

#include <string>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_WheelCollider;

// A car's collision sparks and wheel particles. Every system is made at start and
// pooled: contacts only move, tune and play them. The car controller forwards its
// contacts here; with the settings' effectsCar off nothing emits.
class Kestro_Particles : public Kestro_Component {
 public:
  // Templates of the small spark and ground systems the game ships, registered at
  // start-up under the paths the settings and the ground table name.
  static constexpr const char* ContactTemplatePath = "Vehicle/Particles/Contact";
  static constexpr const char* ScratchTemplatePath = "Vehicle/Particles/Scratch";
  static constexpr const char* WheelSparkleTemplatePath = "Vehicle/Particles/WheelSparkle";
  static constexpr const char* SmokeTemplatePath = "Vehicle/Particles/Smoke";
  static constexpr const char* GrassTemplatePath = "Vehicle/Particles/Grass";
  static constexpr const char* SandTemplatePath = "Vehicle/Particles/Sand";
  static void InstallTemplates();

  static constexpr float ContactSpeed = 5.0f;           // m/s of a first contact that throws sparks
  static constexpr float ScratchSpeed = 2.0f;           // m/s of a lasting contact that scratches
  static constexpr float ContactImpulseScale = 500.0f;  // N·s per unit of spark rate
  static constexpr float WheelSparkleRPM = 250.0f;      // rim spin that throws sparks from a flat tyre

  // One wheel's ground systems, one per entry of the ground table.
  struct WheelParticles {
    engine::Ref<Kestro_WheelCollider> wheelCollider;
    std::vector<engine::Ref<engine::ParticleSystem>> allWheelParticles;
    // What this wheel's systems were last switched to, so a frame that changes nothing
    // leaves them alone (each is read far from the rest of the car in memory): the ground
    // whose system emits (-1 none) and whether the rim's sparks fly; NotSwitched at first.
    int emittingGround = NotSwitched;
    int sparking = NotSwitched;
  };
  static constexpr int NotSwitched = -2;

  // Template paths; empty ones take the settings' defaults at start.
  std::string contactSparkleTemplate, scratchSparkleTemplate, wheelSparkleTemplate;
  engine::LayerMask collisionFilter = -1;  // what scratches: all layers
  std::vector<engine::Ref<engine::ParticleSystem>> contactSparkeList, scratchSparkeList, wheelSparkleList;
  std::vector<WheelParticles> wheelParticles;
  int maximumContactSparkle = 5;  // systems in each spark pool
  bool effects = false;           // the settings' effectsCar, read every frame

  void OnContact(const engine::Collision& collision);
  void OnContactStay(const engine::Collision& collision);
  void OnContactExit();

  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  void MakeSparks(const std::string& path, std::vector<engine::Ref<engine::ParticleSystem>>& pool);
  void MakeWheelSystems();
  void WheelSparks();
  void GroundParticles();
  void StopScratches();
  void AllWheelSystemsOff();
};

}  // namespace tarn
