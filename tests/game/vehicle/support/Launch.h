#pragma once

#include <algorithm>

namespace tarn::test {

// A standing start at full throttle, read off the car's speedometer.
struct Launch {
  float to100 = -1.0f;    // s from full throttle to 100 km/h
  float topSpeed = 0.0f;  // km/h, once the speed stops growing
};

// Steps (`step` advances one step of `dt`) until the speed (`speed()`, km/h) has
// settled, less than 0.5 km/h gained over four seconds after reaching 100, or until
// `limit` seconds.
template <class StepFn, class SpeedFn>
Launch MeasureLaunch(StepFn step, SpeedFn speed, float dt, float limit = 150.0f) {
  Launch result;
  float t = 0.0f, lastCheck = 0.0f, speedAtLastCheck = 0.0f;
  while (t < limit) {
    step();
    t += dt;
    const float now = speed();
    if (result.to100 < 0.0f && now >= 100.0f) result.to100 = t;
    result.topSpeed = std::max(result.topSpeed, now);
    if (t - lastCheck >= 4.0f) {
      if (result.to100 >= 0.0f && now - speedAtLastCheck < 0.5f) break;
      lastCheck = t;
      speedAtLastCheck = now;
    }
  }
  return result;
}

}  // namespace tarn::test
