/*
 * Runs one police car through physics callbacks: triggers and collisions only set flags and
 * timers, and FixedUpdate does the driving. SetTarget supplies the hunted transform, body and
 * controller; whether a controller was found decides between ramming with closing limits and plain
 * braking near the target. A normal step sums the offsets into one point, turns it into a command,
 * sends that to the wheels and then yaws the body. A stuck car takes the turn-back path instead,
 * which moves the body directly and sends the wheels zeros. The last motor torque, the push
 * cooldown and the dodge timer carry over between steps, so the order in which they are changed
 * matters.
 */
#include "game/traffic/police/PoliceInterceptController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/traffic/police/IBotWheelHandler.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn {

namespace {

constexpr float kKmhPerMs = 3.6f;
const glm::vec3 kUp{0.0f, 1.0f, 0.0f};
const glm::vec3 kCastHalfExtents{0.9f, 0.5f, 1.2f};  // m, about the car's body
constexpr float kCastLift = 0.5f;                    // m above the car's origin
constexpr float kSideCastAngle = 20.0f;              // degrees either side of straight ahead
const glm::vec3 kCenterOfMass{0.0f, 0.25f, 0.0f};    // m
// The exponent is this value times own speed over top speed, so at half of top speed the chase
// keeps exp(-4), about 2% of its torque, and the push exp(-2), about 14%.
constexpr float kChaseDecay = -8.0f;                 // motor fade with own speed while chasing
constexpr float kPushDecay = -4.0f;                  // the same while pushing forward
// Shapes the brake as 1 - exp(-8 * (1 - x)): almost full at x = 0, still 98% at x = 0.5, 55% at x
// = 0.9 and zero at x = 1.
constexpr float kBrakeCurve = 8.0f;
constexpr float kCatchHoldSpeed = 20.0f;      // km/h at which holding a caught car stops braking
constexpr float kHoldOffSpeed = 50.0f;        // km/h at which holding off stops braking
constexpr float kTargetSpeedScale = 200.0f;   // km/h of the target at full aggression
constexpr float kMinChaseMotor = 200.0f;      // N·m
constexpr float kSteerDistance = 5.0f;        // m of sideways offset for a full steer
constexpr float kClosingBand = 10.0f;         // km/h over which the motor fades near the limit
constexpr float kClosingBrakeBand = 30.0f;    // km/h over which the brake comes in past it
constexpr float kNearBrakeBand = 40.0f;       // km/h
constexpr float kDefaultWheelRadius = 0.43f;  // m
constexpr float kMinRiseTime = 0.05f;         // s
constexpr float kTurnSettle = 8.0f;           // per second, towards the yaw rate
constexpr float kSlowYawRate = 1.0f;          // rad/s below the sharp-turn speed
constexpr float kMinAim = 0.1f;               // m: closer than this there is no direction
constexpr float kFanMargin = 0.05f;           // m round the dodge rays' box

glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

}  // namespace

// Gives a at t = 0 and nears b as decay * t grows. Being exponential, two steps of t / 2 end where
// one step of t does, so the result does not depend on the step length.
float PoliceInterceptController::ExpDecay(float a, float b, float t, float decay) {
  return (a - b) * std::exp(-decay * t) + b;
}

void PoliceInterceptController::Awake() {
  if (!rb) rb = GetComponent<engine::Rigidbody>();
  if (engine::Rigidbody* body = rb.Get()) body->SetCenterOfMass(kCenterOfMass);
  wheelHandler = dynamic_cast<IBotWheelHandler*>(wheelHandlerSource.Get());
}

// The pose goes to both the transform and the body so that the two agree, and activation comes
// last, once the pose and velocities are in place.
void PoliceInterceptController::Initialize(const glm::vec3& position, const glm::quat& rotation) {
  transform()->SetPositionAndRotation(position, rotation);
  if (engine::Rigidbody* body = rb.Get()) {
    body->SetPosition(position);
    body->SetRotation(rotation);
    body->SetVelocity(glm::vec3(0.0f));
    body->SetAngularVelocity(glm::vec3(0.0f));
  }
  // The throttle ramp in ComputeCommand climbs from this value, so a car placed anew pulls away
  // from zero torque.
  _currentMotor = 0.0f;
  gameObject()->SetActive(true);
}

