/*
 * Drives a racing bot: each FixedUpdate picks a point ahead on the nearest lane, shifts it
 * sideways during a dodge, turns it into steer, motor and brake commands for the wheel handler,
 * and yaws the body towards it. A target has to be set for the step to run, yet the point itself
 * comes from the bot's own pose and the lanes given to SetTarget. The dodge side, its timer and
 * the smoothed point carry over between steps, so CalculateInterceptPoint belongs in a physics
 * step once.
 */
#include "game/traffic/ai/RaceBotController.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Color.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/EditorDrawing.h"
#include "game/traffic/police/IBotWheelHandler.h"

namespace tarn {

namespace {

constexpr float kKmhPerMs = 3.6f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::vec3 kCenterOfMass{0.0f, 0.3f, 0.0f};     // m
const glm::vec3 kCastHalfExtents{0.9f, 0.5f, 1.2f};  // m, about the car's body
constexpr float kCastLift = 0.5f;                    // m above the car's origin
constexpr float kCastDistance = 5.0f;                // m ahead
constexpr float kSideCastAngle = 20.0f;              // degrees either side of straight ahead
constexpr float kBrakeCurve = 8.0f;
constexpr float kOverSpeedBand = 10.0f;  // km/h over the turn speed for the full brake curve
constexpr float kMarkRadius = 0.5f;      // m, the editor's marks

glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

// What one dodge ray met: anything at all, and a car worth dodging.
struct RayResult {
  bool hit = false;
  bool obstacle = false;
};

// The two flags differ for something in the mask without either tag: it cannot start a dodge, but
// it still counts when the side is chosen.
RayResult Cast(const glm::vec3& origin, const glm::vec3& direction, float length, int mask) {
  engine::RaycastHit hit;
  RayResult result;
  if (!engine::Physics::Raycast(origin, direction, hit, length, mask)) return result;
  result.hit = true;
  const engine::Collider* collider = hit.collider();
  result.obstacle = collider != nullptr && (collider->CompareTag(RaceBotController::TrafficTag) ||
                                            collider->CompareTag(RaceBotController::PlayerTag));
  return result;
}

}  // namespace

// Closes the gap from a to b by the same share in equal times, so two half steps land where one
// full step does. With a = 10, b = 0, decay 8 and t = 0.1 the result is 10 * e^-0.8, about 4.5.
float RaceBotController::ExpDecay(float a, float b, float t, float decay) {
  return (a - b) * std::exp(-decay * t) + b;
}

void RaceBotController::Awake() {
  if (!botRb) botRb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = botRb.Get()) body->SetCenterOfMass(kCenterOfMass);
  if (botWheelHandler == nullptr) botWheelHandler = GetComponent<IBotWheelHandler>();
}

void RaceBotController::SetTarget(engine::Transform* newTarget,
                                  std::vector<engine::Ref<engine::Transform>> lanes) {
  target = newTarget;
  targetrb = newTarget != nullptr ? newTarget->GetComponentInParent<engine::Rigidbody>() : nullptr;
  _lanes = std::move(lanes);
}

// Takes the lane whose origin is nearest seen from above, z included. With no usable lane it
// returns the bot's own position, so the aim keeps the present x.
glm::vec3 RaceBotController::LaneCentre() const {
  const glm::vec3 own = transform()->position();
  glm::vec3 best = own;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const engine::Ref<engine::Transform>& ref : _lanes) {
    const engine::Transform* lane = ref.Get();
    if (lane == nullptr) continue;
    const glm::vec3 p = lane->position();
    const float d = engine::SqrMagnitude(Flat(p - own));
    if (d < bestDistance) {
      bestDistance = d;
      best = p;
    }
  }
  return best;
}

glm::vec3 RaceBotController::CalculateInterceptPoint() {
  const engine::Transform* t = transform();
  const glm::vec3 p = t->position();
  const glm::vec3 forward = t->forward();
  const glm::vec3 right = t->right();
  const float dt = engine::Time::fixedDeltaTime();
  // Only x comes from the lane; height and z follow the car's heading.
  _forwardPoint = {LaneCentre().x, p.y + forward.y * lookAheadDistance, p.z + forward.z * lookAheadDistance};

  const glm::vec3 origin = p + kUp * data->rayHeight;
  const float side = data->sideAvoidOffset;
  const RayResult centre = Cast(origin, forward, data->rayDistance, data->trafficLayer);
  const RayResult left = Cast(origin - right * side, forward, data->rayDistance, data->trafficLayer);
  const RayResult rightRay = Cast(origin + right * side, forward, data->rayDistance, data->trafficLayer);
  if (centre.obstacle || left.obstacle || rightRay.obstacle) {
    // A hit on the left sends the bot right (1); a hit in the centre or on the right without one
    // on the left sends it left (-1). With all three rays blocked the side is drawn at random.
    int direction = left.hit ? 1 : -1;
    if (centre.hit && left.hit && rightRay.hit) direction = engine::Random::value() > 0.5f ? 1 : -1;
    avoidanceDirection = direction;
    avoidanceTimer = avoidanceMemoryTime;
  } else {
    // The dodge is held for avoidanceMemoryTime after the last sighting, so it does not end the
    // moment the rays lose the car.
    avoidanceTimer -= dt;
    if (avoidanceTimer <= 0.0f) avoidanceDirection = 0;
  }

  const glm::vec3 aim = _forwardPoint + right * side * static_cast<float>(avoidanceDirection);
  // The clamp keeps a long step from overshooting the aim, and the easing softens sudden changes
  // of side.
  lastInterceptPoint = engine::Lerp(lastInterceptPoint, aim, engine::Clamp01(AimFollowRate * dt));
  return lastInterceptPoint;
}

