#pragma once

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/physics/FrictionCurve.h"
#include "engine/physics/WheelCollider.h"
#include "game/base/IKestro_WheelModel.h"
#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/Kestro_SceneManager.h"
#include "game/vehicle/drivetrain/Kestro_GroundMaterials.h"

namespace tarn::engine {
class AudioSource;
}  // namespace tarn::engine

namespace tarn {

class Kestro_Axle;

// A car's wheel, over the engine's wheel collider on the same node. Axles and aids
// add torque requests and traction cuts during a physics step; the wheel applies their
// sums once per step, then finds the ground under it, sets the tyre's friction from the
// ground table, lays skid marks and drives the skid sound. Every frame it places the
// visible wheel model.
class Kestro_WheelCollider : public Kestro_Component {
 public:
  engine::Ref<engine::WheelCollider> _wheelCollider;
  engine::Ref<Kestro_Axle> connectedAxle;  // set by the axle every physics step
  engine::WheelHit wheelHit;               // last ground contact; empty while airborne
  bool isGrounded = false;
  bool isSkidding = false;
  int groundIndex = 0;                           // entry of the ground table under the wheel
  float motorTorque = 0.0f, brakeTorque = 0.0f;  // N·m accumulated this step
  float steerInput = 0.0f;
  float handbrakeInput = 0.0f;                // handbrake share accumulated this step
  engine::Ref<engine::Transform> wheelModel;  // the model's pivot once woken
  float width = 0.25f;                        // m, skid mark width
  float wheelRotation = 0.0f;                 // degrees
  float camber = 0.0f, caster = 0.0f;         // degrees
  float offset = 0.0f;                        // m, model shift toward the car's centre line
  float totalSlip = 0.0f, wheelSlipAmountSideways = 0.0f, wheelSlipAmountForward = 0.0f;
  float bumpForce = 0.0f, oldForce = 0.0f;  // N
  bool drawSkid = true;
  int lastSkidmark = -1;
  engine::WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;
  engine::WheelFrictionCurve forwardFrictionCurve_Def, sidewaysFrictionCurve_Def;
  engine::Ref<engine::AudioSource> skidAudioSource;
  engine::AudioClipPtr skidClip;
  float skidVolume = 0.0f;
  float cutTractionESP = 0.0f, cutTractionTCS = 0.0f, cutBrakeABS = 0.0f;  // 0..1
  bool deflated = false;
  float deflatedRadiusMultiplier = 0.8f;
  float deflatedStiffnessMultiplier = 0.5f;
  float defRadius = -1.0f;  // m, -1 until the first deflation
  bool driftMode = false;
  float minForwardStiffnessForDrift = 0.95f, maxForwardStiffnessForDrift = 1.0f;
  float minSidewaysStiffnessForDrift = 0.5f, maxSidewaysStiffnessForDrift = 1.0f;
  float sqrVel = 0.0f;
  glm::vec3 startPos{0.0f};

  static constexpr const char* SkidSoundName = "Skid Sound AudioSource";

  Kestro_WheelCollider();
  ~Kestro_WheelCollider() override;

  // The engine wheel collider on this node, fetched on first use.
  engine::WheelCollider* WheelCollider() {
    if (engine::WheelCollider* c = _wheelCollider.Get()) return c;
    return FindWheelCollider();
  }
  // The collider exists and is enabled: requests to a disabled wheel are ignored.
  bool ColliderEnabled() {
    const engine::WheelCollider* c = WheelCollider();
    return c != nullptr && c->enabled();
  }

  // ---- requests collected during a physics step ----
  void AddMotorTorque(float torque);
  void AddBrakeTorque(float torque);
  void AddHandbrakeTorque(float torque);
  void CutTractionESP(float value);
  void CutTractionTCS(float value);
  void CutBrakeABS(float value);
  void ApplySteering(float angle);  // degrees, positive right
  // Applied and reference curves; stiffness 0 until the ground sets it.
  void SetFrictionCurvesForward(float extremumSlip, float extremumValue, float asymptoteSlip,
                                float asymptoteValue);
  void SetFrictionCurvesSideways(float extremumSlip, float extremumValue, float asymptoteSlip,
                                 float asymptoteValue);
  float GetCamberAngle() const;
  // A flat tyre: smaller radius, less grip and a kick sideways.
  void Deflate();
  void Inflate();

  // Authoring: move the wheel node onto its model, to the model's origin or (for
  // models whose origin is not at the hub) to the centre of its bounds.
  void AlignWheel();
  void AlignWheelNew();

  // The collider's state, read through.
  float rpm();
  float radius();

  // The ground entry the wheel uses now: the table's entry at groundIndex, the default
  // ground for an index out of range, built-in values without a table.
  const GroundMaterialFrictions& CurrentGround();

  // ---- the step's rules, exposed so they can be checked one by one ----
  // The motor torque left after the ESP and TCS cuts (0 = no cut); the cuts only take
  // torque away, so a reverse torque (below -1) never turns positive nor a forward one
  // negative.
  static float CutMotorTorque(float torque, float cutESP, float cutTCS, float slipSideways, float slipForward,
                              bool turningForward);
  // The brake torque left after the ABS cut, never negative.
  static float CutBrakeTorque(float torque, float cutABS);
  // The ground entry a terrain's splat map gives at a world point: the entry of the
  // highest texture layer with weight in that cell (a point beyond the map uses the
  // nearest edge cell, a layer beyond the entry's list the default ground). False
  // when the record has no usable map or no layer has weight there.
  static bool TerrainGroundIndex(const TerrainFrictions& entry, const Kestro_SceneManager::Terrains& record,
                                 const glm::vec3& position, int& groundIndex);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  engine::WheelCollider* FindWheelCollider();
  void ApplyMotorTorque(engine::WheelCollider& c);
  void ApplyBrakeTorque(engine::WheelCollider& c);
  void FindGround(const Kestro_GroundMaterials* table);
  void FindTerrainGround(const Kestro_GroundMaterials& table, const engine::PhysicMaterial* material);
  void UpdateFrictions(engine::WheelCollider& c, const GroundMaterialFrictions& ground, float dt);
  void Drift(float dt);
  void LaySkidmarks(const GroundMaterialFrictions& ground, float dt);
  void SkidSound(const GroundMaterialFrictions& ground);
  void CreatePivot();
  glm::vec3 BodyVelocity();

  GroundMaterialFrictions _fallbackGround;  // used without a table
};

}  // namespace tarn