// The old body and controller are dropped before the lookup, so a new target that lacks either
// cannot be paired with the previous one's. Without a body the target counts as standing still.
void PoliceInterceptController::SetTarget(engine::Transform* newTarget) {
  target = newTarget;
  targetrb = nullptr;
  _targetCar = nullptr;
  if (newTarget == nullptr) return;
  targetrb = newTarget->GetComponentInParent<engine::Rigidbody>();
  _targetCar = newTarget->GetComponentInParent<Kestro_CarController>();
}

// Setting the flag on every stay, not just on entry, restores it when one tagged collider leaves
// while another is still inside.
void PoliceInterceptController::OnTriggerStay(engine::Collider& other) {
  if (other.gameObject()->CompareTag(PlayerTag)) InCatchRange = true;
}

void PoliceInterceptController::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject()->CompareTag(PlayerTag)) InCatchRange = false;
}

void PoliceInterceptController::OnCollisionEnter(const engine::Collision& collision) {
  const engine::Rigidbody* hunted = targetrb.Get();
  if (hunted == nullptr || collision.rigidbody() != hunted || !_targetCar) return;
  const float preset = BehaviorPreset ? BehaviorPreset->pushCooldownDuration : 0.0f;
  // Taking the largest value means a new hit can lengthen a running cooldown but not shorten it.
  // While it runs, ComputeCommand pushes softly instead of ramming.
  pushCooldownTimer = std::max({pushCooldownTimer, preset, _minRamCooldown});
}

// Only the cast direction turns by 20 degrees; the box keeps the car's own orientation. With a
// half length of 1.2 m and a 5 m cast, the straight probe reaches 6.2 m ahead of the car's origin.
// The first hit ends the search.
bool PoliceInterceptController::IsBlocked() const {
  const engine::Transform* t = transform();
  const glm::vec3 origin = t->position() + kUp * kCastLift;
  const glm::quat orientation = t->rotation();
  const glm::vec3 forward = t->forward();
  const int mask = engine::LayerMask::GetMask({BlockLayer});
  for (const float angle : {0.0f, -kSideCastAngle, kSideCastAngle}) {
    const glm::vec3 direction = engine::AngleAxis(angle, kUp) * forward;
    if (engine::Physics::BoxCast(origin, kCastHalfExtents, direction, orientation, BlockCastDistance, mask))
      return true;
  }
  return false;
}

bool PoliceInterceptController::IsRearClear() const {
  const engine::Transform* t = transform();
  const int mask = engine::LayerMask::GetMask({BlockLayer});
  return !engine::Physics::BoxCast(t->position() + kUp * kCastLift, kCastHalfExtents, -t->forward(),
                                   t->rotation(), RearCastDistance, mask);
}

// A zero offset means aiming at the target itself, which is also the answer for a lone car or one
// not found in the list. Relies on the index FixedUpdate refreshes.
glm::vec3 PoliceInterceptController::FormationOffset() const {
  const engine::Transform* hunted = target.Get();
  if (hunted == nullptr || !AllPoliceBots || !BehaviorPreset || !data) return glm::vec3(0.0f);
  const int count = static_cast<int>(AllPoliceBots->size());
  if (_botIndex < 0 || count < 2 || !BehaviorPreset->useFormation) return glm::vec3(0.0f);
  // Whole places either side of the middle car, which aims at the target itself.
  const int half = count / 2;
  // Five cars get places -2 to 2; four get -2, -1, 0 and 1, which at a spacing of 4 m is -8, -4, 0
  // and 4 m along the target's right.
  const int place = _botIndex - half;
  return hunted->right() * data->formationSpacing * static_cast<float>(place);
}

