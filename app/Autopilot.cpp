#include "Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <span>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

using engine::KeyCode;

constexpr float kSpeedBand = 1.5f;           // km/h below the cruise speed where the throttle lets go
constexpr float kOverspeed = 8.0f;           // km/h above the cruise speed where it brakes
constexpr float kLaneGain = 0.5f;            // wanted sideways speed per metre off the target line, 1/s
constexpr float kMaxSidewaysSpeed = 3.0f;    // m/s towards the target line
constexpr float kHeadingGain = 4.0f;         // steering per radian of heading error
constexpr float kYawRateDamping = 0.8f;      // steering per rad/s of turning, against overshoot
constexpr float kSteerDeadBand = 0.02f;      // steering demand left alone
constexpr float kMinLookAhead = 25.0f;       // m
constexpr float kLookAheadTime = 2.0f;       // s of travel a lane must be clear for
constexpr float kSpotTime = 4.0f;            // s of travel the own lane's ray looks ahead for slower cars
constexpr float kRayHeight = 0.6f;           // m above the car's origin
constexpr float kNoseOffset = 2.6f;          // m ahead of the car's origin
constexpr float kBesideBehind = 12.0f;       // m behind the car's origin where a lane's beside ray starts
constexpr float kClosingSpeed = 1.0f;        // m/s: closing faster than this, what is ahead is slower
constexpr float kNearAhead = 12.0f;          // m: nearer than this it counts as slower at once
constexpr float kBlockedBrakeSpeed = 30.0f;  // km/h under which a blocked car only lets go

}  // namespace

Autopilot::Autopilot(std::uint32_t seed) : random_(seed) {
  std::uniform_real_distribution<float> cruise(MinCruiseKmh, MaxCruiseKmh);
  cruiseKmh_ = cruise(random_);
}

void Autopilot::Hold(KeyCode key, bool down) {
  bool* state = key == KeyCode::W   ? &throttle_
                : key == KeyCode::S ? &brake_
                : key == KeyCode::A ? &left_
                                    : &right_;
  if (*state == down) return;
  *state = down;
  engine::VirtualInput input;
  if (down) {
    input.Press(key);
  } else {
    input.Release(key);
  }
}

void Autopilot::Release() {
  for (KeyCode key : {KeyCode::W, KeyCode::S, KeyCode::A, KeyCode::D}) Hold(key, false);
}

Autopilot::Look Autopilot::Ray(const Kestro_CarController& car, float laneX, float from, float length) const {
  const engine::Transform* body = car.transform();
  // Along the lane, not along the car's heading: while the car turns into another lane
  // a ray along its nose would swing across the lanes it looks down.
  const glm::vec3 forward{0.0f, 0.0f, body->forward().z >= 0.0f ? 1.0f : -1.0f};
  glm::vec3 origin = body->position() + forward * from;
  origin.x = laneX;
  origin.y += kRayHeight;
  std::array<engine::RaycastHit, 8> hits;
  const int count = engine::Physics::RaycastNonAlloc(origin, forward, std::span<engine::RaycastHit>(hits),
                                                     length, engine::Physics::DefaultRaycastLayers,
                                                     engine::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < count; ++i) {
    const engine::Transform* hit = hits[i].transform();
    if (hit == nullptr || hit->IsChildOf(body)) continue;  // its own body
    if (hits[i].normal.y > 0.7f) continue;                 // the road rising ahead, not a car
    return {true, hits[i].distance};
  }
  return {};
}

bool Autopilot::LaneClear(const Kestro_CarController& car, float laneX, float lookAhead) const {
  return !Ray(car, laneX, -kBesideBehind, kBesideBehind + kNoseOffset + lookAhead).hit;
}

void Autopilot::Drive(Kestro_CarController& car, const std::vector<float>& laneCentres) {
  if (laneCentres.empty()) {
    Release();
    return;
  }
  const int lanes = static_cast<int>(laneCentres.size());
  const glm::vec3 position = car.transform()->position();
  if (lane_ < 0 || lane_ >= lanes) {
    std::uniform_int_distribution<int> pick(0, lanes - 1);
    lane_ = pick(random_);
  }
  if (passing_ >= lanes || passing_ == lane_) passing_ = -1;

  const float speed = car.speed;  // km/h, signed
  const float lookAhead = std::max(kMinLookAhead, std::abs(speed) / 3.6f * kLookAheadTime);

  // What is ahead in the lane is slower when the gap to it shrinks from frame to frame;
  // spotted far enough ahead to be in the next lane before reaching it.
  const float spot = std::max(kMinLookAhead, std::abs(speed) / 3.6f * kSpotTime);
  const Look ahead = Ray(car, laneCentres[lane_], kNoseOffset, spot);
  const float dt = engine::Time::deltaTime();
  const bool seenBefore = ahead.hit && lastAheadLane_ == lane_ && lastAhead_ >= 0.0f && dt > 0.0f;
  const float closing = seenBefore ? (lastAhead_ - ahead.distance) / dt : 0.0f;
  lastAhead_ = ahead.hit ? ahead.distance : -1.0f;
  lastAheadLane_ = lane_;
  const bool slower = ahead.hit && (closing > kClosingSpeed || ahead.distance < kNearAhead);

  bool blocked = false;
  if (slower) {
    // Pass on a neighbouring lane that is clear, either side first at random.
    std::array<int, 2> sides{lane_ - 1, lane_ + 1};
    if (std::bernoulli_distribution(0.5)(random_)) std::swap(sides[0], sides[1]);
    blocked = true;
    for (int side : sides) {
      if (side < 0 || side >= lanes || !LaneClear(car, laneCentres[side], lookAhead)) continue;
      passing_ = lane_;
      lane_ = side;
      lastAhead_ = -1.0f;
      blocked = false;
      break;
    }
  }
  // The pass is over once nothing of the lane left is ahead or beside the car any more.
  if (passing_ >= 0 && LaneClear(car, laneCentres[passing_], spot)) passing_ = -1;

  // Steering: the heading that carries the car towards its line at a gentle sideways
  // speed, against the heading the car has and how fast it turns. The line is the
  // lane's centre, or off it towards the car being passed. A held key steers further
  // the longer it is held, so the keys are pulsed around the demand.
  float line = laneCentres[lane_];
  if (passing_ >= 0) line += laneCentres[passing_] > line ? PassOffset : -PassOffset;
  const engine::Rigidbody* body = car._rigid.Get();
  const glm::vec3 forward = car.transform()->forward();
  const float heading = std::atan2(forward.x, forward.z);  // radians, right of the road positive
  const float yawRate = body != nullptr ? body->angularVelocity().y : 0.0f;
  const float along = std::max(std::abs(speed) / 3.6f, 5.0f);
  const float sideways = std::clamp((line - position.x) * kLaneGain, -kMaxSidewaysSpeed, kMaxSidewaysSpeed);
  const float demand = (std::atan2(sideways, along) - heading) * kHeadingGain - yawRate * kYawRateDamping;
  Hold(KeyCode::D, demand > kSteerDeadBand);
  Hold(KeyCode::A, demand < -kSteerDeadBand);

  // Speed: hold the cruise speed; brake behind a slower car when no lane is clear.
  const bool brake = (blocked && speed > kBlockedBrakeSpeed) || speed > cruiseKmh_ + kOverspeed;
  Hold(KeyCode::S, brake);
  Hold(KeyCode::W, !brake && !blocked && speed < cruiseKmh_ - kSpeedBand);
}

}  // namespace tarn::app
