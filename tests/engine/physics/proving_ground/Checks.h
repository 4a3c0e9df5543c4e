#pragma once

// Checks shared by the scenarios, with their tolerances.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ProvingGround.h"

namespace tarn::test::proving_ground {

inline bool Finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Nothing of the body or its wheels has gone NaN or infinite, and the car has not
// been thrown: below `maxSpeed` and `maxSpin` over the whole trace.
inline void ExpectSane(const ProvingGround& pg, float maxSpeed = 60.0f, float maxSpin = 10.0f) {
  for (std::size_t i = 0; i < pg.trace().size(); ++i) {
    const Sample& s = pg.trace()[i];
    ASSERT_TRUE(Finite(s.position) && Finite(s.velocity) && Finite(s.angularVelocity)) << "step " << i;
    ASSERT_LT(glm::length(s.velocity), maxSpeed) << "step " << i;
    ASSERT_LT(glm::length(s.angularVelocity), maxSpin) << "step " << i;
  }
  for (const engine::WheelCollider* w : pg.wheels()) {
    ASSERT_TRUE(std::isfinite(w->rpm()));
    engine::WheelHit hit;
    if (w->GetGroundHit(hit)) {
      ASSERT_TRUE(std::isfinite(hit.force) && std::isfinite(hit.forwardSlip) &&
                  std::isfinite(hit.sidewaysSlip));
    }
  }
}

// The car stands still: below `maxSpeed` (m/s) and turning slower than `maxSpin` (rad/s).
inline void ExpectStill(const ProvingGround& pg, float maxSpeed = 0.01f, float maxSpin = 0.01f) {
  EXPECT_LT(pg.Speed(), maxSpeed);
  EXPECT_LT(glm::length(pg.body().angularVelocity()), maxSpin);
}

// Every wheel is on the ground with its centre at the spring's target, within `tolerance` m.
inline void ExpectWheelsAtTarget(const ProvingGround& pg, float tolerance) {
  for (const engine::WheelCollider* w : pg.wheels()) {
    engine::WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit)) << w->gameObject()->name();
    glm::vec3 centre;
    glm::quat rotation;
    w->GetWorldPose(centre, rotation);
    const glm::vec3 top = w->transform()->TransformPoint(w->center);
    const float travel = glm::dot(top - centre, w->transform()->up());
    const float target = w->suspensionDistance * (1.0f - w->suspensionSpring.targetPosition);
    EXPECT_NEAR(travel, target, tolerance) << w->gameObject()->name();
    // The centre sits one radius above the ground it found.
    EXPECT_NEAR(glm::dot(centre - hit.point, hit.normal), w->radius, tolerance) << w->gameObject()->name();
  }
}

// From sample `from` on (nothing driving the car), the energy never rises above where
// it was, but for the rounding of a step: a model that is unstable gains.
inline void ExpectNoEnergyGain(const ProvingGround& pg, std::size_t from, float tolerance = 0.01f) {
  ASSERT_LT(from, pg.trace().size());
  const float start = pg.trace()[from].energy;
  float potentialFloor = start;
  for (std::size_t i = from; i < pg.trace().size(); ++i)
    potentialFloor = std::min(potentialFloor, pg.trace()[i].energy);
  // Relative to the lowest energy seen, so a big constant potential does not hide a gain.
  const float scale = std::max(start - potentialFloor, 1000.0f);
  for (std::size_t i = from + 1; i < pg.trace().size(); ++i)
    ASSERT_LE(pg.trace()[i].energy, start + tolerance * scale) << "step " << i;
}

// Every wheel of the car reads a ground hit.
inline void ExpectAllGrounded(const ProvingGround& pg, bool grounded = true) {
  for (const engine::WheelCollider* w : pg.wheels())
    EXPECT_EQ(w->isGrounded(), grounded) << w->gameObject()->name();
}

}  // namespace tarn::test::proving_ground