glm::vec3 PoliceInterceptController::Repulsion() const {
  if (!AllPoliceBots || !BehaviorPreset || !data || _botIndex < 0 || AllPoliceBots->size() < 2)
    return glm::vec3(0.0f);
  const glm::vec3 position = transform()->position();
  const float spacing = data->minPoliceSpacing;
  glm::vec3 push(0.0f);
  for (const engine::Ref<PoliceInterceptController>& ref : *AllPoliceBots) {
    const PoliceInterceptController* other = ref.Get();
    if (other == nullptr || other == this) continue;
    const glm::vec3 away = position - other->transform()->position();
    // Most of a spawner's cars are far apart: the square rules them out without a root.
    if (!(glm::dot(away, away) < spacing * spacing)) continue;
    const float d = engine::Magnitude(away);
    // Cars within 0.1 m of each other are skipped, since dividing by so small a distance gives no
    // usable direction.
    if (!(d > 0.1f) || !(d < spacing)) continue;
    // The push fades linearly with distance: with a spacing of 6 m, a neighbour 3 m away adds half
    // a unit, later scaled by the preset's strength.
    push += away / d * (1.0f - d / spacing);
  }
  return push * BehaviorPreset->repulsionStrength;
}

// The rays start at this car but run along the target's forward, and the dodge is along the
// target's right, so the result shifts the aim point across the target's heading. Changes the
// dodge direction and timer, so call it once per step.
glm::vec3 PoliceInterceptController::AvoidanceOffset() {
  const engine::Transform* hunted = target.Get();
  if (hunted == nullptr || !data) return glm::vec3(0.0f);
  const glm::vec3 forward = hunted->forward();
  const glm::vec3 right = hunted->right();
  const glm::vec3 origin = transform()->position() + kUp * data->rayHeight;
  const float length = data->rayDistance;
  const float side = data->sideAvoidOffset;
  // One look at the flat box the three rays lie in first: on an open road it finds
  // nothing and the rays need not be cast.
  bool centre = false, left = false, rightHit = false;
  // With a side offset of 2.5 m and rays of 10 m, the half extents are 2.55, 0.05 and 5.05 m about
  // a centre 5 m along, so all three rays lie inside with the margin to spare.
  const glm::vec3 span{side + kFanMargin, kFanMargin, length * 0.5f + kFanMargin};
  if (engine::Physics::CheckBox(origin + forward * (length * 0.5f), span, hunted->rotation(),
                                data->trafficLayer)) {
    centre = engine::Physics::Raycast(origin, forward, length, data->trafficLayer);
    left = engine::Physics::Raycast(origin - right * side, forward, length, data->trafficLayer);
    rightHit = engine::Physics::Raycast(origin + right * side, forward, length, data->trafficLayer);
  }
  if (centre) {
    // While the timer runs the earlier side is kept, so the car does not swing from side to side
    // in front of one obstacle.
    if (avoidanceTimer <= 0.0f) {
      if (left && rightHit) {
        avoidanceDirection = engine::Random::value() > 0.5f ? 1 : -1;
      } else {
        // With only the centre and left blocked it goes right; otherwise left, including when both
        // sides are free.
        avoidanceDirection = left ? 1 : -1;
      }
      avoidanceTimer = data->avoidanceDuration;
    }
    return right * side * static_cast<float>(avoidanceDirection);
  }
  if (left) {
    avoidanceDirection = 1;
    avoidanceTimer = data->avoidanceDuration;
    return right * side;
  }
  if (rightHit) {
    avoidanceDirection = -1;
    avoidanceTimer = data->avoidanceDuration;
    return -right * side;
  }
  // A clear view ends the dodge at once, whatever time was left, so the next obstacle gets a fresh
  // choice.
  avoidanceDirection = 0;
  avoidanceTimer = 0.0f;
  return glm::vec3(0.0f);
}

// Zero means not looked up yet. The fallback is cached as well, so a wheel added later is not
// noticed.
float PoliceInterceptController::WheelRadius() {
  if (_wheelRadius > 0.0f) return _wheelRadius;
  const engine::WheelCollider* wheel = GetComponentInChildren<engine::WheelCollider>();
  _wheelRadius = wheel != nullptr && wheel->radius > 0.0f ? wheel->radius : kDefaultWheelRadius;
  return _wheelRadius;
}

