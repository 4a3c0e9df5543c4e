/*
 * Drives a racer by a state machine that takes one step per FixedUpdate. Awake takes the body
 * before SetConfig gives it its mass, and Init then launches it. Each step measures the speed,
 * checks for a stall, now and then tries to return to the centre, and runs the step of the current
 * state. A stall leads to Stuck, whose handler starts the Recover coroutine, and that goes back to
 * Driving with the direction flipped.
 */
#include "game/traffic/ai/AICarController.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

constexpr float kKmhPerMs = 3.6f;

}  // namespace

void AICarController::Awake() {
  TakeBody();
  SetConfig(_defaultConfig);
}

void AICarController::SetConfig(const AICarConfig& config) {
  _currentConfig = config;
  if (engine::Rigidbody* body = rb.Get()) body->SetMass(_currentConfig.mass);
}

void AICarController::Init() {
  if (stuckCoroutine) engine::StopCoroutine(*this, stuckCoroutine);
  stuckCoroutine = {};
  _moveDirection = MoveDirection::Forward;
  stuckTimer = 0.0f;
  if (engine::Rigidbody* body = rb.Get()) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetIsKinematic(false);
    // Set after the body has turned dynamic, since a kinematic body is not moved by its velocity.
    body->SetVelocity(transform()->forward() * startDesiredSpeed);
  }
  SetEnabled(true);
  currentState = BotState::Driving;
}

void AICarController::Broken() { currentState = BotState::Broken; }

glm::vec3 AICarController::Position() const { return transform()->position(); }

// The config holds km/h: 150 gives about 41.7 m/s.
float AICarController::GetSpeedLimit() const { return _currentConfig.maxSpeedKmh / kKmhPerMs; }

void AICarController::WheelControl(float steerInput, float targetSpeed) {
  const float diff = targetSpeed - Speed();
  float motor = 0.0f, brake = 0.0f;
  // Motor and brake exclude each other, and within the dead band both stay zero and the car
  // coasts. Torque grows with the gap from at least MinMotorTorque, but the config's maximum is
  // applied last and wins if it is lower.
  if (diff > SpeedDeadBand) {
    motor = std::min(std::max(diff * MinTorqueDiffGain, MinMotorTorque), _currentConfig.maxMotorTorque);
    motor *= Direction();
  } else if (diff < -SpeedDeadBand) {
    brake = std::min(-diff * BrakeGain, maxBrakeTorque);
  }
  SteerTowards(Direction() * steerInput * maxSteeringAngle);
  ApplyToAxles(currentSteer, motor, brake);
}

void AICarController::CheckStuck(float dt) {
  // The timer stands still while a recovery runs, so the slow start of backing away does not count
  // as a new stall.
  if (_currentConfig.stuckBehaviour != StuckBeahaviourType::MoveBackwards || stuckCoroutine) return;
  if (Speed() < minStuckSpeed) {
    stuckTimer += dt;
  } else {
    stuckTimer = 0.0f;
  }
  if (stuckTimer >= stuckTimeThreshold) currentState = BotState::Stuck;
}

void AICarController::HandleStuckState() {
  const float now = engine::Time::time();
  // A recovery begun at 10 s bars the next one until 13 s; calls before that change nothing.
  if (stuckCoroutine || now - lastStuckTime < stuckCooldown) return;
  engine::Debug::Log("[BOT] HandleStuckState called at " + engine::ToStringShortest(now), this);
  lastStuckTime = now;
  stuckCoroutine = engine::StartCoroutine(*this, Recover());
}

engine::Task<> AICarController::Recover() {
  stuckTimer = 0.0f;
  _moveDirection =
      _moveDirection == MoveDirection::Forward ? MoveDirection::Backward : MoveDirection::Forward;
  // Driving resumes before the wait, so the normal driving step runs with the flipped direction
  // for ReverseDuration. Clearing the handle afterwards lets CheckStuck count again.
  currentState = BotState::Driving;
  co_await engine::WaitForSeconds(ReverseDuration);
  stuckCoroutine = {};
  _moveDirection = MoveDirection::Forward;
}

void AICarController::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  currentSpeedKmh = Speed() * kKmhPerMs;
  if (currentState == BotState::Broken) {
    if (stuckCoroutine) engine::StopCoroutine(*this, stuckCoroutine);
    stuckCoroutine = {};
    // A target speed of minus the top speed always lands on the brake.
    WheelControl(0.0f, -_currentConfig.maxSpeedKmh);
    // Leaving here keeps CheckStuck from replacing Broken with Stuck once the car has slowed down.
    return;
  }
  CheckStuck(dt);
  centerCheckTimer += dt;
  if (centerCheckTimer >= centerCheckInterval) {
    centerCheckTimer = 0.0f;
    TryReturnToCenter();
  }
  switch (currentState) {
    case BotState::Stuck:
      HandleStuckState();
      break;
    case BotState::Driving:
      DrivingStep();
      break;
    case BotState::LaneChanging:
      LaneChangingStep();
      break;
    case BotState::Broken:
      break;
  }
}

}  // namespace tarn
