/*
 * Turns a wanted speed and steer into wheel torques for a lane-keeping car, and gets the car going
 * again when it has stood still too long. A normal physics step measures the body's speed, updates
 * the stuck and centring timers, then runs the step of the current state. The stuck state starts
 * the Recover coroutine, which spans several frames and hands back to driving. The stucked flag
 * joins the two: while it is set FixedUpdate does nothing, so no control acts on the body being
 * moved.
 */
#include "game/traffic/ai/TrafficBotController.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/text/Format.h"
#include "game/modes/career/AdditionalBotSettings.h"
#include "game/modes/career/CareerBotSettingsData.h"

namespace tarn {

namespace {

constexpr float kKmhPerMs = 3.6f;
constexpr float kAngularDamping = 0.95f;  // per step above the limit
constexpr float kAngularLimit = 0.5f;     // rad/s

}  // namespace

void TrafficBotController::Awake() { TakeBody(); }

// Converts to m/s: the default 180 km/h gives 180 / 3.6 = 50 m/s.
float TrafficBotController::LaneSpeedLimit() const { return desiredSpeedKmh / kKmhPerMs; }

void TrafficBotController::SetBotSettings(const Career::BotRaceSettings& settings,
                                          engine::Transform* /*target*/) {
  maxMotorTorque = settings.MaxMotorTorque();
  desiredSpeedKmh = settings.DesiredSpeedKmh();
  startDesiredSpeed = settings.StartSpeed();
}

void TrafficBotController::Init() {
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr) return;
  body->SetVelocity(glm::vec3(0.0f));
  body->SetAngularVelocity(glm::vec3(0.0f));
  // Released before the start speed is set, because a kinematic body does not move by its
  // velocity.
  body->SetIsKinematic(false);
  body->SetVelocity(transform()->forward() * startDesiredSpeed);
}

void TrafficBotController::WheelControl(float steerInput, float targetSpeed) {
  const float speed = Speed();
  const float diff = targetSpeed - speed;
  float motor = 0.0f, brake = 0.0f;
  if (diff > SpeedDeadBand) {
    // The cap is applied last, so maxMotorTorque wins even where MinMotorTorque is larger.
    motor = std::min(std::max(diff * MinTorqueDiffGain, MinMotorTorque), maxMotorTorque);
  } else if (diff < -SpeedDeadBand) {
    brake = std::min(-diff * BrakeGain, maxBrakeTorque);
  }
  SteerTowards(maxSteeringAngle * steerInput);
  // A slow bot always gets a fifth of its torque, so it never sits on a small deficit.
  const float applied = speed < LowSpeed ? std::max(motor, maxMotorTorque / 5.0f) : motor;
  ApplyToAxles(currentSteer, applied, brake);
}

void TrafficBotController::CheckStuck(float dt) {
  if (_disableStuckCheck) return;
  engine::Rigidbody* body = rb.Get();
  const float speed = body != nullptr ? engine::Magnitude(body->velocity()) : 0.0f;
  // Without a body the speed counts as 0 and the timer can build up; a single step at or above the
  // minimum sets it back to zero.
  if (speed < minStuckSpeed) {
    stuckTimer += dt;
  } else {
    stuckTimer = 0.0f;
  }
  if (stuckTimer >= stuckTimeThreshold) currentState = BotState::Stuck;
}

void TrafficBotController::HandleStuckState() {
  const float now = engine::Time::time();
  if (stucked || now - lastStuckTime < stuckCooldown) return;
  engine::Debug::Log("[BOT] HandleStuckState called at " + engine::ToStringShortest(now), this);
  lastStuckTime = now;
  // Raised before the coroutine starts and taken back if none was started, since FixedUpdate would
  // otherwise return early for good.
  stucked = true;
  stuckCoroutine = engine::StartCoroutine(*this, Recover());
  if (!stuckCoroutine) stucked = false;
}

engine::Task<> TrafficBotController::Recover() {
  engine::Rigidbody* body = rb.Get();
  if (body != nullptr) {
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
    body->SetIsKinematic(true);
  }
  co_await engine::NextFrame();

  const glm::vec3 position = transform()->position();
  float laneY = position.y;
  if (currentLane >= 0 && currentLane < static_cast<int>(laneCenters.size()))
    if (const engine::Transform* lane = laneCenters[static_cast<std::size_t>(currentLane)].Get())
      laneY = lane->position().y;
  // The bot's own body is left out: the ray starts above the lane the car may stand on.
  const int mask = engine::Physics::DefaultRaycastLayers & ~(1 << gameObject()->layer());
  engine::RaycastHit hit;
  float y = position.y;
  // From 2 m above the lane a 10 m ray reaches 8 m below it; when nothing is hit the car keeps its
  // own height.
  if (engine::Physics::Raycast({LaneX(currentLane), laneY + RecoveryRayLift, position.z}, {0.0f, -1.0f, 0.0f},
                               hit, RecoveryRayLength, mask))
    y = hit.point.y;
  const glm::vec3 at{LaneX(currentLane), y, position.z};
  const glm::quat road(1.0f, 0.0f, 0.0f, 0.0f);
  transform()->SetPositionAndRotation(at, road);
  // Transform and body get the same pose, so the next physics step cannot pull the car back to the
  // old one.
  if (body != nullptr) {
    body->SetPosition(at);
    body->SetRotation(road);
  }
  co_await engine::NextFrame();

  if (body != nullptr) {
    body->SetIsKinematic(false);
    body->SetVelocity(transform()->forward() * startDesiredSpeed);
  }
  co_await engine::NextFrame();

  // Without this reset a car that is still slow would be over the threshold again at the next
  // check.
  stuckTimer = 0.0f;
  stucked = false;
  currentState = BotState::Driving;
}

void TrafficBotController::FixedUpdate() {
  if (stucked) return;
  const float dt = engine::Time::fixedDeltaTime();
  engine::Rigidbody* body = rb.Get();
  currentSpeedKmh = body != nullptr ? engine::Magnitude(body->velocity()) * kKmhPerMs : 0.0f;
  // Runs before the switch, so a car found stuck is handled in this same step.
  CheckStuck(dt);
  if (needToChangeLineByTime) {
    centerCheckTimer += dt;
    if (centerCheckTimer >= centerCheckInterval) {
      centerCheckTimer = 0.0f;
      TryReturnToCenter();
    }
  }
  switch (currentState) {
    case BotState::Stuck:
      HandleStuckState();
      break;
    case BotState::LaneChanging:
      LaneChangingStep();
      break;
    case BotState::Driving:
      DrivingStep();
      break;
    case BotState::Broken:
      break;
  }
  // A soft limit: a step takes 5 % off, so a spin of 1 rad/s with nothing else acting needs 14
  // steps to fall below 0.5.
  if (controlAngularVelocity && body != nullptr && engine::Magnitude(body->angularVelocity()) > kAngularLimit)
    body->SetAngularVelocity(body->angularVelocity() * kAngularDamping);
}

}  // namespace tarn
