#include "Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/glm.hpp>
#include <span>

#include "engine/core/Object.h"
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
constexpr float kLaneGain = 0.5f;            // wanted sideways speed per metre off the lane centre, 1/s
constexpr float kMaxSidewaysSpeed = 3.0f;    // m/s towards the lane centre
constexpr float kHeadingGain = 4.0f;         // steering per radian of heading error
constexpr float kYawRateDamping = 0.8f;      // steering per rad/s of turning, against overshoot
constexpr float kSteerDeadBand = 0.02f;      // steering demand left alone
constexpr float kMinLookAhead = 25.0f;       // m
constexpr float kLookAheadTime = 2.0f;       // s of travel the ray looks ahead
constexpr float kRayHeight = 0.6f;           // m above the car's origin
constexpr float kNoseOffset = 2.6f;          // m ahead of the car's origin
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

bool Autopilot::PathBlocked(const Kestro_CarController& car, float laneX, float lookAhead) const {
  const engine::Transform* body = car.transform();
  glm::vec3 forward = body->forward();
  forward.y = 0.0f;
  if (glm::dot(forward, forward) < 1e-6f) return false;
  forward = glm::normalize(forward);
  glm::vec3 origin = body->position() + forward * kNoseOffset;
  origin.x = laneX;
  origin.y += kRayHeight;
  std::array<engine::RaycastHit, 8> hits;
  const int count = engine::Physics::RaycastNonAlloc(origin, forward, std::span<engine::RaycastHit>(hits),
                                                     lookAhead, engine::Physics::DefaultRaycastLayers,
                                                     engine::QueryTriggerInteraction::Ignore);
  for (int i = 0; i < count; ++i) {
    const engine::Transform* hit = hits[i].transform();
    if (hit == nullptr || hit->IsChildOf(body)) continue;  // its own body
    if (hits[i].normal.y > 0.7f) continue;                 // the road rising ahead, not a car
    return true;
  }
  return false;
}

void Autopilot::Drive(Kestro_CarController& car, const std::vector<float>& laneCentres) {
  if (laneCentres.empty()) {
    Release();
    return;
  }
  const glm::vec3 position = car.transform()->position();
  if (lane_ < 0 || lane_ >= static_cast<int>(laneCentres.size())) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(laneCentres.size()) - 1);
    lane_ = pick(random_);
  }

  const float speed = car.speed;  // km/h, signed
  const float lookAhead = std::max(kMinLookAhead, std::abs(speed) / 3.6f * kLookAheadTime);
  bool blocked = PathBlocked(car, laneCentres[lane_], lookAhead);
  if (blocked) {
    // Another lane that looks clear, either side first at random.
    std::array<int, 2> sides{lane_ - 1, lane_ + 1};
    if (std::bernoulli_distribution(0.5)(random_)) std::swap(sides[0], sides[1]);
    for (int side : sides) {
      if (side < 0 || side >= static_cast<int>(laneCentres.size())) continue;
      if (!PathBlocked(car, laneCentres[side], lookAhead)) {
        lane_ = side;
        blocked = false;
        break;
      }
    }
  }

  // Steering: the heading that carries the car towards its lane's centre at a gentle
  // sideways speed, against the heading the car has and how fast it turns. A held key
  // steers further the longer it is held, so the keys are pulsed around the demand.
  const engine::Rigidbody* body = car._rigid.Get();
  const glm::vec3 forward = car.transform()->forward();
  const float heading = std::atan2(forward.x, forward.z);  // radians, right of the road positive
  const float yawRate = body != nullptr ? body->angularVelocity().y : 0.0f;
  const float along = std::max(std::abs(speed) / 3.6f, 5.0f);
  const float sideways =
      std::clamp((laneCentres[lane_] - position.x) * kLaneGain, -kMaxSidewaysSpeed, kMaxSidewaysSpeed);
  const float demand = (std::atan2(sideways, along) - heading) * kHeadingGain - yawRate * kYawRateDamping;
  Hold(KeyCode::D, demand > kSteerDeadBand);
  Hold(KeyCode::A, demand < -kSteerDeadBand);

  // Speed: hold the cruise speed; brake for what is ahead when no lane is clear.
  const bool brake = (blocked && speed > kBlockedBrakeSpeed) || speed > cruiseKmh_ + kOverspeed;
  Hold(KeyCode::S, brake);
  Hold(KeyCode::W, !brake && !blocked && speed < cruiseKmh_ - kSpeedBand);
}

}  // namespace tarn::app
