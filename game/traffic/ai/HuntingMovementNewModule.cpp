/*
 * Moves a hunting bot along the road's lines by writing its body's velocity and rotation directly.
 * Each physics step scans ahead for an obstacle, which may change the current line, then derives
 * the allowed speed from the free distance and, in hard mode, from a catch-up factor. The current
 * speed moves towards that limit, and the offset to the line sets steering, sideways speed and
 * heading. The lines are taken as running along world z, with their x telling them apart.
 */
#include "game/traffic/ai/HuntingMovementNewModule.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/modes/hunting/BotWings.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"

namespace tarn {

namespace {
constexpr float kKmhPerMs = 3.6f;
}  // namespace

HuntingMovementNewModule::HuntingMovementNewModule(AICarBase* car, engine::Transform* player,
                                                   const MovementSettings& movement)
    : _car(car), _movment(movement), _player(player) {
  // The setting is in km/h while the body moves in m/s: 90 becomes 25. Only this module's copy is
  // converted.
  _movment.MaxAllowedSpeed = movement.MaxAllowedSpeed / kKmhPerMs;
  _detectorLayers = engine::LayerMask::GetMask({"TrafficCar", "Kestro_Vehicle"});
  // Without a linker or traffic manager there are no lines, so no current line is found and
  // OnFixedUpdate stops after its scan.
  if (Linker* linker = Linker::Instance())
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get()) _lines = traffic->Lines();
  if (car == nullptr) return;
  if (BotWings* wings = car->GetComponent<BotWings>()) wings->EnableWings(true);
  _currentLine = NearestLine(_lines, car->transform()->position());
}

// Null entries are skipped, the first of two equally near lines wins, and an empty list gives
// null.
LinesData* HuntingMovementNewModule::NearestLine(const std::vector<engine::Ref<LinesData>>& lines,
                                                 const glm::vec3& position) {
  LinesData* best = nullptr;
  float bestDistance = 0.0f;
  for (const engine::Ref<LinesData>& ref : lines) {
    LinesData* line = ref.Get();
    if (line == nullptr) continue;
    const float distance = engine::Distance(line->Origin(), position);
    if (best == nullptr || distance < bestDistance) {
      best = line;
      bestDistance = distance;
    }
  }
  return best;
}

void HuntingMovementNewModule::SetHardMode(const HardBotSettings& settings) {
  _hardBotSettings = settings;
  _isHardMode = true;
}

void HuntingMovementNewModule::ScanObstacles(float dt) {
  _laneChangeTimer -= dt;
  _resetLastLineTimer -= dt;
  // This timer runs on its own and is not restarted by a lane change, so a line may be barred for
  // less than the full LastLineMemory.
  if (_resetLastLineTimer <= 0.0f) {
    _lastLine.Reset();
    _resetLastLineTimer = LastLineMemory;
  }
  const engine::Transform* t = _car->transform();
  // The cast starts 0.8 m up and 0.5 m ahead of the car's origin.
  const glm::vec3 origin = t->position() + 0.8f * t->up() + 0.5f * t->forward();
  engine::RaycastHit hit;
  // A ray distance of zero or less turns obstacle detection off.
  _hasObstacle = _movment.MaxRayDistance > 0.0f &&
                 engine::Physics::BoxCast(origin, halfBoxForObstacles, t->forward(), hit, t->rotation(),
                                          _movment.MaxRayDistance, _detectorLayers);
  _distanceToObstacle = _hasObstacle ? hit.distance : std::numeric_limits<float>::max();
  if (_hasObstacle && _laneChangeTimer <= 0.0f) {
    TrySwitchLane();
    // The cooldown starts even when no line was free, so a blocked bot does not repeat the overlap
    // tests each step.
    _laneChangeTimer = _movment.LaneChangeCooldown;
  }
}

bool HuntingMovementNewModule::IsLineFree(const LinesData& line) const {
  const engine::Transform* t = _car->transform();
  // The box stands on the other line's x but beside the car, 2 m further along world z, so it
  // tests the space the car would move into.
  const glm::vec3 at{line.Origin().x, t->position().y + 1.0f, t->position().z + 2.0f};
  return engine::Physics::OverlapBox(at, halfBoxForLine, t->rotation(), _detectorLayers).empty();
}

void HuntingMovementNewModule::TrySwitchLane() {
  LinesData* current = _currentLine.Get();
  if (current == nullptr) return;
  LinesData* left = current->leftLine.Get();
  LinesData* right = current->rightLine.Get();
  // The line just left is barred for a while, which keeps the bot from swinging back and forth
  // between two lines.
  if (left != nullptr && left == _lastLine.Get()) left = nullptr;
  if (right != nullptr && right == _lastLine.Get()) right = nullptr;
  const bool leftFree = left != nullptr && IsLineFree(*left);
  const bool rightFree = right != nullptr && IsLineFree(*right);

  LinesData* winner = nullptr;
  const engine::Transform* player = _player.Get();
  // With both sides free the line nearer the player wins; if the player is gone, the left one is
  // taken.
  if (leftFree && rightFree && player != nullptr) {
    const glm::vec3 target = player->position();
    // A tie goes right.
    winner =
        engine::Distance(left->Origin(), target) < engine::Distance(right->Origin(), target) ? left : right;
  } else if (leftFree) {
    winner = left;
  } else if (rightFree) {
    winner = right;
  }
  if (winner == nullptr) return;
  // The old line must be remembered before the current one is replaced.
  _lastLine = current;
  _currentLine = winner;
}

