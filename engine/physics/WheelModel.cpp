// The wheel model's building blocks: the suspension law, the sprung masses, the spin
// and the implicit tyre solve of one wheel for one step (see internal/WheelModel.h).

#include "engine/physics/internal/WheelModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace tarn::engine {

namespace wheel_model {
namespace {

constexpr float kTiny = 1e-9f;
// A stuck tread gives a little, as a stiff spring would: the share of the slip speed
// it leaves. It keeps four stuck tyres from holding a body in more than one way.
constexpr float kStickGive = 0.01f;
// How closely a sliding tyre's impulse meets its curve, as a share of the impulse a
// friction coefficient of 1 gives.
constexpr float kSolveTolerance = 1e-3f;
// Static friction fades out between these contact speeds (m/s).
constexpr float kStaticFullSpeed = 1.0f;
constexpr float kStaticZeroSpeed = 2.0f;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The root of x = law(x) on [0, X], where law(0) ≥ 0 and law(X) = lawAtX < X; law(x, d)
// also gives its slope d. Newton's method from a guess (the last sweep's answer, usually
// right already), kept inside a bracket of the root and falling back to regula falsi
// where the slope misleads it (the falling segment of the curve, where the root need not
// be unique): one to three evaluations, and never outside [0, X].
template <class Law>
float SolveMagnitude(float X, float lawAtX, float guess, float tol, Law&& law) {
  float lo = 0.0f, hi = X;
  float glo = 0.0f, ghi = X - lawAtX;
  if (ghi <= 0.0f) return X;
  bool haveLo = false;
  float slope = 0.0f;
  auto lowEnd = [&]() {
    glo = -law(0.0f, slope);
    haveLo = true;
  };
  float x = guess;
  if (!(x > 0.0f && x < X)) {
    lowEnd();
    if (glo >= 0.0f) return 0.0f;
    const float gp = 1.0f - slope;
    x = gp > 0.05f ? -glo / gp : 0.5f * X;
    if (!(x > 0.0f && x < X)) x = 0.5f * X;
  }
  for (int i = 0; i < 24; ++i) {
    const float g = x - law(x, slope);
    if (std::fabs(g) <= tol) return x;
    if (g < 0.0f) {
      lo = x;
      glo = g;
      haveLo = true;
    } else {
      hi = x;
      ghi = g;
    }
    if (hi - lo <= tol) return 0.5f * (lo + hi);
    const float gp = 1.0f - slope;
    float next = gp > 0.05f ? x - g / gp : -1.0f;
    if (!(next > lo && next < hi)) {
      if (!haveLo) {
        lowEnd();
        if (glo >= 0.0f) return 0.0f;
      }
      const float denom = ghi - glo;
      next = denom > 0.0f ? (lo * ghi - hi * glo) / denom : 0.5f * (lo + hi);
      if (!(next > lo && next < hi)) next = 0.5f * (lo + hi);
    }
    x = next;
  }
  return x;
}

// A sliding tread's impulse toward `stick` (the impulse that would stop it): the
// curve's force at the slip the impulse itself leads to, at least the static limit.
// `slipAt(impulse, d)` gives that slip and its slope d; `slip` receives the one the
// curve was read at.
template <class SlipAt>
float SlidingImpulse(float stick, float staticLimit, float scale, float guess, const CurveKnots& curve,
                     SlipAt&& slipAt, float& slip) {
  const float sign = stick > 0.0f ? 1.0f : -1.0f;
  float lastX = -1.0f, lastValue = 0.0f;
  auto law = [&](float x, float& slope) {
    lastX = x;
    float ds = 0.0f, dc = 0.0f;
    slip = slipAt(sign * x, ds);
    const float c = curve.Evaluate(slip, dc);
    lastValue = scale * std::fabs(c);
    slope = (c >= 0.0f ? 1.0f : -1.0f) * scale * dc * ds * sign;
    if (lastValue < staticLimit) {
      lastValue = staticLimit;
      slope = 0.0f;
    }
    return lastValue;
  };
  const float X = std::fabs(stick);
  const float x = SolveMagnitude(X, staticLimit, guess * sign, kSolveTolerance * scale + kTiny, law);
  if (x != lastX) {
    float unused;
    law(x, unused);
  }
  return sign * std::min(lastValue, X);
}

// The tread impulse that brings the slip speed to zero: the slip speed
// BrakedSpin(ω − λ·r/I, b)·r − (v + λ·k) falls monotonically in λ, in three linear segments.
float LongitudinalStickImpulse(const LongitudinalProblem& p) {
  const float kw = p.radius * p.radius * p.invInertia;
  const float kb = std::max(p.invMass, kTiny) * (1.0f + kStickGive);
  const float a = p.omega * p.radius;
  const float c = p.brakeSpin * p.radius;
  const float locked = -p.groundSpeed / kb;  // the brake holds the wheel still
  const float spinAtLocked = a - locked * kw;
  if (std::fabs(spinAtLocked) <= c) return locked;
  const float k = kw + kb;
  if (spinAtLocked > c) return (a - c - p.groundSpeed) / k;
  return (a + c - p.groundSpeed) / k;
}

}  // namespace

float SuspensionForce(const JointSpring& spring, float sprungMass, float gravity, float suspensionDistance,
                      float compression, float compressionSpeed, float dt) {
  const float m = std::max(Finite(sprungMass), 0.0f);
  float k = std::max(Finite(spring.spring), 0.0f);
  float c = std::max(Finite(spring.damper), 0.0f);
  if (dt > 0.0f) {
    // Beyond these an explicit step would overshoot: the spring's ω·dt stays ≤ 1 and
    // the damper never more than cancels the compression speed in one step.
    k = std::min(k, m / (dt * dt));
    c = std::min(c, m / dt);
  }
  const float target = Clamp01(Finite(spring.targetPosition)) * std::max(Finite(suspensionDistance), 0.0f);
  const float f = m * Finite(gravity) + k * (Finite(compression) - target) + c * Finite(compressionSpeed);
  return std::isfinite(f) && f > 0.0f ? f : 0.0f;
}

namespace {

// Least change from an even split that meets the balance constraints, over the wheels
// not yet fixed at zero.
void SolveShares(std::span<const glm::vec2> positions, glm::vec2 com, float mass, std::span<const char> fixed,
                 std::span<float> out) {
  int n = 0;
  glm::dvec2 mean(0.0);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (fixed[i]) continue;
    mean += glm::dvec2(positions[i]);
    ++n;
  }
  if (n == 0) return;
  mean /= static_cast<double>(n);
  double a = 0.0, b = 0.0, c = 0.0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (fixed[i]) continue;
    const glm::dvec2 q = glm::dvec2(positions[i]) - mean;
    a += q.x * q.x;
    b += q.x * q.y;
    c += q.y * q.y;
  }
  const glm::dvec2 d = (glm::dvec2(com) - mean) * static_cast<double>(mass);
  // λ = C⁺·d for the symmetric 2×2 C = [a b; b c], dropping directions the wheels do
  // not span (all in a row, or all in one spot).
  glm::dvec2 lambda(0.0);
  const double tr = a + c;
  const double disc = std::sqrt(std::max(0.0, 0.25 * (a - c) * (a - c) + b * b));
  const double e1 = 0.5 * tr + disc, e2 = 0.5 * tr - disc;
  const double tol = 1e-9 * (tr + 1e-12);
  if (e1 > tol && e2 > tol) {
    const double det = a * c - b * b;
    lambda = glm::dvec2(c * d.x - b * d.y, a * d.y - b * d.x) / det;
  } else if (e1 > tol) {
    glm::dvec2 v =
        std::fabs(b) > 1e-15 ? glm::dvec2(b, e1 - a) : (a >= c ? glm::dvec2(1, 0) : glm::dvec2(0, 1));
    v /= std::sqrt(glm::dot(v, v));
    lambda = v * (glm::dot(v, d) / e1);
  }
  const double even = static_cast<double>(mass) / n;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    if (fixed[i]) continue;
    out[i] = static_cast<float>(even + glm::dot(lambda, glm::dvec2(positions[i]) - mean));
  }
}

}  // namespace

