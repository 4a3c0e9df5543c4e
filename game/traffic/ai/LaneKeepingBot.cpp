/*
 * Keeps a car on one of a road's lanes, with the speed limit and wheel commands left to the
 * derived class. DrivingStep probes ahead, then either starts a lane change or slows for what it
 * found and drives on. LaneChangingStep steers for the new lane and sets the state back to Driving
 * once the car is near it. Both rely on currentLane, which switches at the start of a change.
 * TakeBody and SetLines belong before the first step: without a body the speed reads as zero, and
 * without lanes LaneX gives the bot's own x.
 */
#include "game/traffic/ai/LaneKeepingBot.h"

#include <cmath>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/career/AdditionalBotSettings.h"

namespace tarn {

namespace {

constexpr float kLaneChangeHeight = 0.2f;     // m, the expected point's height while changing lane
constexpr float kLaneChangeLookAhead = 0.5f;  // s of the current speed ahead
constexpr float kAvoidApproach = 15.0f;       // per second, towards the avoid point
constexpr float kLaneBoxHalfHeight = 1.5f;    // m

glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }

}  // namespace

void LaneKeepingBot::TakeBody() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rb.Get()) {
    // Parked until the driver launches it.
    body->SetIsKinematic(true);
    // Added to the centre the body already has, so a second call would shift it by centerOfMass
    // again.
    body->SetCenterOfMass(body->centerOfMass() + centerOfMass);
  } else {
    engine::Debug::LogError(std::string("[") + LogName() + "] no rigid body: the bot cannot drive", this);
  }
}

const AdditionalBotSettings& LaneKeepingBot::Distances() const {
  if (additionalBotSettings) return *additionalBotSettings;
  // Built once and kept, so the warning comes with the first fallback only; settings given later
  // still win, as they are checked first.
  if (!_defaults) {
    engine::Debug::LogWarning(std::string("[") + LogName() + "] no bot distances set: the defaults are used",
                              this);
    _defaults = std::make_shared<AdditionalBotSettings>();
  }
  return *_defaults;
}

void LaneKeepingBot::SetLines(const std::vector<engine::Ref<engine::Transform>>& lanes, int currentLine) {
  laneCenters = lanes;
  // An empty list makes this 0, which keeps the clamp's range valid; with five lanes a currentLine
  // of 7 becomes 4.
  const int last = std::max(0, static_cast<int>(laneCenters.size()) - 1);
  currentLane = engine::Clamp(currentLine, 0, last);
  if (laneCenters.empty())
    engine::Debug::LogError(std::string("[") + LogName() + "] no lanes: the bot keeps its line", this);
}

// Gives the sideways share of the direction to the expected point, seen from above: 3 m to the
// right and 4 m ahead gives 3 / 5 = 0.6.
float LaneKeepingBot::CalculateSteering(const glm::vec3& position, const glm::vec3& expectedPosition,
                                        const glm::vec3& rightDirection) {
  const glm::vec2 to = Flat(expectedPosition) - Flat(position);
  const float length = std::sqrt(glm::dot(to, to));
  if (!(length > 0.0f)) return 0.0f;
  return glm::dot(to / length, Flat(rightDirection));
}

float LaneKeepingBot::Speed() const {
  const engine::Rigidbody* body = rb.Get();
  return body != nullptr ? engine::Magnitude(body->velocity()) : 0.0f;
}

// An index out of range or a lane that is gone yields the bot's own x, so callers see no sideways
// error.
float LaneKeepingBot::LaneX(int index) const {
  if (index < 0 || index >= static_cast<int>(laneCenters.size())) return transform()->position().x;
  const engine::Transform* lane = laneCenters[static_cast<std::size_t>(index)].Get();
  return lane != nullptr ? lane->position().x : transform()->position().x;
}

float LaneKeepingBot::SteerInputTowards(const glm::vec3& point) const {
  const glm::vec3 local = transform()->InverseTransformPoint(point);
  const float length = engine::Magnitude(local);
  if (!(length > 0.0f)) return 0.0f;
  return engine::Clamp(local.x / length, -1.0f, 1.0f);
}