float RaceBotController::TurnSpeed(float steerDegrees, const BotMovementSettingsSO& settings) {
  const float span = settings.maxSteerAngle - StraightSteer;
  // Steer up to StraightSteer gives t = 0 and the full maxSpeed; full lock gives t = 1 and
  // SlowestTurnShare of it. If that share were 0.4, a steer halfway between would give 0.7. The
  // test on span avoids a division by zero.
  const float t = span != 0.0f ? engine::Clamp01((std::abs(steerDegrees) - StraightSteer) / span) : 0.0f;
  return settings.maxSpeed * (SlowestTurnShare + (1.0f - SlowestTurnShare) * (1.0f - t));
}

AICommand RaceBotController::ComputeCommand(const glm::vec3& interceptPoint) const {
  AICommand command;
  if (!movementSettings) return command;
  const BotMovementSettingsSO& move = *movementSettings;
  const glm::vec3 local = transform()->InverseTransformPoint(interceptPoint);
  command.SteerAngle = engine::Clamp(local.x / SteerDistance, -1.0f, 1.0f) * move.maxSteerAngle;
  command.MotorTorque = move.maxMotorTorque;
  if (std::abs(command.SteerAngle) <= StraightSteer) return command;
  const engine::Rigidbody* body = botRb.Get();
  const float speed = body != nullptr ? engine::Magnitude(body->velocity()) * kKmhPerMs : 0.0f;
  const float turnSpeed = TurnSpeed(command.SteerAngle, move);
  if (speed > turnSpeed) {
    command.MotorTorque = move.maxMotorTorque * 0.5f;
    // The curve rises fast: 1 km/h over the turn speed gives 1 - e^-0.8, about 0.55 of half the
    // maximum brake, and 5 km/h over gives about 0.98 of it.
    command.BrakeTorque =
        0.5f * move.maxBrakeTorque *
        (1.0f - std::exp(-kBrakeCurve * engine::Clamp01((speed - turnSpeed) / kOverSpeedBand)));
  }
  return command;
}

bool RaceBotController::IsBlocked() const {
  const engine::Transform* t = transform();
  const glm::vec3 origin = t->position() + kUp * kCastLift;
  const glm::quat orientation = t->rotation();
  const glm::vec3 forward = t->forward();
  // Straight ahead is swept first, then 20 degrees to either side. The box keeps the car's
  // orientation in all three, and the first hit ends the search.
  for (const float angle : {0.0f, -kSideCastAngle, kSideCastAngle}) {
    const glm::vec3 direction = engine::AngleAxis(angle, kUp) * forward;
    if (engine::Physics::BoxCast(origin, kCastHalfExtents, direction, orientation, kCastDistance,
                                 obstacleLayer))
      return true;
  }
  return false;
}

void RaceBotController::RotateTowards(const glm::vec3& point, float dt) {
  // Both botRb and data are dereferenced here, so a caller must have tested them, as FixedUpdate
  // does.
  PoliceInterceptController::YawTowards(*botRb.Get(), *transform(), *data, point, dt);
}

void RaceBotController::FixedUpdate() {
  if (botRb.Get() == nullptr || botWheelHandler == nullptr || target.Get() == nullptr || !data ||
      !movementSettings)
    return;
  const float dt = engine::Time::fixedDeltaTime();
  const glm::vec3 point = CalculateInterceptPoint();
  const AICommand command = ComputeCommand(point);
  botWheelHandler->ApplySteer(command.SteerAngle);
  botWheelHandler->ApplyMotorTorque(command.MotorTorque);
  botWheelHandler->ApplyBrakeTorque(command.BrakeTorque);
  botWheelHandler->UpdateWheels();
  RotateTowards(point, dt);
  static_cast<void>(IsBlocked());
}

void RaceBotController::OnDrawGizmos() const {
  // Put back at the end, so these colours do not carry over to whatever is drawn next.
  const engine::Color previous = engine::EditorDrawing::color();
  engine::EditorDrawing::SetColor(engine::Color::yellow());
  engine::EditorDrawing::DrawWireSphere(_forwardPoint, kMarkRadius);
  engine::EditorDrawing::SetColor(engine::Color::red());
  engine::EditorDrawing::DrawWireSphere(lastInterceptPoint, kMarkRadius);
  engine::EditorDrawing::SetColor(previous);
}

}  // namespace tarn
