/*
 * Turns the car's processed inputs into steering, motor and brake requests for a pair of wheels.
 * OnEnable registers the axle with the manager, Update copies the inputs from the car, and
 * FixedUpdate computes angle and torques, runs the anti-roll bar and passes the results to the
 * wheels. Motor torque is not computed here: it arrives through ReceiveOutput and is scaled before
 * use.
 */
#include "game/vehicle/drivetrain/Kestro_Axle.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_Axles.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {
constexpr float kSteerRate = 150.0f;  // degrees per second at steerSpeed 1
constexpr float kHandbrakeThreshold = 0.2f;
constexpr float kBrakeAssistTorque = 0.2f;        // N·m on the first wheel that counts as braking
constexpr float kBrakeAssistAcceleration = 4.0f;  // m/s²
}  // namespace

float Kestro_Axle::SuspensionTravel(bool grounded, float hitLocalY, float radius, float suspensionDistance) {
  if (!grounded) return 1.0f;
  // The contact lies below the wheel's node, so its local y is negative: y -0.5, radius 0.35 and
  // distance 0.2 give (0.5 - 0.35) / 0.2 = 0.75.
  return (-hitLocalY - radius) / suspensionDistance;
}

Kestro_Axles* Kestro_Axle::AxleManager() {
  Kestro_Axles* manager = _axleManager.Get();
  if (manager == nullptr) {
    manager = GetComponentInParent<Kestro_Axles>(true);
    Kestro_CarController* car = CarController();
    if (manager == nullptr && car != nullptr) manager = car->GetComponentInChildren<Kestro_Axles>(true);
    if (manager == nullptr && car != nullptr) {
      // Parented before the component is added, so the new manager finds the car when enabled.
      engine::GameObject* node = engine::GameObject::Create("Kestro_Axles");
      node->transform()->SetParent(car->transform(), false);
      manager = node->AddComponent<Kestro_Axles>();
    }
    if (manager == nullptr) return nullptr;
    // Remembered so that later calls skip the search and do not create a second manager.
    _axleManager = manager;
  }
  // Compared first, so an axle already in place is not parented again.
  if (transform()->parent() != manager->transform()) transform()->SetParent(manager->transform());
  return manager;
}

void Kestro_Axle::ResetAxle() {
  auto make = [this](const char* name) {
    engine::GameObject* node = engine::GameObject::Create(name);
    node->transform()->SetParent(transform(), false);
    node->AddComponent<engine::WheelCollider>();
    return node->AddComponent<Kestro_WheelCollider>();
  };
  leftWheelCollider = make("WheelCollider_L");
  rightWheelCollider = make("WheelCollider_R");
}

void Kestro_Axle::OnEnable() {
  Kestro_Axles* manager = AxleManager();
  if (manager == nullptr) {
    // An axle with neither a manager nor a car to make one under switches itself off.
    SetEnabled(false);
    return;
  }
  manager->Add(this);
  // Inputs, angle and torques start from zero, so an axle that is enabled again does not act on
  // values from before it was disabled.
  throttleInput = 0.0f;
  brakeInput = 0.0f;
  steerInput = 0.0f;
  handbrakeInput = 0.0f;
  steerAngle = 0.0f;
  producedMotorTorqueNM_Left = 0.0f;
  producedMotorTorqueNM_Right = 0.0f;
  producedBrakeTorqueNM = 0.0f;
  producedHandbrakeTorqueNM = 0.0f;
  tractionHelpedSidewaysStiffness = 1.0f;
}

void Kestro_Axle::OnDisable() {
  // Uses the remembered reference instead of AxleManager(), which could create a manager or move
  // the node during shutdown.
  if (Kestro_Axles* manager = _axleManager.Get()) manager->Remove(this);
}

void Kestro_Axle::Update() {
  if (Kestro_CarController* car = CarController()) {
    throttleInput = car->throttleInput_P;
    brakeInput = car->brakeInput_P;
    steerInput = car->steerInput_P;
    handbrakeInput = car->handbrakeInput_P;
  }
  Kestro_WheelCollider* left = leftWheelCollider.Get();
  Kestro_WheelCollider* right = rightWheelCollider.Get();
  // One wheel on the ground is enough, but a wheel whose collider is off does not count. Unless
  // both wheels are set, the flag keeps its last value.
  if (left != nullptr && right != nullptr)
    isGrounded =
        (left->ColliderEnabled() && left->isGrounded) || (right->ColliderEnabled() && right->isGrounded);
}