void SprungMasses(std::span<const glm::vec2> positions, glm::vec2 centerOfMass, float mass,
                  std::span<float> out) {
  const std::size_t n = std::min(positions.size(), out.size());
  if (n == 0) return;
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    return;
  }
  // The wheels' flags on the stack for any real car, so a car whose wheels move (a knock
  // pushing one out) re-solves its shares without allocating.
  constexpr std::size_t kStackWheels = 32;
  std::array<char, kStackWheels> stackFlags{};
  std::vector<char> heapFlags;
  if (n > kStackWheels) heapFlags.assign(n, 0);
  const std::span<char> fixed =
      n > kStackWheels ? std::span<char>(heapFlags) : std::span<char>(stackFlags).first(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = 0.0f;
  // A centre of mass outside the wheels cannot be balanced with non-negative shares:
  // wheels that would pull down are held at zero and the rest solved again.
  for (std::size_t pass = 0; pass < n; ++pass) {
    SolveShares(positions.first(n), centerOfMass, mass, fixed, out.first(n));
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!fixed[i] && !(out[i] >= 0.0f)) {
        fixed[i] = 1;
        out[i] = 0.0f;
        changed = true;
      }
    }
    if (!changed) break;
  }
  // A wheel held at zero would carry nothing at all, not even its spring: it keeps a
  // token share.
  if (std::any_of(fixed.begin(), fixed.end(), [](char f) { return f != 0; })) {
    const float token = 0.01f * mass / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::max(out[i], token);
  }
  float sum = 0.0f;
  for (std::size_t i = 0; i < n; ++i) sum += out[i];
  if (!(sum > 0.0f)) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), mass / static_cast<float>(n));
    return;
  }
  for (std::size_t i = 0; i < n; ++i) out[i] *= mass / sum;
}

