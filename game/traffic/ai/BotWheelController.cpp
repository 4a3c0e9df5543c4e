/*
 * Steers a bot car after a target by turning its body and driving its wheels together. Each
 * physics step first updates the cut-in switch, then picks a point from it, and both the yaw and
 * the wheels work towards that same point. Without a target or a rigidbody the step does nothing,
 * so the wheels keep the torques and steering last set.
 */
#include "game/traffic/ai/BotWheelController.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace tarn {

namespace {

constexpr float kKmhPerMs = 3.6f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::vec3 kCenterOfMass{0.0f, -0.5f, 0.0f};  // m
constexpr float kMinAimSqr = 0.01f;                // m²: closer than this there is no direction
constexpr float kTurnSettle = 8.0f;                // per second, towards the yaw rate
constexpr float kStopSettle = 5.0f;                // per second, towards no spin
constexpr float kSlowYawRate = 1.0f;               // rad/s

}  // namespace

void BotWheelController::Start() {
  // A rigidbody assigned beforehand is kept; the car's own is only the fallback.
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rb.Get()) body->SetCenterOfMass(kCenterOfMass);
}

void BotWheelController::UpdateBlockWindow() {
  const engine::Transform* hunted = TargetPlayer.Get();
  // Without a target the switch keeps its last value.
  if (hunted == nullptr) return;
  float start = _offsetZToStartBlock;
  float end = _offsetZToEndBlock;
  // Driving towards −z, "past the target" is below its z.
  if (hunted->forward().z <= 0.0f) {
    start = -start;
    end = -end;
  }
  const float botZ = transform()->position().z;
  const float targetZ = hunted->position().z;
  if (botZ > targetZ + start) hasInterceptedZ = true;
  if (std::abs(botZ - targetZ) > std::abs(end)) hasInterceptedZ = false;
}

glm::vec3 BotWheelController::InterceptPoint() const {
  const engine::Transform* hunted = TargetPlayer.Get();
  const glm::vec3 own = transform()->position();
  if (hunted == nullptr) return own;
  const glm::vec3 at = hunted->position();
  const glm::vec3 forward = hunted->forward();
  if (hasInterceptedZ) {
    // The side is taken along world x. With the bot at x = 3 and the target at x = 0, z = 100,
    // facing +z with its right along +x, the point is x = -2.5, z = 102.
    const float side = own.x >= at.x ? 1.0f : -1.0f;
    return at + forward * CutInAhead - side * hunted->right() * CutInAside;
  }
  // Facing +z, a bot 12 m behind aims 12 m ahead of the target, one 50 m behind aims 20 m ahead,
  // and a level one 5 m. With the bot at x = 0 and the target at x = 3, the point lies at x = 0.9.
  const float lead = engine::Clamp(at.z - own.z, MinLead, MaxLead);
  return {own.x + AcrossShare * (at.x - own.x), at.y + forward.y * lead, at.z + forward.z * lead};
}

void BotWheelController::TurnTowards(const glm::vec3& point, float dt) {
  engine::Rigidbody* body = rb.Get();
  const glm::vec3 to = point - transform()->position();
  glm::vec3 spin = body->angularVelocity();
  if (engine::SqrMagnitude(to) > kMinAimSqr) {
    // Height is left out, so a slope does not count as a turn.
    const glm::vec3 flat{to.x, 0.0f, to.z};
    const float angle = engine::Clamp(engine::SignedAngle(transform()->forward(), flat, kUp), -MaxTurnDegrees,
                                      MaxTurnDegrees);
    // The rate would close the angle in one step: the 10 degree limit over 0.02 s is about 8.7
    // rad/s. The blend below takes only 16% of the way there per such step.
    float rate = angle * engine::Deg2Rad / dt;
    if (engine::Magnitude(body->velocity()) * kKmhPerMs < SharpTurnSpeed)
      rate = engine::Clamp(rate, -kSlowYawRate, kSlowYawRate);
    // Blending the whole vector also damps pitch and roll towards zero.
    spin = engine::Lerp(spin, glm::vec3(0.0f, rate, 0.0f), engine::Clamp01(kTurnSettle * dt));
  } else {
    spin = engine::Lerp(spin, glm::vec3(0.0f), engine::Clamp01(kStopSettle * dt));
  }
  body->SetAngularVelocity(spin);
}

void BotWheelController::Drive(const glm::vec3& point) {
  const engine::Rigidbody* body = rb.Get();
  const glm::vec3 local = transform()->InverseTransformPoint(point);
  // An offset of 2.5 m to the side gives half of the full steering angle, 15 degrees by default.
  const float steer = engine::Clamp(local.x / SteerDistance, -1.0f, 1.0f) * maxSteerAngle;
  float motor = 0.0f;
  float brake = maxBrakeTorque;
  // Beyond the stop distance the brakes are off, and at top speed the motor is cut too, so the car
  // coasts. Within it the brakes hold fully without motor.
  if (engine::Distance(transform()->position(), point) > stopDistance) {
    brake = 0.0f;
    motor = engine::Magnitude(body->velocity()) * kKmhPerMs < maxSpeed ? maxMotorTorque : 0.0f;
  }
  for (engine::WheelCollider* wheel : {frontLeft.Get(), frontRight.Get()})
    if (wheel != nullptr) wheel->steerAngle = steer;
  for (engine::WheelCollider* wheel : {rearLeft.Get(), rearRight.Get()})
    if (wheel != nullptr) wheel->motorTorque = motor;
  for (engine::WheelCollider* wheel : {frontLeft.Get(), frontRight.Get(), rearLeft.Get(), rearRight.Get()})
    if (wheel != nullptr) wheel->brakeTorque = brake;
  // The meshes are siblings of the colliders, not driven by them, so the pose is copied over each
  // step.
  const std::pair<engine::WheelCollider*, engine::Transform*> meshes[] = {
      {frontLeft.Get(), frontLeftMesh.Get()},
      {frontRight.Get(), frontRightMesh.Get()},
      {rearLeft.Get(), rearLeftMesh.Get()},
      {rearRight.Get(), rearRightMesh.Get()}};
  for (const auto& [wheel, mesh] : meshes) {
    if (wheel == nullptr || mesh == nullptr) continue;
    glm::vec3 position;
    glm::quat rotation;
    wheel->GetWorldPose(position, rotation);
    mesh->SetPositionAndRotation(position, rotation);
  }
}

void BotWheelController::FixedUpdate() {
  // TurnTowards and Drive use the rigidbody without testing it and rely on this check.
  if (TargetPlayer.Get() == nullptr || rb.Get() == nullptr) return;
  const float dt = engine::Time::fixedDeltaTime();
  UpdateBlockWindow();
  // The point depends on the switch that UpdateBlockWindow has just set, so the order matters.
  const glm::vec3 point = InterceptPoint();
  TurnTowards(point, dt);
  Drive(point);
}

}  // namespace tarn
