#pragma once

// Last torque stage: the final drive, split between the two wheels of one axle by
// their speed difference and the differential's type.

#include "game/vehicle/Kestro_Component.h"
#include "game/vehicle/drivetrain/Kestro_Output.h"

namespace tarn {

class Kestro_Axle;

enum class DifferentialType { Open = 0, Limited = 1, FullLocked = 2, Direct = 3 };

// The car is named by the template (SetCarController), never searched for.
class Kestro_Differential : public Kestro_Component {
 public:
  // Signed shares taken from each side of 0.5 P, and the slip they came from.
  struct Split {
    float wheelSlipRatio = 0.0f;  // 0..1
    float left = 0.0f;            // −1..1
    float right = 0.0f;           // −1..1
  };

  bool overrideDifferential = false;  // replicas: torques come from OverrideDifferential
  DifferentialType differentialType = DifferentialType::Limited;
  float limitedSlipRatio = 80.0f;  // %, share of the slip a limited-slip unit removes
  float finalDriveRatio = 3.73f;
  float receivedTorqueAsNM = 0.0f;   // N·m from the gearbox
  float producedTorqueAsNM = 0.0f;   // N·m after the final drive
  float leftWheelRPM = 0.0f;         // rpm, absolute
  float rightWheelRPM = 0.0f;        // rpm, absolute
  float wheelSlipRatio = 0.0f;       // 0..1
  float leftWheelSlipRatio = 0.0f;   // −1..1
  float rightWheelSlipRatio = 0.0f;  // −1..1
  float outputLeft = 0.0f;           // N·m to the left wheel
  float outputRight = 0.0f;          // N·m to the right wheel
  engine::Ref<Kestro_Axle> connectedAxle;

  void ReceiveOutput(const Kestro_Output& received) {
    if (!overrideDifferential) receivedTorqueAsNM = received.NM;
  }
  void OverrideDifferential(float left, float right);

  // The shares for wheels turning at leftRPM and rightRPM (both ≥ 0). The faster
  // wheel gets less; a locked unit gives the slower one everything.
  static Split SplitFor(DifferentialType type, float limitedSlipRatio, float leftRPM, float rightRPM);

  void OnEnable() override;
  void FixedUpdate() override;
};

}  // namespace tarn