void Kestro_Axle::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  // Set again on every step, so a wheel collider swapped in at run time also learns its axle.
  if (Kestro_WheelCollider* left = leftWheelCollider.Get()) left->connectedAxle = this;
  if (Kestro_WheelCollider* right = rightWheelCollider.Get()) right->connectedAxle = this;
  // The angle moves toward its target at a limited rate. With a 0.02 s step and steerSpeed 1 that
  // is 3 degrees a step, so full lock at 40 degrees takes 14 steps.
  steerAngle = engine::MoveTowards(steerAngle, steerInput * maxSteerAngle, dt * steerSpeed * kSteerRate);
  producedBrakeTorqueNM = brakeInput * maxBrakeTorque;
  producedHandbrakeTorqueNM = maxBrakeTorque * handbrakeInput;
  AntiRollBar();
  producedBrakeTorqueNM *= brakeMultiplier;
  producedHandbrakeTorqueNM *= handbrakeMultiplier;
  // Scaled in place, unlike the brake torques, which are computed afresh above. ReceiveOutput must
  // supply new values before each step: with a multiplier of 0.5, a torque of 100 left standing
  // would become 50, then 25.
  producedMotorTorqueNM_Left *= powerMultiplier;
  producedMotorTorqueNM_Right *= powerMultiplier;
  ApplyToWheels();
}

void Kestro_Axle::ApplyToWheels() {
  Kestro_WheelCollider* wheels[2] = {leftWheelCollider.Get(), rightWheelCollider.Get()};
  const float motor[2] = {producedMotorTorqueNM_Left, producedMotorTorqueNM_Right};
  for (int i = 0; i < 2; ++i) {
    Kestro_WheelCollider* wheel = wheels[i];
    if (wheel == nullptr) continue;
    // Motor torque is already per wheel, while the brake torques are for the whole axle and are
    // halved: 5000 at full brake gives 2500 a wheel.
    if (isPower) wheel->AddMotorTorque(motor[i]);
    if (isSteer) wheel->ApplySteering(steerMultiplier * steerAngle);
    if (isBrake) wheel->AddBrakeTorque(0.5f * producedBrakeTorqueNM);
  }
  if (isBrake) {
    // While braking in a forward gear the body gets a little extra deceleration.
    Kestro_CarController* car = CarController();
    if (car != nullptr && car->direction == 1) {
      // The test reads the car's first wheel, which need not belong to this axle. Every braking
      // axle that gets through adds its own push, so two of them give 8 m/s².
      const auto& all = car->AllWheelColliders();
      Kestro_WheelCollider* first = all.empty() ? nullptr : all[0].Get();
      const engine::WheelCollider* collider = first != nullptr ? first->WheelCollider() : nullptr;
      engine::Rigidbody* body = car->Rigid();
      if (collider != nullptr && collider->brakeTorque > kBrakeAssistTorque && body != nullptr)
        body->AddForce(-car->transform()->forward() * kBrakeAssistAcceleration,
                       engine::ForceMode::Acceleration);
    }
  }
  // A light pull below the threshold does nothing. At 0.2, with a maximum of 5000 and a multiplier
  // of 1, each wheel gets 500.
  if (isHandbrake && handbrakeInput >= kHandbrakeThreshold) {
    for (Kestro_WheelCollider* wheel : wheels)
      if (wheel != nullptr) wheel->AddHandbrakeTorque(0.5f * producedHandbrakeTorqueNM);
  }
}

void Kestro_Axle::AntiRollBar() {
  Kestro_WheelCollider* left = leftWheelCollider.Get();
  Kestro_WheelCollider* right = rightWheelCollider.Get();
  if (left == nullptr || right == nullptr || !left->ColliderEnabled() || !right->ColliderEnabled()) return;
  if (left->wheelHit.collider() == nullptr || right->wheelHit.collider() == nullptr) return;
  engine::WheelCollider* leftCollider = left->WheelCollider();
  engine::WheelCollider* rightCollider = right->WheelCollider();
  Kestro_CarController* car = CarController();
  engine::Rigidbody* body = car != nullptr ? car->Rigid() : nullptr;
  if (leftCollider == nullptr || rightCollider == nullptr || body == nullptr) return;
  auto travel = [](Kestro_WheelCollider& wheel, const engine::WheelCollider& collider) {
    // The contact's height in the wheel's frame, read off its up axis: a wheel's nodes are
    // not sheared, and this spares inverting the node's matrix, which moves every step.
    const engine::Transform& node = *wheel.transform();
    const float y = glm::dot(wheel.wheelHit.point - node.position(), node.up()) / node.lossyScale().y;
    return SuspensionTravel(wheel.isGrounded, y, collider.radius, collider.suspensionDistance);
  };
  // The difference in travel resists body roll. With left at 0.25, right at 0.75 and antirollForce
  // 500, the force is -0.5 * 500 * 3.5 = -875, so the compressed left side is pushed up by 875 and
  // the extended right side down by 875.
  const float force =
      (travel(*left, *leftCollider) - travel(*right, *rightCollider)) * antirollForce * AntiRollMultiplier;
  // A wheel scaled to nothing has no height to compare.
  if (!std::isfinite(force)) return;
  // Each side is pushed just while its own wheel touches the ground.
  if (left->isGrounded)
    body->AddForceAtPosition(left->transform()->up() * -force, left->transform()->position());
  if (right->isGrounded)
    body->AddForceAtPosition(right->transform()->up() * force, right->transform()->position());
}

}  // namespace tarn
