/*
 * Sits between the car's systems and the engine's wheel collider. Callers add motor and brake
 * torque during a step; FixedUpdate writes the sums to the collider, clears them, then reads the
 * ground contact back into smoothed slip and bump force. Steering goes straight to the collider,
 * while friction curves wait for the next FixedUpdate. Access to the collider goes through
 * WheelCollider(), which caches a handle and searches again when that handle is empty.
 */
#include "game/vehicle/Kestro_WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/Kestro_Settings.h"

namespace tarn {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kSteerOutside = 2.55f * 20.695452f;
constexpr float kSteerInside = 2.55f * 25.906507f;

engine::WheelFrictionCurve Curve(float extremumSlip, float extremumValue, float asymptoteSlip,
                                 float asymptoteValue) {
  return engine::WheelFrictionCurve{extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, 0.0f};
}

// The applied curve's shape with the stiffness the collider already has: the ground
// table that sets stiffness per surface is not wired in yet.
void ApplyShape(engine::WheelFrictionCurve& target, const engine::WheelFrictionCurve& shape) {
  // Copying the shape overwrites the whole struct, so the stiffness is saved first and put back
  // afterwards.
  const float stiffness = target.stiffness;
  target = shape;
  target.stiffness = stiffness;
}

}  // namespace

engine::WheelCollider* Kestro_WheelCollider::WheelCollider() {
  if (engine::WheelCollider* c = _wheelCollider.Get()) return c;
  if (gameObject() == nullptr) return nullptr;
  engine::WheelCollider* found = GetComponent<engine::WheelCollider>();
  _wheelCollider = found;
  return found;
}

bool Kestro_WheelCollider::ColliderEnabled() {
  engine::WheelCollider* c = WheelCollider();
  return c != nullptr && c->enabled();
}

void Kestro_WheelCollider::AddMotorTorque(float torque) {
  // FixedUpdate does not clear the sums while the collider is disabled, so adding then would build
  // up torque that is released on re-enabling.
  if (ColliderEnabled()) motorTorque += torque;
}

void Kestro_WheelCollider::AddBrakeTorque(float torque) {
  if (ColliderEnabled()) brakeTorque += torque;
}

void Kestro_WheelCollider::AddHandbrakeTorque(float torque) {
  if (!ColliderEnabled()) return;
  brakeTorque += torque;
  // One call adds at most 1: a torque of 400 adds 0.4 and 2500 adds 1.
  handbrakeInput += engine::Clamp01(torque / 1000.0f);
}

void Kestro_WheelCollider::CutTractionESP(float value) {
  // The cuts are assigned, not summed, so the last call before FixedUpdate clears them wins.
  if (ColliderEnabled()) cutTractionESP = value;
}
void Kestro_WheelCollider::CutTractionTCS(float value) {
  if (ColliderEnabled()) cutTractionTCS = value;
}
void Kestro_WheelCollider::CutBrakeABS(float value) {
  if (ColliderEnabled()) cutBrakeABS = value;
}

void Kestro_WheelCollider::ApplySteering(float angle) {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr || !c->enabled()) return;
  if (angle == 0.0f) {
    c->steerAngle = 0.0f;
    return;
  }
  const bool leftSide = transform()->localPosition().x < 0.0f;
  // A positive angle turns right, which puts the left wheel on the outside of the bend.
  const bool outside = angle > 0.0f ? leftSide : !leftSide;
  // The inner wheel follows the tighter circle and so turns further. An input of 30 gives about
  // 27.6 on the outside and 34.6 on the inside.
  c->steerAngle = angle * kDegToRad * (outside ? kSteerOutside : kSteerInside);
}

void Kestro_WheelCollider::SetFrictionCurvesForward(float extremumSlip, float extremumValue,
                                                    float asymptoteSlip, float asymptoteValue) {
  forwardFrictionCurve = Curve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  forwardFrictionCurve_Def = forwardFrictionCurve;
}

void Kestro_WheelCollider::SetFrictionCurvesSideways(float extremumSlip, float extremumValue,
                                                     float asymptoteSlip, float asymptoteValue) {
  sidewaysFrictionCurve = Curve(extremumSlip, extremumValue, asymptoteSlip, asymptoteValue);
  sidewaysFrictionCurve_Def = sidewaysFrictionCurve;
}

