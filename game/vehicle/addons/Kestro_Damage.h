#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/render/Mesh.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn::engine {
class MeshFilter;
}  // namespace tarn::engine

namespace tarn {

class Kestro_Light;
class Kestro_WheelCollider;

enum class DeformationMode : int {
  Accurate = 0,  // changes ease in over about a second
  Fast = 1,      // changes show at the next frame
};

// One mesh's vertex positions, in that mesh's own frame.
struct OriginalMeshVerts {
  std::vector<glm::vec3> meshVerts;
};

// One wheel collider's local pose.
struct OriginalWheelPos {
  glm::vec3 wheelPosition{0.0f};
  glm::quat wheelRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Visual damage: a knock dents the car's body meshes around the contact, pushes the
// wheels near it out of place (tearing one off when it goes too far) and breaks the
// lamps near it; a repair runs all of it back. The game's scoring damage lives on the
// player handler and never reads this.
//
// Each knock moves the target vertices (`damagedMeshData`); the frame's deformation
// step then brings the meshes to them, at once or eased. Every car deforms its own
// copies of its meshes, written in place, so a knock allocates nothing.
class Kestro_Damage : public Kestro_Component {
 public:
  static constexpr float ImpulsePerUnit = 7500.0f;  // N·s of contact impulse per unit of damage
  static constexpr float MaximumImpulse = 10.0f;    // units; harder knocks count as this
  static constexpr float EaseRate = 5.0f;           // share of the remaining gap per second, eased
  static constexpr float EaseSeconds = 1.0f;        // s an eased deformation keeps running

  std::vector<engine::Ref<engine::MeshFilter>> meshFilters;
  std::vector<engine::Ref<Kestro_Light>> lights;
  std::vector<engine::Ref<Kestro_WheelCollider>> wheels;
  bool automaticInstallation = true;  // collect meshes, lights and wheels at start
  engine::LayerMask damageFilter{-1};
  float maximumDamage = 0.5f;  // m, farthest a vertex moves from its undamaged place (0: no limit)
  bool meshDeformation = true;
  DeformationMode deformationMode = DeformationMode::Fast;
  float deformationRadius = 0.75f;  // m around the impact
  float deformationMultiplier = 1.0f;
  float minimumCollisionImpulse = 0.5f;                               // units; weaker knocks do nothing
  float minimumVertDistanceForDamagedMesh = 0.002f;                   // m; closer counts as repaired
  std::vector<OriginalMeshVerts> originalMeshData, damagedMeshData;   // index-matched with meshFilters
  std::vector<OriginalWheelPos> originalWheelData, damagedWheelData;  // index-matched with wheels
  bool repairNow = false, repaired = true, deformingNow = false, deformed = true;
  float deformationTime = 0.0f;  // s spent easing the current deformation
  bool recalculateNormals = true, recalculateBounds = true;
  bool wheelDamage = true;
  float wheelDamageRadius = 0.75f;  // m
  float wheelDamageMultiplier = 1.0f;
  bool wheelDetachment = true;
  bool lightDamage = true;
  float lightDamageRadius = 0.75f;  // m
  float lightDamageMultiplier = 1.0f;
  // Templates may set these; loose parts take no damage in this game.
  bool partDamage = true;
  float partDamageRadius = 0.75f;  // m
  float partDamageMultiplier = 1.0f;
  engine::ContactPoint contactPoint;  // the first contact of the last damaging knock

  // The car controller forwards every contact here.
  virtual void OnCollision(const engine::Collision& collision);
  virtual void Repair() { repairNow = true; }

  // Adds the car's meshes, lamps and wheels not held yet, with their undamaged data;
  // what is already held keeps its damage. Run at start and when the body arrives.
  void Collect();

  void DamageMesh(float impulse);
  void DamageWheel(float impulse);
  void DamageLight(float impulse);
  void DamagePart(float /*impulse*/) {}
  void DetachWheel(Kestro_WheelCollider* wheel);
  // World position of the mesh's vertex nearest to a world point (the filter's own
  // position when the mesh has none).
  static glm::vec3 NearestVertex(const engine::MeshFilter& filter, const glm::vec3& point);

  // m: the farthest any held mesh vertex lies from its undamaged place now.
  float MaxDent() const;
  // The wheels torn off since the last repair.
  int DetachedWheels() const;
  // The own mesh copy deformed for meshFilters[index], or null.
  engine::Mesh* DeformedMesh(std::size_t index) const;
  // The loose copy of wheels[index] after it was torn off, or null.
  engine::GameObject* LooseWheel(std::size_t index) const;

  void OnEnable() override;
  void Start() override;
  void Update() override;

 private:
  struct WheelState {
    bool detached = false;
    engine::Ref<engine::GameObject> hiddenModel;  // shown again by a repair
    engine::Ref<engine::GameObject> loose;        // the torn-off copy, left in the scene
  };

  bool Held(const engine::MeshFilter* filter) const;
  bool BelongsToWheel(const engine::Transform* node) const;
  glm::vec3 KnockDirection() const;
  void RepairStep(float dt);
  void DeformationStep(float dt);
  float EaseShare(float dt) const;

  std::vector<engine::MeshPtr> _meshes;                   // own copies, index-matched with meshFilters
  std::vector<WheelState> _wheelStates;                   // index-matched with wheels
  std::vector<engine::Ref<engine::MeshFilter>> _refused;  // unreadable meshes, reported once
};

}  // namespace tarn
