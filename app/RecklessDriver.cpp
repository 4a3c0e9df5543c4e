#include "RecklessDriver.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "DeviceInput.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Rigidbody.h"
#include "game/vehicle/Kestro_CarController.h"

namespace tarn::app {

namespace {

using engine::KeyCode;

constexpr float kSpeedBand = 1.5f;         // km/h below the cruise speed where the throttle lets go
constexpr float kLaneGain = 0.5f;          // wanted sideways speed per metre off the lane's centre, 1/s
constexpr float kMaxSidewaysSpeed = 3.0f;  // m/s towards the lane's centre
constexpr float kHeadingGain = 4.0f;       // steering per radian of heading error
constexpr float kYawRateDamping = 0.8f;    // steering per rad/s of turning, against overshoot
constexpr float kSteerDeadBand = 0.02f;    // steering demand left alone

}  // namespace

void RecklessDriver::Hold(KeyCode key, bool down) {
  bool* state = key == KeyCode::W ? &throttle_ : key == KeyCode::A ? &left_ : &right_;
  if (*state == down) return;
  *state = down;
  if (RunnerDevice() == InputDevice::Gamepad) {
    // The same driving by the pad's left stick and triggers, at full deflection.
    SetPadDrive((right_ ? 1.0F : 0.0F) - (left_ ? 1.0F : 0.0F), throttle_ ? 1.0F : 0.0F, 0.0F);
    return;
  }
  engine::VirtualInput input;
  if (down) {
    input.Press(key);
  } else {
    input.Release(key);
  }
}

void RecklessDriver::Release() {
  for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::D}) Hold(key, false);
}

void RecklessDriver::Drive(Kestro_CarController& car, const std::vector<float>& laneCentres) {
  if (laneCentres.empty()) {
    Release();
    return;
  }
  const glm::vec3 position = car.transform()->position();
  const int lanes = static_cast<int>(laneCentres.size());
  if (lane_ < 0 || lane_ >= lanes) {
    const auto nearest = std::min_element(laneCentres.begin(), laneCentres.end(), [&](float a, float b) {
      return std::abs(a - position.x) < std::abs(b - position.x);
    });
    lane_ = static_cast<int>(nearest - laneCentres.begin());
  }

  // Steering towards the lane's centre at a gentle sideways speed, against the heading
  // the car has and how fast it turns; the keys pulse around the demand.
  const float speed = car.speed;  // km/h, signed
  const engine::Rigidbody* body = car._rigid.Get();
  const glm::vec3 forward = car.transform()->forward();
  const float heading = std::atan2(forward.x, forward.z);
  const float yawRate = body != nullptr ? body->angularVelocity().y : 0.0f;
  const float along = std::max(std::abs(speed) / 3.6f, 5.0f);
  const float sideways =
      std::clamp((laneCentres[lane_] - position.x) * kLaneGain, -kMaxSidewaysSpeed, kMaxSidewaysSpeed);
  const float demand = (std::atan2(sideways, along) - heading) * kHeadingGain - yawRate * kYawRateDamping;
  Hold(KeyCode::D, demand > kSteerDeadBand);
  Hold(KeyCode::A, demand < -kSteerDeadBand);
  Hold(KeyCode::W, speed < CruiseKmh - kSpeedBand);
}

}  // namespace tarn::app
