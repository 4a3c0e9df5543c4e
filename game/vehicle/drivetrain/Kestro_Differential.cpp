/*
 * Multiplies the gearbox torque by the final drive and divides it between the two wheels of the
 * connected axle. Each physics step FixedUpdate reads the wheel speeds, SplitFor turns their
 * difference into a share for each side, and the axle receives the result. On replicas
 * OverrideDifferential feeds the axle instead.
 */
#include "game/vehicle/drivetrain/Kestro_Differential.h"

#include "engine/math/Math.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {
// A missing wheel or collider keeps the last speed, so the split does not jump as if that wheel
// had stopped.
float WheelRPM(Kestro_WheelCollider* wheel, float previous) {
  if (wheel == nullptr) return previous;
  const engine::WheelCollider* collider = wheel->WheelCollider();
  return collider != nullptr ? engine::Abs(collider->rpm()) : previous;
}
}  // namespace

Kestro_Differential::Split Kestro_Differential::SplitFor(DifferentialType type, float limitedSlipRatio,
                                                         float leftRPM, float rightRPM) {
  const float sum = leftRPM + rightRPM;
  const float difference = leftRPM - rightRPM;
  Split split;
  // Both speeds are absolute, so the sum is 0 only when both wheels stand still; the test avoids 0
  // / 0.
  split.wheelSlipRatio = sum != 0.0f ? engine::Clamp01(engine::Abs(difference) / sum) : 0.0f;
  const float side = difference >= 0.0f ? 1.0f : -1.0f;
  switch (type) {
    case DifferentialType::Limited:
      // Left 300 and right 100 rpm give a slip of 200 / 400 = 0.5; at 80 % limiting 0.1 remains,
      // so left gets 0.4 and right 0.6 of the torque.
      split.wheelSlipRatio *= 1.0f - engine::Clamp01(limitedSlipRatio / 100.0f);
      [[fallthrough]];
    case DifferentialType::Open:
      split.left = side * split.wheelSlipRatio;
      split.right = -side * split.wheelSlipRatio;
      break;
    case DifferentialType::FullLocked:
      split.left = side * 0.5f;
      split.right = -side * 0.5f;
      break;
    case DifferentialType::Direct:
      break;
  }
  return split;
}

void Kestro_Differential::OnEnable() {
  Kestro_CarController* car = _carController.Get();
  if (car == nullptr) {
    SetEnabled(false);
    return;
  }
  car->Differential(this);
  producedTorqueAsNM = 0.0f;
  leftWheelRPM = 0.0f;
  rightWheelRPM = 0.0f;
  wheelSlipRatio = 0.0f;
  leftWheelSlipRatio = 0.0f;
  rightWheelSlipRatio = 0.0f;
  outputLeft = 0.0f;
  outputRight = 0.0f;
}

void Kestro_Differential::FixedUpdate() {
  Kestro_Axle* axle = connectedAxle.Get();
  if (overrideDifferential || axle == nullptr) return;
  leftWheelRPM = WheelRPM(axle->leftWheelCollider.Get(), leftWheelRPM);
  rightWheelRPM = WheelRPM(axle->rightWheelCollider.Get(), rightWheelRPM);
  const Split split = SplitFor(differentialType, limitedSlipRatio, leftWheelRPM, rightWheelRPM);
  wheelSlipRatio = split.wheelSlipRatio;
  leftWheelSlipRatio = split.left;
  rightWheelSlipRatio = split.right;
  producedTorqueAsNM = receivedTorqueAsNM * finalDriveRatio;
  // The two ratios are opposite, so the outputs add up to producedTorqueAsNM for every type.
  outputLeft = 0.5f * producedTorqueAsNM - leftWheelSlipRatio * producedTorqueAsNM;
  outputRight = 0.5f * producedTorqueAsNM - rightWheelSlipRatio * producedTorqueAsNM;
  axle->isPower = true;
  axle->ReceiveOutput(outputLeft, outputRight);
}

void Kestro_Differential::OverrideDifferential(float left, float right) {
  outputLeft = left;
  outputRight = right;
  // Keeps the total in line with the two sides, since FixedUpdate does not compute it while
  // overrideDifferential is set.
  producedTorqueAsNM = left + right;
  if (Kestro_Axle* axle = connectedAxle.Get()) {
    axle->isPower = true;
    axle->ReceiveOutput(left, right);
  }
}

}  // namespace tarn