float DrivenSpin(float omega, float motorTorque, float dampingRate, float inertia, float dt) {
  const float inertiaSafe = std::max(Finite(inertia), 1e-6f);
  const float driven = Finite(omega) + Finite(motorTorque) * dt / inertiaSafe;
  const float damped = driven / (1.0f + std::max(Finite(dampingRate), 0.0f) * dt / inertiaSafe);
  return Finite(damped);
}

float BrakedSpin(float omega, float brakeSpin) {
  const float b = std::max(Finite(brakeSpin), 0.0f);
  if (omega > b) return omega - b;
  if (omega < -b) return omega + b;
  return 0.0f;
}

float StaticShare(float speed) {
  if (!(speed > kStaticFullSpeed)) return 1.0f;
  if (speed >= kStaticZeroSpeed) return 0.0f;
  return (kStaticZeroSpeed - speed) / (kStaticZeroSpeed - kStaticFullSpeed);
}

AxisSolution SolveLongitudinal(const LongitudinalProblem& p) {
  AxisSolution out;
  const float kb = std::max(p.invMass, kTiny);
  auto finish = [&](float impulse) {
    out.impulse = impulse;
    out.omega = BrakedSpin(p.omega - impulse * p.radius * p.invInertia, p.brakeSpin);
    out.groundSpeed = p.groundSpeed + impulse * kb;
  };
  const float kw = p.radius * p.radius * p.invInertia;
  auto slipAt = [&](float impulse, float& slope) {
    const float free = p.omega - impulse * p.radius * p.invInertia;
    const float omega = BrakedSpin(free, p.brakeSpin);
    const float surface = omega * p.radius, ground = p.groundSpeed + impulse * kb;
    const float dSurface = std::fabs(free) <= std::max(p.brakeSpin, 0.0f) ? 0.0f : -kw;
    const float n = surface - ground, dn = dSurface - kb;
    const float d = std::max({std::fabs(ground), std::fabs(surface), kSlipReferenceSpeed, 1e-6f});
    float dd = 0.0f;
    if (d == std::fabs(ground)) {
      dd = ground >= 0.0f ? kb : -kb;
    } else if (d == std::fabs(surface)) {
      dd = surface >= 0.0f ? dSurface : -dSurface;
    }
    slope = (dn * d - n * dd) / (d * d);
    return ForwardSlip(surface, ground, kSlipReferenceSpeed);
  };
  const float scale = std::max(p.impulseScale, 0.0f);
  const float stick = LongitudinalStickImpulse(p);
  float unused;
  if (!std::isfinite(stick) || (p.curve == nullptr && p.knots == nullptr)) {
    finish(0.0f);
    out.slip = slipAt(0.0f, unused);
    return out;
  }
  const CurveKnots knots = p.knots != nullptr ? *p.knots : CurveKnots(*p.curve);
  const float staticLimit = scale * Clamp01(p.staticShare) * knots.Peak();
  if (std::fabs(stick) <= staticLimit) {
    finish(stick);
    out.slip = slipAt(stick, unused);
    out.stuck = true;
    return out;
  }
  float slip = 0.0f;
  finish(SlidingImpulse(stick, staticLimit, scale, p.guess, knots, slipAt, slip));
  out.slip = slip;
  return out;
}

AxisSolution SolveLateral(const LateralProblem& p) {
  AxisSolution out;
  const float k = std::max(p.invMass, kTiny);
  const float d = std::max({std::fabs(p.forwardSpeed), kSlipReferenceSpeed, 1e-6f});
  auto slipAt = [&](float impulse, float& slope) {
    const float side = p.sideSpeed + impulse * k;
    const float r = side / d;
    slope = k / d / (1.0f + r * r);
    return SidewaysSlip(side, p.forwardSpeed, kSlipReferenceSpeed);
  };
  const float scale = std::max(p.impulseScale, 0.0f);
  const float stick = -p.sideSpeed / (k * (1.0f + kStickGive));
  float unused;
  if (!std::isfinite(stick) || (p.curve == nullptr && p.knots == nullptr)) {
    out.groundSpeed = p.sideSpeed;
    out.slip = slipAt(0.0f, unused);
    return out;
  }
  const CurveKnots knots = p.knots != nullptr ? *p.knots : CurveKnots(*p.curve);
  const float staticLimit = scale * Clamp01(p.staticShare) * knots.Peak();
  if (std::fabs(stick) <= staticLimit) {
    out.impulse = stick;
    out.stuck = true;
  } else {
    // The slip the curve reads is the sideways one, opposite in sign to the force.
    float slip = 0.0f;
    out.impulse = SlidingImpulse(
        stick, staticLimit, scale, p.guess, knots,
        [&](float impulse, float& slope) {
          const float s = slipAt(impulse, slope);
          slope = -slope;
          return -s;
        },
        slip);
    out.groundSpeed = p.sideSpeed + out.impulse * k;
    out.slip = -slip;
    return out;
  }
  out.groundSpeed = p.sideSpeed + out.impulse * k;
  out.slip = slipAt(out.impulse, unused);
  return out;
}

}  // namespace wheel_model

}  // namespace tarn::engine