// Closing speed is the relative velocity along the ground line to the target, negative when
// falling back. For an allowed 30 km/h the motor is untouched up to 20, halved at 25 and zero at
// 30; the brake starts at 40 and reaches half its maximum at 70. An already stronger brake is
// kept. The caller must have checked movementSettings.
void PoliceInterceptController::LimitClosingSpeed(float allowedKmh, float& motor, float& brake) const {
  const engine::Transform* hunted = target.Get();
  const engine::Rigidbody* body = rb.Get();
  if (hunted == nullptr || body == nullptr) return;
  const glm::vec3 to = Flat(hunted->position() - transform()->position());
  const float length = engine::Magnitude(to);
  if (!(length >= kMinAim)) return;
  const glm::vec3 huntedVelocity = targetrb ? targetrb->velocity() : glm::vec3(0.0f);
  const float closing = glm::dot(body->velocity() - huntedVelocity, to / length) * kKmhPerMs;
  motor *= engine::Clamp01((allowedKmh - closing) / kClosingBand);
  const float over = closing - allowedKmh - kClosingBand;
  if (over > 0.0f)
    brake =
        std::max(brake, movementSettings->maxBrakeTorque * 0.5f * engine::Clamp01(over / kClosingBrakeBand));
}

// Picks a base motor and brake from distance and cooldown, then applies the limits in turn, with
// the acceleration ramp last so that it remembers the torque really commanded. Besides returning
// the command it runs down the cooldown and may slow the body itself.
AICommand PoliceInterceptController::ComputeCommand(const glm::vec3& interceptPoint) {
  AICommand command;
  engine::Rigidbody* body = rb.Get();
  if (body == nullptr || !BehaviorPreset || !movementSettings) return command;
  const BotBehaviorPreset& preset = *BehaviorPreset;
  const BotMovementSettingsSO& move = *movementSettings;
  const float dt = engine::Time::fixedDeltaTime();
  const glm::vec3 p = transform()->position();
  const glm::vec3 v = body->velocity();
  const glm::vec3 huntedVelocity = targetrb ? targetrb->velocity() : glm::vec3(0.0f);
  const float stop = preset.followDistance;
  const float targetSpeed = engine::Magnitude(huntedVelocity) * kKmhPerMs;
  const float own = engine::Magnitude(v) * kKmhPerMs;
  const float dist = engine::Magnitude(p - interceptPoint);
  const bool hasCar = static_cast<bool>(_targetCar);

  const glm::vec3 local = transform()->InverseTransformDirection(interceptPoint - p);
  // A point 2.5 m to the right in the car's own frame gives half of the maximum steer; from 5 m on
  // it is full.
  command.SteerAngle = engine::Clamp(local.x / kSteerDistance, -1.0f, 1.0f) * move.maxSteerAngle;

  // Time counts only here, so the cooldown stands still while the car is turning back.
  if (pushCooldownTimer > 0.0f) pushCooldownTimer -= dt;

  float m = 0.0f, b = 0.0f;
  const auto softPush = [&] {
    // Runs from 1 at the follow distance to 0 at the point. Halfway in, the motor gets 10% of its
    // maximum and the brake about 39%.
    const float w = stop > 0.0f ? engine::Clamp01(dist / stop) : 0.0f;
    m = move.maxMotorTorque * (0.05f + 0.1f * w);
    b = 0.4f * move.maxBrakeTorque * (1.0f - std::exp(-kBrakeCurve * (1.0f - w)));
  };
  const auto drive = [&](float k) {
    const float s = engine::Clamp01(targetSpeed / kTargetSpeedScale);
    const float u = move.maxSpeed > 0.0f ? engine::Clamp01(own / move.maxSpeed) : 0.0f;
    const float aggression =
        preset.minPushAggression + (preset.floatmaxPushAggression - preset.minPushAggression) *
                                       engine::Clamp01(std::pow(s, preset.floatpushExponent));
    // The second term is a floor that ignores own speed: it rises with the target's speed from 200
    // N·m to the full torque, so a fast target is still chased after the exponential has faded.
    m = std::max(move.maxMotorTorque * aggression * std::exp(k * u),
                 kMinChaseMotor + (move.maxMotorTorque - kMinChaseMotor) * s);
    b = 0.0f;
  };

  if (targetSpeed < preset.minTargetSpeedToCatch && InCatchRange) {
    m = 0.0f;
    b = move.maxBrakeTorque *
        (1.0f - std::exp(-kBrakeCurve * (1.0f - engine::Clamp01(own / kCatchHoldSpeed))));
  } else if (dist <= stop && hasCar) {
    if (pushCooldownTimer > 0.0f) {
      softPush();
    } else {
      m = move.maxMotorTorque;
      b = 0.0f;
      LimitClosingSpeed(_ramClosingSpeed, m, b);
    }
  } else if (preset.alwaysPushForward) {
    if (dist > stop) {
      drive(kPushDecay);
    } else {
      // Only a target without a controller gets here. Restarting the expired cooldown keeps the
      // soft push going; the zero command below is left for a preset whose duration is not
      // positive.
      if (pushCooldownTimer <= 0.0f) pushCooldownTimer = preset.pushCooldownDuration;
      if (pushCooldownTimer > 0.0f) {
        softPush();
      } else {
        m = b = 0.0f;
      }
    }
  } else if (dist > stop) {
    drive(kChaseDecay);
  } else {
    m = 0.0f;
    b = move.maxBrakeTorque * (1.0f - std::exp(-kBrakeCurve * (1.0f - engine::Clamp01(own / kHoldOffSpeed))));
  }

  if (hasCar && dist > stop) {
    // The allowed closing speed shrinks on approach: with a follow distance of 5 m and the default
    // limits, a car 42.5 m away is halfway along the 75 m span and may close at 36 km/h.
    const float span = _approachDistance - stop;
    const float fraction = span != 0.0f ? engine::Clamp01((dist - stop) / span) : 0.0f;
    LimitClosingSpeed(_minClosingSpeed + (_maxClosingSpeed - _minClosingSpeed) * fraction, m, b);
  }

  if (hasCar && _targetCar->maximumSpeed > 0.0f) {
    const float cap = _targetCar->maximumSpeed * _maxSpeedVsTarget;
    // For a target with a maximum of 200 and the default factor the cap is 210: full motor up to
    // 189, half at 199.5, none from 210. The brake is left alone.
    m *= 1.0f - engine::Clamp01((own - 0.9f * cap) / (0.1f * cap));
  }

  if (!hasCar && dist < NearDistance) {
    const float relative = engine::Magnitude(v - huntedVelocity) * kKmhPerMs;
    if (relative > NearRelativeSpeed) {
      // Both nearness and excess speed must be present: at 6 m and 40 km/h relative, t is 0.5 *
      // 0.5 = 0.25, which moves the brake a quarter of the way to its maximum and bleeds velocity
      // at about half per second.
      const float t = engine::Clamp01((NearDistance - dist) / NearDistance) *
                      engine::Clamp01((relative - NearRelativeSpeed) / kNearBrakeBand);
      b = engine::Lerp(b, move.maxBrakeTorque, t);
      body->SetVelocity(engine::Lerp(v, glm::vec3(0.0f), engine::Clamp01(2.0f * t * dt)));
      m = 0.0f;
    }
  }

  if (hasCar) {
    // Torque ceiling from mass, acceleration and wheel radius: 1500 kg at 6.5 m/s² on a 0.43 m
    // wheel gives about 2096 N·m. Rising from zero to it takes the rise time; drops in torque
    // apply at once.
    const float most = body->mass() * _maxAcceleration * WheelRadius() * 0.5f;
    m = std::min(m, most);
    if (m > _currentMotor)
      m = std::min(m, _currentMotor + most / std::max(_throttleRiseTime, kMinRiseTime) * dt);
    _currentMotor = m;
  }

  command.MotorTorque = m;
  command.BrakeTorque = b;
  return command;
}