float Kestro_WheelCollider::GetCamberAngle() const {
  return transform()->localPosition().x >= 0.0f ? camber : -camber;
}

float Kestro_WheelCollider::rpm() {
  engine::WheelCollider* c = WheelCollider();
  return c != nullptr ? c->rpm() : 0.0f;
}

float Kestro_WheelCollider::radius() {
  engine::WheelCollider* c = WheelCollider();
  return c != nullptr ? c->radius : 0.0f;
}

void Kestro_WheelCollider::Awake() {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr) return;
  const Kestro_Settings* settings = Kestro_Settings::Instance();
  Kestro_CarController* car = CarController();
  if (settings != nullptr && settings->useFixedWheelColliders && car != nullptr) {
    // With fixed wheel colliders on, the wheel mass follows the body: a 1500 kg car gets 100 kg
    // wheels.
    if (engine::Rigidbody* body = car->Rigid()) c->mass = body->mass() / 15.0f;
  }
  // Starting from the collider's own curves means FixedUpdate leaves its friction shape unchanged
  // until a setter replaces them.
  forwardFrictionCurve = forwardFrictionCurve_Def = c->forwardFriction;
  sidewaysFrictionCurve = sidewaysFrictionCurve_Def = c->sidewaysFriction;
}

void Kestro_WheelCollider::OnEnable() {
  oldForce = wheelRotation = motorTorque = brakeTorque = steerInput = handbrakeInput = 0.0f;
  totalSlip = wheelSlipAmountSideways = wheelSlipAmountForward = bumpForce = 0.0f;
  cutTractionESP = cutTractionTCS = cutBrakeABS = skidVolume = 0.0f;
  lastSkidmark = -1;
  startPos = transform()->position();
}

void Kestro_WheelCollider::FixedUpdate() {
  engine::WheelCollider* c = WheelCollider();
  if (c == nullptr || !c->enabled()) return;

  // Reverse torque passes only below -1, so -0.5 becomes 0 while -5 and 300 go through unchanged.
  c->motorTorque = motorTorque < -1.0f ? std::min(motorTorque, 0.0f) : std::max(motorTorque, 0.0f);
  c->brakeTorque = std::max(brakeTorque, 0.0f);
  // Cleared once written, so drive and brakes must be added again for every physics step; torque
  // added after this point counts for the next one.
  motorTorque = brakeTorque = 0.0f;
  cutTractionESP = cutTractionTCS = cutBrakeABS = 0.0f;
  handbrakeInput = 0.0f;

  isGrounded = c->GetGroundHit(wheelHit);
  // Share of the gap closed per step. At 0.02 s it is 0.2, so a slip jumping from 0 to 1 reads
  // 0.2, then 0.36. The clamp prevents overshoot when a step is longer than 0.1 s.
  const float f = engine::Clamp01(engine::Time::fixedDeltaTime() * 10.0f);
  // In the air the targets are 0, so the smoothed slips fade out instead of following old contact
  // data.
  const float forwardSlip = isGrounded ? wheelHit.forwardSlip : 0.0f;
  const float sidewaysSlip = isGrounded ? wheelHit.sidewaysSlip : 0.0f;
  const float total = isGrounded ? (std::abs(forwardSlip) + std::abs(sidewaysSlip)) / 2.0f : 0.0f;
  wheelSlipAmountForward += (forwardSlip - wheelSlipAmountForward) * f;
  wheelSlipAmountSideways += (sidewaysSlip - wheelSlipAmountSideways) * f;
  totalSlip += (total - totalSlip) * f;

  ApplyShape(c->forwardFriction, forwardFrictionCurve);
  ApplyShape(c->sidewaysFriction, sidewaysFrictionCurve);

  const float force = isGrounded ? wheelHit.force : 0.0f;
  // The change in load since the last step: 3000 to 4500 gives 1500, and leaving the ground from
  // 4500 gives -4500.
  bumpForce = force - oldForce;
  oldForce = force;
}

}  // namespace tarn
