#pragma once

#include <glm/glm.hpp>

#include "engine/physics/FrictionCurve.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_Component.h"

namespace tarn {

class Kestro_Axle;

// A car's wheel, over the engine's wheel collider on the same node. Axles and aids
// add torque requests during a physics step; the wheel hands their sums to the
// collider once per step. Ground materials, traction cuts, drift friction, skid marks
// and the visible model are not handled here yet: the collider's own friction is used.
class Kestro_WheelCollider : public Kestro_Component {
 public:
  engine::Ref<engine::WheelCollider> _wheelCollider;
  engine::Ref<Kestro_Axle> connectedAxle;  // set by the axle every physics step
  engine::WheelHit wheelHit;               // last ground contact
  bool isGrounded = false;
  bool isSkidding = false;
  int groundIndex = 0;
  float motorTorque = 0.0f, brakeTorque = 0.0f;  // N·m accumulated this step
  float steerInput = 0.0f;
  float handbrakeInput = 0.0f;  // handbrake share accumulated this step
  engine::Ref<engine::Transform> wheelModel;
  float width = 0.25f;                 // m, skid mark width
  float wheelRotation = 0.0f;          // degrees
  float camber = 0.0f, caster = 0.0f;  // degrees
  float offset = 0.0f;                 // m
  float totalSlip = 0.0f, wheelSlipAmountSideways = 0.0f, wheelSlipAmountForward = 0.0f;
  float bumpForce = 0.0f, oldForce = 0.0f;  // N
  bool drawSkid = true;
  int lastSkidmark = -1;
  engine::WheelFrictionCurve forwardFrictionCurve, sidewaysFrictionCurve;
  engine::WheelFrictionCurve forwardFrictionCurve_Def, sidewaysFrictionCurve_Def;
  float skidVolume = 0.0f;
  float cutTractionESP = 0.0f, cutTractionTCS = 0.0f, cutBrakeABS = 0.0f;  // 0..1
  bool deflated = false;
  float deflatedRadiusMultiplier = 0.8f;
  float deflatedStiffnessMultiplier = 0.5f;
  float defRadius = -1.0f;  // m
  bool driftMode = false;
  float minForwardStiffnessForDrift = 0.95f, maxForwardStiffnessForDrift = 1.0f;
  float minSidewaysStiffnessForDrift = 0.5f, maxSidewaysStiffnessForDrift = 1.0f;
  float sqrVel = 0.0f;
  glm::vec3 startPos{0.0f};

  // The engine wheel collider on this node, fetched on first use.
  engine::WheelCollider* WheelCollider();
  // The collider exists and is enabled: requests to a disabled wheel are ignored.
  bool ColliderEnabled();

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

  // The collider's state, read through.
  float rpm();
  float radius();

  void Awake() override;
  void OnEnable() override;
  void FixedUpdate() override;
};

}  // namespace tarn