// Uses the handler without a check, so it may only run after FixedUpdate has found it non-null.
void PoliceInterceptController::Send(const AICommand& command) {
  wheelHandler->ApplySteer(command.SteerAngle);
  wheelHandler->ApplyMotorTorque(command.MotorTorque);
  wheelHandler->ApplyBrakeTorque(command.BrakeTorque);
  wheelHandler->UpdateWheels();
}

void PoliceInterceptController::TurnBack(float dt) {
  engine::Rigidbody* body = rb.Get();
  const engine::Transform* hunted = target.Get();
  const glm::vec3 to = Flat(hunted->position() - transform()->position());
  // A target straight above or below leaves no ground direction to look along, so the rotation is
  // kept.
  if (engine::Magnitude(to) > 0.0f) {
    const glm::quat facing = engine::LookRotation(to);
    body->SetRotation(engine::Slerp(body->rotation(), facing, data->rotationSmoothSpeed * dt));
  }
  if (!IsRearClear()) {
    body->SetVelocity(glm::vec3(0.0f));
  } else {
    const glm::vec3 backing = -transform()->forward() * data->reverseSpeed;
    // Blends the whole velocity, so with a smoothness of 0.5 and a 0.02 s step only 1% of the gap
    // to the backing speed closes per step.
    body->SetVelocity(
        engine::Lerp(body->velocity(), backing, engine::Clamp01(data->velocitySmoothness * dt)));
  }
}

