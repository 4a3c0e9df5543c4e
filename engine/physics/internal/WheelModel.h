#pragma once

// Private to engine/physics: the wheel model's building blocks, one function per step
// of WheelCollider.h's model, kept apart from the component so each can be checked on
// its own.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <span>

#include "engine/math/Math.h"
#include "engine/physics/FrictionCurve.h"
#include "engine/physics/WheelCollider.h"

namespace tarn::engine::wheel_model {

inline constexpr float kTwoPi = 2.0F * PI;

// A knot at zero slip would make the first segment vertical; this keeps its slope finite.
inline constexpr float kMinKnotSlip = 1e-4f;

inline float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

// A friction curve with its knots made safe once, for the many evaluations of one step:
// WheelFrictionCurve::Evaluate and Peak are these, computed the same way.
struct CurveKnots {
  float xe = kMinKnotSlip;  // extremum slip, at least kMinKnotSlip
  float ye = 0.0f;          // extremum value, ≥ 0
  float xa = 0.0f;          // asymptote slip, ≥ 0
  float ya = 0.0f;          // asymptote value, ≥ 0

  CurveKnots() = default;
  explicit CurveKnots(const WheelFrictionCurve& c)
      : xe(std::max(NonNegative(c.extremumSlip), kMinKnotSlip)),
        ye(NonNegative(c.extremumValue)),
        xa(NonNegative(c.asymptoteSlip)),
        ya(NonNegative(c.asymptoteValue)) {}

  float Peak() const { return std::max(ye, ya); }
  float Evaluate(float slip, float& slope) const {
    slope = 0.0f;
    if (!std::isfinite(slip)) return 0.0f;
    const float x = std::fabs(slip);
    float value;
    if (x <= xe) {
      // ye·t·(2 − t): the cubic Hermite with slope 2·ye/xe at 0 and 0 at the knot.
      const float t = x / xe;
      value = ye * t * (2.0f - t);
      slope = 2.0f * ye * (1.0f - t) / xe;
    } else if (xa <= xe || x >= xa) {
      value = ya;
    } else {
      const float span = xa - xe;
      const float t = (x - xe) / span;
      value = ye + (ya - ye) * (t * t * (3.0f - 2.0f * t));
      slope = (ya - ye) * 6.0f * t * (1.0f - t) / span;
    }
    // Odd in the slip: the slope is even.
    return slip < 0.0f ? -value : value;
  }
};

// Speed that keeps slips finite near rest (m/s).
inline constexpr float kSlipReferenceSpeed = 0.5f;

// The suspension force along the strut, N: max(0, sprungMass·gravity + spring·(x − x_t)
// + damper·ẋ) with x_t = targetPosition·suspensionDistance. The spring is limited to
// what a step of dt can integrate for that mass and the damper to what stops ẋ within
// one step, so neither can push the body into oscillation.
float SuspensionForce(const JointSpring& spring, float sprungMass, float gravity, float suspensionDistance,
                      float compression, float compressionSpeed, float dt);

// Shares of `mass` for wheels at `positions` (in the body's ground plane, relative to
// anything) such that the shares sum to the mass and balance about `centerOfMass`
// (as closely as the layout allows), as even as possible. A centre of mass outside the
// wheels cannot be balanced: the wheels that would have to pull keep a token 1 % of an
// even share, so every wheel's spring still works.
void SprungMasses(std::span<const glm::vec2> positions, glm::vec2 centerOfMass, float mass,
                  std::span<float> out);

// One step's spin before the tyre acts: motor torque and damping (implicit).
float DrivenSpin(float omega, float motorTorque, float dampingRate, float inertia, float dt);
// `omega` moved toward 0 by at most `brakeSpin` (≥ 0): a brake never reverses a wheel.
float BrakedSpin(float omega, float brakeSpin);

// The tread direction of one wheel for one step, as an implicit problem in the tyre's
// impulse λ (N·s along the tread): the wheel spins at BrakedSpin(omega − λ·r/I, brakeSpin),
// the ground point moves at groundSpeed + λ·invMass, and λ is the curve's force at the
// slip those give (times impulseScale), at least staticShare × the peak when sliding,
// or any impulse up to staticShare × peak that makes the tread stick.
struct LongitudinalProblem {
  float omega = 0.0f;         // rad/s, after motor and damping
  float brakeSpin = 0.0f;     // rad/s the brake can take off this step
  float radius = 0.3f;        // m
  float invInertia = 1.0f;    // 1 / (kg·m²)
  float groundSpeed = 0.0f;   // m/s of the body at the contact along the tread, relative to the ground
  float invMass = 0.0f;       // m/s per N·s of the body at the contact along the tread
  float impulseScale = 0.0f;  // dt × stiffness × load, N·s per unit of friction coefficient
  float staticShare = 0.0f;   // 0..1
  float guess = 0.0f;         // N·s the solve starts from (the answer of a similar problem)
  const WheelFrictionCurve* curve = nullptr;
  const CurveKnots* knots = nullptr;  // the curve's knots, if the caller made them already
};
struct AxisSolution {
  float impulse = 0.0f;      // N·s
  float slip = 0.0f;         // the slip the curve was evaluated at
  float omega = 0.0f;        // rad/s at the end of the step (longitudinal only)
  float groundSpeed = 0.0f;  // m/s at the end of the step along the axis
  bool stuck = false;        // held by static friction
};
AxisSolution SolveLongitudinal(const LongitudinalProblem& p);

// The wheel's sideways direction: the ground point moves at sideSpeed + λ·invMass
// (λ along the wheel's right); the slip uses forwardSpeed for its denominator.
struct LateralProblem {
  float sideSpeed = 0.0f;
  float forwardSpeed = 0.0f;
  float invMass = 0.0f;
  float impulseScale = 0.0f;
  float staticShare = 0.0f;
  float guess = 0.0f;
  const WheelFrictionCurve* curve = nullptr;
  const CurveKnots* knots = nullptr;  // the curve's knots, if the caller made them already
};
AxisSolution SolveLateral(const LateralProblem& p);

// Static friction is in full below the first speed and gone above the second (m/s).
float StaticShare(float speed);

}  // namespace tarn::engine::wheel_model