BotProbe LaneKeepingBot::FindTargetPointRay() {
  const engine::Transform* t = transform();
  const glm::vec3 position = t->position();
  const glm::vec3 right = t->right();
  const glm::vec3 forward = t->forward();
  const glm::vec3 centre = position + glm::vec3(0.0f, 1.0f, 0.0f) * rayHeight;
  const glm::vec3 origins[] = {centre, centre - right * sideOffset, centre + right * sideOffset};
  const int sides[] = {0, -1, 1};
  const float lookAhead = Distances().GetLookAheadDistance(currentSpeedKmh);

  BotProbe probe;
  bool found = false;
  for (int i = 0; i < 3; ++i) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(origins[i], forward, hit, lookAhead, trafficLayer)) continue;
    if (found && !(hit.distance < probe.distance)) continue;
    found = true;
    probe.distance = hit.distance;
    probe.side = sides[i];
  }

  // The clear-road target lies on the lane's x, ahead along world z and not along the car's
  // heading, so a turned car is steered back. The infinite distance makes SpeedControl return the
  // limit unchanged.
  if (!found) {
    probe.targetPoint = {LaneX(currentLane), position.y, position.z + ClearLaneAhead};
    probe.distance = std::numeric_limits<float>::infinity();
    probe.side = 0;
  } else {
    // Avoid towards the side of the hit only when the road goes on there.
    const float p = position.x + laneCheckHalfWidth * static_cast<float>(probe.side) * right.x;
    // With right.x at 1, a half width of 1.5 and the leftmost lane at x = -6, a left hit seen from
    // x = -5 gives p = -6.5, past that lane, so the side flips to the right. A centre hit stays 0
    // either way.
    const bool keep =
        (probe.side == -1 && !laneCenters.empty() && p > LaneX(0)) ||
        (probe.side == 1 && !laneCenters.empty() && p < LaneX(static_cast<int>(laneCenters.size()) - 1));
    if (!keep) probe.side = -probe.side;
    const glm::vec3 avoid = position + forward * (probe.distance + AvoidLead) +
                            right * (laneCheckHalfWidth * static_cast<float>(probe.side));
    // The fraction is 0.3 at a 0.02 s step, but SteerInputTowards divides by the length, so only
    // the direction of the avoid point affects the steering.
    probe.targetPoint =
        engine::Lerp(position, avoid, engine::Clamp01(kAvoidApproach * engine::Time::fixedDeltaTime()));
  }
  nextPosition = probe.targetPoint;
  return probe;
}

bool LaneKeepingBot::IsLaneClear(int index) const {
  if (index < 0 || index >= static_cast<int>(laneCenters.size())) return false;
  const glm::vec3 position = transform()->position();
  // The box starts at the bot's own z and reaches laneCheckLength ahead, hence half the length in
  // both centre and extent. It is aligned with the world axes, not with the car.
  const glm::vec3 centre{LaneX(index), position.y, position.z + laneCheckLength * 0.5f};
  const glm::vec3 half{laneCheckHalfWidth, kLaneBoxHalfHeight, laneCheckLength * 0.5f};
  return engine::Physics::OverlapBox(centre, half, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), trafficLayer).empty();
}

bool LaneKeepingBot::CanChangeLane(int side) {
  // The lane opposite to side is tried first: -1 tries the right neighbour, then the left. For 0
  // the left one comes first.
  const int order[2] = {side < 0 ? 1 : -1, side < 0 ? -1 : 1};
  for (int step : order) {
    const int candidate = currentLane + step;
    if (candidate < 0 || candidate >= static_cast<int>(laneCenters.size())) continue;
    if (!IsLaneClear(candidate)) continue;
    // Switched at once, so from here LaneX(currentLane) is the place to reach, not where the car
    // is.
    currentLane = candidate;
    currentState = BotState::LaneChanging;
    return true;
  }
  return false;
}

