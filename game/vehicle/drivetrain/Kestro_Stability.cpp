/*
 * Reads the slip the wheels smoothed in their own physics step and answers it with requests on
 * those wheels: extra brake torque for ESP, cuts for TCS and ABS. The wheels apply and clear these
 * requests when they next step, so an aid has to ask again on every step it wants to act. The
 * helpers work on the car instead, turning its velocity, setting its angular drag or adding yaw,
 * except the traction helper, which lowers a stiffness factor on the front axle that its wheels
 * read.
 */
#include "game/vehicle/drivetrain/Kestro_Stability.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/drivetrain/Kestro_Axle.h"
#include "game/vehicle/drivetrain/Kestro_WheelCollider.h"

namespace tarn {

namespace {

constexpr float kRad2Deg = 57.29578f;
constexpr float kSteerHelperMaxTurn = 10.0f;  // degrees per step; more is a teleport, not a turn
constexpr float kMarkerSlerpRate = 5.0f;      // per second
constexpr float kMarkerMaxAngle = 45.0f;      // degrees
constexpr float kTurnHelperMaxSpeed = 10.0f;  // m/s counted by the turn helper
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// The slips are signed, so wheels sliding in opposite directions cancel out; a missing wheel adds
// nothing.
float SlipSidewaysSum(const Kestro_Axle& axle) {
  float sum = 0.0f;
  if (const Kestro_WheelCollider* w = axle.leftWheelCollider.Get()) sum += w->wheelSlipAmountSideways;
  if (const Kestro_WheelCollider* w = axle.rightWheelCollider.Get()) sum += w->wheelSlipAmountSideways;
  return sum;
}

// Brakes one side of an axle against the other axle's slide.
void BrakeAgainst(Kestro_Axle& axle, float otherSlip, float intensity) {
  // One wheel is braked at most: a positive slip selects the right, a negative one the left. With
  // 1000 N·m, intensity 1 and a slip of 0.8, the right wheel gets 250 * 0.8 = 200 N·m.
  const float torque = axle.maxBrakeTorque * intensity * 0.25f;
  if (Kestro_WheelCollider* left = axle.leftWheelCollider.Get())
    left->AddBrakeTorque(std::max(-otherSlip, 0.0f) * torque);
  if (Kestro_WheelCollider* right = axle.rightWheelCollider.Get())
    right->AddBrakeTorque(std::max(otherSlip, 0.0f) * torque);
}

engine::Transform* MakeMarker(engine::Transform* parent, const char* name, glm::vec3 localPosition) {
  engine::GameObject* node = engine::GameObject::Create(name);
  engine::Transform* t = node->transform();
  t->SetParent(parent, false);
  t->SetLocalPosition(localPosition);
  t->SetLocalRotation(engine::QuaternionIdentity());
  t->SetLocalScale({0.1f, 0.1f, 3.0f});
  return t;
}

}  // namespace

void Kestro_Stability::OnEnable() {
  if (!AttachToController()) return;
  CarController()->Stability(this);
  ABSEngaged = ESPEngaged = TCSEngaged = false;
  velocityAngle = oldRotation = angle = angularVelo = 0.0f;
}

void Kestro_Stability::FixedUpdate() {
  Kestro_CarController* car = CarController();
  if (car == nullptr) return;
  if (ESP) RunESP(*car);
  if (TCS) RunTCS(*car);
  if (ABS) RunABS(*car);
  if (steeringHelper) SteerHelper(*car);
  if (tractionHelper) TractionHelper(*car);
  if (angularDragHelper) AngularDragHelper(*car);
  if (turnHelper) TurnHelper(*car);
}

// ---- aids ----

void Kestro_Stability::RunESP(Kestro_CarController& car) {
  if (car.AxleManager() == nullptr) return;
  Kestro_Axle* front = car.FrontAxle();
  Kestro_Axle* rear = car.RearAxle();
  if (front == nullptr || rear == nullptr) return;
  const float frontSlip = SlipSidewaysSum(*front);
  const float rearSlip = SlipSidewaysSum(*rear);
  ESPEngaged = std::max(std::abs(frontSlip), std::abs(rearSlip)) >= engageESPThreshold;
  // Each axle answers the other's slide: an oversteering rear is caught by braking the front.
  if (std::abs(frontSlip) >= engageESPThreshold && front->isBrake)
    BrakeAgainst(*front, rearSlip, ESPIntensity);
  if (std::abs(rearSlip) >= engageESPThreshold && rear->isBrake) BrakeAgainst(*rear, frontSlip, ESPIntensity);
}

void Kestro_Stability::RunTCS(Kestro_CarController& car) {
  if (car.poweredAxles.empty()) return;
  TCSEngaged = false;
  for (Kestro_Axle* axle : car.poweredAxles) {
    if (axle == nullptr) continue;
    for (Kestro_WheelCollider* wheel : {axle->leftWheelCollider.Get(), axle->rightWheelCollider.Get()}) {
      if (wheel == nullptr) continue;
      const float slip = wheel->wheelSlipAmountForward;
      // Slip has to point in the driving direction. In reverse with threshold 0.35, a slip of -0.4
      // counts as spinning and +0.4 does not; a direction other than 1 or -1 matches neither case.
      const bool spinning = (car.direction == 1 && slip >= engageTCSThreshold) ||
                            (car.direction == -1 && slip <= -engageTCSThreshold);
      if (!spinning) continue;
      // The wheel multiplies this share by its own forward slip, so a stronger spin loses more
      // torque.
      wheel->CutTractionTCS(TCSIntensity);
      TCSEngaged = true;
    }
  }
}

void Kestro_Stability::RunABS(Kestro_CarController& car) {
  if (car.brakedAxles.empty()) return;
  ABSEngaged = false;
  for (Kestro_Axle* axle : car.brakedAxles) {
    if (axle == nullptr) continue;
    for (Kestro_WheelCollider* wheel : {axle->leftWheelCollider.Get(), axle->rightWheelCollider.Get()}) {
      if (wheel == nullptr) continue;
      // Light braking needs more slip: 0.5 of slip at 0.6 brake input gives 0.3 and passes a
      // threshold of 0.35, while full input gives 0.5 and cuts.
      if (std::abs(wheel->wheelSlipAmountForward) * axle->brakeInput < engageABSThreshold) continue;
      wheel->CutBrakeABS(ABSIntensity);
      ABSEngaged = true;
    }
  }
}

// ---- helpers ----

void Kestro_Stability::SteerHelper(Kestro_CarController& car) {
  if (!car.IsGrounded()) return;
  engine::Rigidbody* body = car.Rigid();
  if (body == nullptr) return;
  const float heading = car.transform()->eulerAngles().y;
  // Headings wrap at 360: a jump that large is a wrap or a teleport and turns nothing.
  if (std::abs(oldRotation - heading) < kSteerHelperMaxTurn) {
    // The velocity follows part of the turn: from 90 to 94 degrees at strength 0.1 it is rotated
    // by 4 * 0.1 * 0.5 = 0.2 degrees.
    const float turn = (heading - oldRotation) * steerHelperStrength * 0.5f;
    body->SetVelocity(engine::AngleAxis(turn, kUp) * body->velocity());
  }
  // Stored after a skipped jump too, so the next step measures from the new heading. Airborne
  // steps return earlier and leave the old value.
  oldRotation = heading;
}

void Kestro_Stability::TractionHelper(Kestro_CarController& car) {
  if (!car.IsGrounded()) return;
  Kestro_Axle* front = car.FrontAxle();
  engine::Rigidbody* body = car.Rigid();
  if (front == nullptr || body == nullptr) return;
  const engine::Transform& t = *car.transform();
  const glm::vec3 up = t.up();
  glm::vec3 v = body->velocity();
  // Taking out the part along the car's up axis leaves motion in the car's own plane, so bouncing
  // on the springs does not count as sliding.
  v -= up * glm::dot(up, v);
  v = engine::Normalize(v);
  // For unit vectors this is the sine of the slide angle. Rounding can push it just past 1, where
  // asin would give NaN, hence the clamp.
  const float s = std::clamp(glm::dot(glm::cross(t.forward(), v), up), -1.0f, 1.0f);
  angle = -std::asin(s);
  // At 2 rad/s and strength 0.1 the factor below becomes 1 - 0.2 = 0.8; without counter-steering
  // it returns to 1.
  angularVelo = body->angularVelocity().y;
  // Counter-steering against the slide: the front keeps less sideways grip the faster the car yaws.
  front->tractionHelpedSidewaysStiffness =
      angle * front->steerAngle < 0.0f
          ? 1.0f - engine::Clamp01(std::abs(angularVelo) * tractionHelperStrength)
          : 1.0f;
}

void Kestro_Stability::AngularDragHelper(Kestro_CarController& car) {
  engine::Rigidbody* body = car.Rigid();
  if (body == nullptr) return;
  // A speed of 200 at strength 0.1 gives 0.02 * 10 = 0.2; the clamp caps the drag at 10.
  body->SetAngularDrag(engine::Clamp01(std::abs(car.speed) * angularDragHelperStrength / 1000.0f) * 10.0f);
}

bool Kestro_Stability::EnsureMarkers() {
  if (steeringDirection.Get() != nullptr && velocityDirection.Get() != nullptr) return true;
  if (steeringDirection.Get() == nullptr)
    steeringDirection = MakeMarker(transform(), "Steering Direction", {1.0f, 2.0f, 0.0f});
  if (velocityDirection.Get() == nullptr)
    velocityDirection = MakeMarker(transform(), "Velocity Direction", {-1.0f, 2.0f, 0.0f});
  // The step that makes a marker ends here, so the helper starts turning the car on the next
  // grounded step.
  return false;
}

void Kestro_Stability::TurnHelper(Kestro_CarController& car) {
  if (!car.IsGrounded()) return;
  if (!EnsureMarkers()) return;
  engine::Rigidbody* body = car.Rigid();
  if (body == nullptr) return;
  engine::Transform* velocityMarker = velocityDirection.Get();
  engine::Transform* steeringMarker = steeringDirection.Get();

  const float forwardSpeed = car.transform()->InverseTransformDirection(body->velocity()).z;  // m/s
  velocityAngle = body->angularVelocity().y * kRad2Deg;
  // Reversing flips the sign, so the marker shows the yaw relative to the direction of travel.
  if (forwardSpeed < 0.0f) velocityAngle = -velocityAngle;

  // 90 degrees per second turns the marker 30 degrees; from 135 on it stays at the 45 degree
  // limit.
  const glm::quat velocityTarget =
      engine::Euler(0.0f, std::clamp(velocityAngle / 3.0f, -kMarkerMaxAngle, kMarkerMaxAngle), 0.0f);
  // Easing toward the target keeps yaw jitter out of the torque; a 0.02 s step covers a tenth of
  // the remaining turn.
  velocityMarker->SetLocalRotation(engine::Slerp(velocityMarker->localRotation(), velocityTarget,
                                                 engine::Time::fixedDeltaTime() * kMarkerSlerpRate));
  const Kestro_Axle* front = car.FrontAxle();
  steeringMarker->SetLocalRotation(engine::Euler(0.0f, front != nullptr ? front->steerAngle : 0.0f, 0.0f));

  // Both markers hang under this node, so their relative turn is read from the local
  // rotations: the sign then does not depend on the car's heading.
  const glm::quat steering = steeringMarker->localRotation();
  const glm::quat velocity = velocityMarker->localRotation();
  // The angle comes without a sign, so the next line takes it from the y parts, which grow with
  // the turn about the up axis.
  float a = engine::Angle(steering, velocity);
  if (!(steering.y > velocity.y)) a = -a;

  // The signed speed reverses the torque in reverse gear and removes it at standstill. An angle of
  // 20 at 30 m/s counts as 20 * 10 / 5000 * 0.1 = 0.004 rad/s per step.
  const float torque =
      a * std::clamp(forwardSpeed, -kTurnHelperMaxSpeed, kTurnHelperMaxSpeed) / 5000.0f * turnHelperStrength;
  body->AddRelativeTorque(kUp * torque, engine::ForceMode::VelocityChange);
}

}  // namespace tarn