void HuntingMovementNewModule::UpdateCatchUp(float dt) {
  if (_isHardMode && _hardBotSettings) {
    const HardBotSettings& hard = *_hardBotSettings;
    const float d = std::max(0.0f, hard.DistanceToCatchUp);
    const glm::vec3 v = _player->position() - _car->transform()->position();
    const glm::vec3 forward = _car->transform()->forward();
    // The length test comes first because a vector of almost no length cannot be normalized.
    const bool ahead = engine::Magnitude(v) >= 0.00001f && engine::Dot(engine::Normalize(v), forward) > 0.0f;
    const float lead = engine::Dot(v, forward);
    // With a catch-up distance of 10 m, a maximum distance of 100 m and a player 60 m ahead, the
    // factor is 50 / 100 + 1 = 1.5, if the multiplier limit allows it.
    if (ahead && lead > d && hard.MaxDistanceToCatchUp > 0.0f)
      _targetCatchUpFactor = engine::Clamp(std::abs(lead - d) / hard.MaxDistanceToCatchUp + 1.0f, 1.0f,
                                           std::max(1.0f, hard.MaxCatchUpSpeedMultiplier));
  }
  float rate = 1.0f;
  // Rising and falling use separate rates, so the boost can build up at another pace than it
  // fades.
  if (_hardBotSettings)
    rate = _smoothCatchUpFactor <= _targetCatchUpFactor ? _hardBotSettings->MaxCatchMultiplierSmoothing
                                                        : _hardBotSettings->MinCatchMultiplierSmoothing;
  _smoothCatchUpFactor = engine::MoveTowards(_smoothCatchUpFactor, _targetCatchUpFactor, rate * dt);
}

void HuntingMovementNewModule::OnFixedUpdate() {
  AICarBase* car = _car.Get();
  engine::Rigidbody* body = car != nullptr ? car->Rigidbody() : nullptr;
  if (body == nullptr) return;
  const float dt = engine::Time::fixedDeltaTime();

  // The scan runs first, so a lane change takes effect in this same step.
  ScanObstacles(dt);
  LinesData* line = _currentLine.Get();
  // UpdateCatchUp reads the player without a test of its own and relies on this one.
  if (line == nullptr || !_player) return;

  float allowed = _movment.MaxAllowedSpeed;
  // An obstacle 10 m away on a 40 m ray leaves a quarter of the speed: 25 m/s becomes 6.25.
  if (_hasObstacle && _movment.MaxRayDistance > 0.0f)
    allowed *= engine::Clamp01(_distanceToObstacle / _movment.MaxRayDistance);

  UpdateCatchUp(dt);
  _currentAcceleration = _movment.Acceleration;
  _currentMaxAllowedSpeed = _movment.MaxAllowedSpeed * _smoothCatchUpFactor;
  if (_isHardMode && _hardBotSettings && !_hasObstacle) {
    const float span = _hardBotSettings->MaxCatchUpSpeedMultiplier - 1.0f;
    // Shows how much of the boost is in use: a factor of 1.5 with a limit of 2 gives 0.5. A limit
    // of exactly 1 would divide by zero, hence the test.
    const float t = span == 0.0f ? 0.0f : engine::Clamp01((_smoothCatchUpFactor - 1.0f) / span);
    // With an acceleration of 10, a multiplier of 3 and t = 0.5 the result is 20.
    _currentAcceleration =
        _movment.Acceleration +
        (_movment.Acceleration * _hardBotSettings->CatchUpAccelerationMultiplier - _movment.Acceleration) * t;
    allowed *= _smoothCatchUpFactor;
  }

  _lerpSpeed = allowed > _currentSpeed ? _currentAcceleration : _movment.Deceleration;
  _currentSpeed = engine::Clamp(engine::MoveTowards(_currentSpeed, allowed, _lerpSpeed * dt), 0.0f,
                                std::max(0.0f, _currentMaxAllowedSpeed));

  const engine::Transform* t = car->transform();
  const float dx = line->Origin().x - t->position().x;
  const float steer = engine::Clamp(_movment.SteeringIntensity * dx, -MaxSteerAngle, MaxSteerAngle);
  const auto& wheels = car->WheelColliders();
  // Only the first two colliders steer; BuildAICar adds the front pair first.
  for (std::size_t i = 0; i < wheels.size() && i < 2; ++i)
    if (engine::WheelCollider* wheel = wheels[i].Get()) wheel->steerAngle = steer;

  // The sideways speed reaches its limit at 1 m of offset. With LaneChangeSpeed at 4, half a metre
  // gives 2 m/s, so the car slows as it nears the line.
  const float sideways =
      engine::Clamp(dx * _movment.LaneChangeSpeed, -_movment.LaneChangeSpeed, _movment.LaneChangeSpeed);
  glm::vec3 target = t->forward() * _currentSpeed + t->right() * sideways;
  const glm::vec3 velocity = body->velocity();
  // The vertical speed is kept, so gravity and bumps still act on the car.
  target.y = velocity.y;
  body->SetVelocity(engine::Lerp(velocity, target, engine::Clamp01(_movment.VelocityLerpCoef * dt)));
  body->SetAngularVelocity(
      engine::Lerp(body->angularVelocity(), glm::vec3(0.0f), engine::Clamp01(AngularDamping * dt)));

  // Below this speed the heading is left alone, so a standing car does not pivot on the spot.
  if (_currentSpeed > MinHeadingSpeed) {
    const float yaw = engine::Clamp(HeadingPerMetre * dx, -MaxHeadingYaw, MaxHeadingYaw);
    // The goal is a yaw measured from world +z with no pitch or roll, so this also levels the car.
    body->MoveRotation(engine::Lerp(body->rotation(), engine::Euler(0.0f, yaw, 0.0f), HeadingRate * dt));
  }
}

}  // namespace tarn