void PoliceInterceptController::YawTowards(engine::Rigidbody& body, const engine::Transform& from,
                                           const PoliceInterceptAI& limits, const glm::vec3& point,
                                           float dt) {
  const glm::vec3 to = Flat(point - from.position());
  if (!(engine::Magnitude(to) >= kMinAim)) return;
  const float angle = engine::Clamp(engine::SignedAngle(from.forward(), to, kUp),
                                    -limits.maxTurnDegreesPerFrame, limits.maxTurnDegreesPerFrame);
  // The rate that would cover the clamped angle in one step: 5 degrees in 0.02 s is about 4.4
  // rad/s. Needs a positive dt.
  float rate = angle * engine::Deg2Rad / dt;
  if (engine::Magnitude(body.velocity()) * kKmhPerMs < limits.minSpeedForSharpTurn)
    rate = engine::Clamp(rate, -kSlowYawRate, kSlowYawRate);
  // Only the yaw component is replaced; pitch and roll stay with the physics.
  glm::vec3 spin = body.angularVelocity();
  spin.y = engine::Lerp(spin.y, rate, engine::Clamp01(kTurnSettle * dt));
  body.SetAngularVelocity(spin);
}

void PoliceInterceptController::RotateTowards(const glm::vec3& point, float dt) {
  YawTowards(*rb.Get(), *transform(), *data, point, dt);
}

void PoliceInterceptController::FixedUpdate() {
  engine::Rigidbody* body = rb.Get();
  // The handler is a raw pointer, so it is resolved again from its source each step in case the
  // source was replaced or cleared.
  wheelHandler = dynamic_cast<IBotWheelHandler*>(wheelHandlerSource.Get());
  const engine::Transform* hunted = target.Get();
  if (body == nullptr || wheelHandler == nullptr || hunted == nullptr || !data || !movementSettings ||
      !BehaviorPreset)
    return;
  if (AllPoliceBots) {
    // Searched anew each step because the list may change; -1 switches off formation and repulsion
    // for a car that is not in it.
    _botIndex = -1;
    for (std::size_t i = 0; i < AllPoliceBots->size(); ++i)
      if ((*AllPoliceBots)[i].Get() == this) {
        _botIndex = static_cast<int>(i);
        break;
      }
  }
  const float dt = engine::Time::fixedDeltaTime();
  const glm::vec3 toTarget = hunted->position() - transform()->position();
  // The casts last: a car on the move or near its target needs none.
  if (engine::Magnitude(toTarget) > StuckDistance && engine::Magnitude(body->velocity()) < StuckSpeed &&
      IsBlocked()) {
    stuckTimer += dt;
    // The flag latches: once the car backs away it is no longer still and the timer resets, yet
    // the turn goes on until the car faces the target with a clear way ahead.
    if (stuckTimer > TurnBackAfter) isTurningBack = true;
  } else {
    stuckTimer = 0.0f;
  }

  if (isTurningBack) {
    TurnBack(dt);
    const glm::vec3 flat = Flat(hunted->position() - transform()->position());
    const bool facing =
        !(engine::Magnitude(flat) > 0.0f) || engine::Angle(transform()->forward(), flat) < FacingAngle;
    if (facing && !IsBlocked()) {
      isTurningBack = false;
      stuckTimer = 0.0f;
    }
    // The body is moved directly during the turn, so the wheels get zeros, and the motor ramp
    // starts over when the hunt resumes.
    _currentMotor = 0.0f;
    Send({});
    return;
  }

  const glm::vec3 point = hunted->position() + FormationOffset() + AvoidanceOffset() + Repulsion();
  Send(ComputeCommand(point));
  RotateTowards(point, dt);
  // Runs down after AvoidanceOffset has used it, and only on hunting steps, so a dodge is not used
  // up by a turn back.
  if (avoidanceTimer > 0.0f) avoidanceTimer -= dt;
}

}  // namespace tarn