// A limit of 20 with a safe distance of 30, a distance of 15 and a braking factor of 1 gives 20 *
// (1 - 0.5) = 10; a factor of 2 gives 0. At exactly the safe distance nothing is cut, so the speed
// does not jump there.
float LaneKeepingBot::SpeedControl(float limit, float distance) const {
  const float safe = Distances().GetSafeFollowDistance(currentSpeedKmh);
  if (!(safe > 0.0f) || distance > safe) return limit;
  const float braking = Distances().GetBrakingFactor(currentSpeedKmh);
  return limit * engine::Clamp01(1.0f - (1.0f - distance / safe) * braking);
}

void LaneKeepingBot::SteerTowards(float target) {
  const float step = steerSmoothing * engine::Time::fixedDeltaTime();
  currentSteer = engine::MoveTowardsAngle(currentSteer, target, step);
}

void LaneKeepingBot::ApplyToAxles(float steer, float motor, float brake) {
  for (AxleInfo& axle : axles) {
    engine::WheelCollider* wheels[] = {axle.leftWheel.Get(), axle.rightWheel.Get()};
    if (axle.steering)
      for (engine::WheelCollider* wheel : wheels)
        if (wheel != nullptr) wheel->steerAngle = steer;
    if (axle.motor) {
      for (engine::WheelCollider* wheel : wheels)
        if (wheel != nullptr) wheel->motorTorque = motor;
      motorTorque = motor;
    }
    for (engine::WheelCollider* wheel : wheels)
      if (wheel != nullptr) wheel->brakeTorque = brake;
  }
}

void LaneKeepingBot::TryReturnToCenter() {
  if (currentState != BotState::Driving || currentLane == centralLaneIndex) return;
  // One lane per call: from lane 0 with the centre at 2 the bot takes lane 1, and the next move
  // waits until the state is Driving again.
  const int candidate = currentLane + (centralLaneIndex > currentLane ? 1 : -1);
  if (candidate < 0 || candidate >= static_cast<int>(laneCenters.size()) || !IsLaneClear(candidate)) return;
  currentLane = candidate;
  currentState = BotState::LaneChanging;
}

void LaneKeepingBot::DrivingStep() {
  const BotProbe probe = FindTargetPointRay();
  const float steer = SteerInputTowards(probe.targetPoint);
  float limit = LaneSpeedLimit();
  // A lane change leaves the wheels with their last commands until the next step.
  if (probe.distance <= Distances().GetLaneChangeDistance(currentSpeedKmh) && CanChangeLane(probe.side))
    return;
  limit = SpeedControl(limit, probe.distance);
  WheelControl(steer, limit);
}

void LaneKeepingBot::LaneChangingStep() {
  const glm::vec3 position = transform()->position();
  // At 20 m/s the point lies 10 m on, so the approach is shallow; the slower the car, the sharper
  // it steers. The height has no effect, as CalculateSteering looks from above.
  const glm::vec3 expected{LaneX(currentLane), kLaneChangeHeight,
                           position.z + kLaneChangeLookAhead * Speed()};
  const float steer = CalculateSteering(position, expected, transform()->right());
  const BotProbe probe = FindTargetPointRay();
  WheelControl(steer, SpeedControl(LaneSpeedLimit(), probe.distance));
  if (std::abs(position.x - LaneX(currentLane)) < laneChangeThreshold) currentState = BotState::Driving;
}

void LaneKeepingBot::LateUpdate() {
  for (const AxleInfo& axle : axles) {
    const std::pair<engine::Transform*, engine::WheelCollider*> pairs[] = {
        {axle.leftWheelMesh.Get(), axle.leftWheel.Get()}, {axle.rightWheelMesh.Get(), axle.rightWheel.Get()}};
    for (const auto& [mesh, wheel] : pairs) {
      // A missing mesh or collider skips just that wheel.
      if (mesh == nullptr || wheel == nullptr) continue;
      glm::vec3 position;
      glm::quat rotation;
      wheel->GetWorldPose(position, rotation);
      mesh->SetPositionAndRotation(position, rotation);
    }
  }
}

}  // namespace tarn
