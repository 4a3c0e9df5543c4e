#include "engine/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Application.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace tarn::engine {

// ---------------------------------------------------------------------------------
// The model, step by step
// ---------------------------------------------------------------------------------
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
float SlidingImpulse(float stick, float staticLimit, float scale, float guess,
                     const WheelFrictionCurve& curve, SlipAt&& slipAt, float& slip) {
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
  std::vector<char> fixed(n, 0);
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
  if (!std::isfinite(stick) || p.curve == nullptr) {
    finish(0.0f);
    out.slip = slipAt(0.0f, unused);
    return out;
  }
  const float staticLimit = scale * Clamp01(p.staticShare) * p.curve->Peak();
  if (std::fabs(stick) <= staticLimit) {
    finish(stick);
    out.slip = slipAt(stick, unused);
    out.stuck = true;
    return out;
  }
  float slip = 0.0f;
  finish(SlidingImpulse(stick, staticLimit, scale, p.guess, *p.curve, slipAt, slip));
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
  if (!std::isfinite(stick) || p.curve == nullptr) {
    out.groundSpeed = p.sideSpeed;
    out.slip = slipAt(0.0f, unused);
    return out;
  }
  const float staticLimit = scale * Clamp01(p.staticShare) * p.curve->Peak();
  if (std::fabs(stick) <= staticLimit) {
    out.impulse = stick;
    out.stuck = true;
  } else {
    // The slip the curve reads is the sideways one, opposite in sign to the force.
    float slip = 0.0f;
    out.impulse = SlidingImpulse(
        stick, staticLimit, scale, p.guess, *p.curve,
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

// ---------------------------------------------------------------------------------
// The wheels of one application, run inside the physics step
// ---------------------------------------------------------------------------------
namespace {

constexpr int kSolverIterations = 3;
// A sweep that changes no tread's speed by more than this (m/s) ends the solve.
constexpr float kConvergedSpeed = 1e-3f;
// Bump-stop push-out of a penetration: share per step, and at most this speed (m/s).
constexpr float kBumpCorrection = 0.2f;
constexpr float kMaxBumpSpeed = 2.0f;
// Ground facing the strut less than this (cosine) is no ground.
constexpr float kMinGroundCosine = 0.05f;
// The compression speed divides by the strut's cosine to the ground; kept above this.
constexpr float kMinStrutCosine = 0.2f;
constexpr float kMinRadius = 0.01f;
constexpr float kTwoPi = 6.28318531f;

bool FiniteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A body's response to an impulse, with frozen axes taking none.
struct BodyResponse {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 invMass{0.0f};  // per world axis
  glm::mat3 invInertia{0.0f};
  glm::vec3 com{0.0f};

  glm::vec3 Linear(const glm::vec3& j) const { return invMass * j; }
  glm::vec3 Angular(const glm::vec3& r, const glm::vec3& j) const { return invInertia * glm::cross(r, j); }
};

BodyResponse ResponseOf(const Rigidbody& body) {
  BodyResponse out;
  out.position = body.position();
  out.rotation = body.rotation();
  out.com = body.worldCenterOfMass();
  const float m = body.mass();
  const float inv = m > 0.0f && std::isfinite(m) ? 1.0f / m : 0.0f;
  const RigidbodyConstraints c = body.constraints();
  out.invMass = glm::vec3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : inv,
                          HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : inv,
                          HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : inv);
  const glm::mat3 axes = glm::mat3_cast(out.rotation * body.inertiaTensorRotation());
  const glm::vec3 moments = body.inertiaTensor();
  glm::mat3 diag(0.0f);
  for (int i = 0; i < 3; ++i)
    diag[i][i] = moments[i] > 0.0f && std::isfinite(moments[i]) ? 1.0f / moments[i] : 0.0f;
  glm::mat3 inv3 = axes * diag * glm::transpose(axes);
  const bool frozen[3] = {HasFlag(c, RigidbodyConstraints::FreezeRotationX),
                          HasFlag(c, RigidbodyConstraints::FreezeRotationY),
                          HasFlag(c, RigidbodyConstraints::FreezeRotationZ)};
  for (int i = 0; i < 3; ++i) {
    if (!frozen[i]) continue;
    for (int j = 0; j < 3; ++j) {
      inv3[i][j] = 0.0f;
      inv3[j][i] = 0.0f;
    }
  }
  out.invInertia = inv3;
  return out;
}

}  // namespace

class WheelColliderSystem {
 public:
  void Add(WheelCollider& wheel) {
    if (std::find(wheels_.begin(), wheels_.end(), &wheel) == wheels_.end()) wheels_.push_back(&wheel);
    if (!preStep_) {
      PhysicsWorld& world = PhysicsWorld::Get();
      preStep_ = world.AddPreStepCallback([this](float dt) { Step(dt); });
    }
  }
  void Remove(WheelCollider& wheel) { std::erase(wheels_, &wheel); }

 private:
  // Where a wheel's node sits on its body (see MountOf).
  struct Mount {
    glm::vec3 top{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  };
  // One grounded or airborne wheel in one step.
  struct Work {
    WheelCollider* wheel = nullptr;
    bool grounded = false;
    glm::vec3 up{0.0f}, top{0.0f}, app{0.0f}, point{0.0f}, normal{0.0f}, fwd{0.0f}, side{0.0f};
    glm::vec3 rApp{0.0f};
    glm::vec3 angF{0.0f}, angS{0.0f}, angN{0.0f};
    glm::vec3 groundVelocity{0.0f};
    Rigidbody* ground = nullptr;
    float travel = 0.0f, strutCosine = 1.0f, allowedClosing = 0.0f;
    float share = 0.0f;  // this wheel's part of the body's mass among the grounded wheels, kg
    float spring = 0.0f;
    float radius = 0.3f, invInertia = 1.0f, omegaDriven = 0.0f, brakeSpin = 0.0f, omega = 0.0f;
    float staticShare = 0.0f;
    float lambdaF = 0.0f, lambdaS = 0.0f, lambdaN = 0.0f;
    float nextF = 0.0f, nextS = 0.0f, nextN = 0.0f;
    wheel_model::AxisSolution solF, solS;
  };
  struct Group {
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;
  };

  void Step(float dt) {
    if (!(dt > 0.0f)) return;
    PhysicsWorld* world = PhysicsWorld::Find();
    if (world == nullptr) return;
    std::size_t used = 0;
    Group* last = nullptr;
    for (WheelCollider* wheel : wheels_) {
      Rigidbody* body = wheel->attachedRigidbody();
      if (body == nullptr || !body->isActiveAndEnabled()) {
        wheel->grounded_ = false;
        continue;
      }
      if (last == nullptr || last->body != body) {
        last = nullptr;
        for (std::size_t i = 0; i < used; ++i)
          if (groups_[i].body == body) last = &groups_[i];
        if (last == nullptr) {
          if (used == groups_.size()) groups_.emplace_back();
          last = &groups_[used++];
          last->body = body;
          last->wheels.clear();
        }
      }
      last->wheels.push_back(wheel);
    }
    for (std::size_t i = 0; i < used; ++i) StepBody(*world, groups_[i], dt);
  }

  void StepBody(PhysicsWorld& world, Group& group, float dt) {
    Rigidbody& body = *group.body;
    bool changed = false;
    for (WheelCollider* w : group.wheels) {
      const WheelCollider::Seen now = w->Snapshot();
      if (!(now == w->seen_)) {
        changed = true;
        w->seen_ = now;
      }
    }
    // A new share of the load (the body's mass or balance changed) is a change too.
    if (UpdateSprungMasses(body, group.wheels)) changed = true;
    if (changed) body.WakeUp();
    // A sleeping car keeps its last contact; nothing it would add could move it.
    if (body.IsSleeping()) return;

    const BodyResponse resp = ResponseOf(body);
    const bool simulated = !body.isKinematic();
    const glm::vec3 gravity = body.useGravity() ? world.gravity() : glm::vec3(0.0f);
    const float g = glm::length(gravity);
    const glm::vec3 v0 = body.velocity();
    const glm::vec3 w0 = body.angularVelocity();
    // The step will start from the velocity plus what other code has added for it
    // (forces gathered since the last step), and gravity acts during it.
    glm::vec3 v = v0 + gravity * dt;
    glm::vec3 w = w0;
    if (const detail::BodyRecord* record = body.record()) {
      v += record->deltaV;
      w += record->deltaW;
    }

    work_.clear();
    for (std::size_t i = 0; i < group.wheels.size(); ++i) {
      Work& k = work_.emplace_back();
      Prepare(world, body, resp, *group.wheels[i], mounts_[i], v0, w0, dt, g, k);
      if (k.grounded && simulated) {
        const glm::vec3 j = k.up * (k.spring * dt);
        v += resp.Linear(j);
        w += resp.Angular(k.rApp, j);
      }
    }
    if (simulated) Solve(body, resp, dt, v, w);
    for (Work& k : work_) Finish(body, k, dt, simulated);
  }

  // Geometry, ray, spring and the spin before the tyre acts.
  void Prepare(PhysicsWorld& world, Rigidbody& body, const BodyResponse& resp, WheelCollider& wheel,
               const Mount& mount, const glm::vec3& v0, const glm::vec3& w0, float dt, float g, Work& k) {
    k.wheel = &wheel;
    const glm::quat rot = resp.rotation * mount.rotation;
    k.up = rot * glm::vec3(0.0f, 1.0f, 0.0f);
    k.top = resp.position + resp.rotation * mount.top;
    if (!FiniteVec(k.top)) k.top = resp.position;
    const float r = std::max(std::isfinite(wheel.radius) ? wheel.radius : 0.0f, kMinRadius);
    const float travelMax =
        std::max(std::isfinite(wheel.suspensionDistance) ? wheel.suspensionDistance : 0.0f, 0.0f);
    k.radius = r;
    const float inertia = 0.5f * std::max(std::isfinite(wheel.mass) ? wheel.mass : 0.0f, 1e-3f) * r * r;
    k.invInertia = 1.0f / inertia;
    k.omegaDriven =
        wheel_model::DrivenSpin(wheel.omega_, wheel.motorTorque, wheel.wheelDampingRate, inertia, dt);
    k.brakeSpin = std::max(std::isfinite(wheel.brakeTorque) ? wheel.brakeTorque : 0.0f, 0.0f) * dt / inertia;
    k.travel = travelMax;

    // The ray starts a radius above the top of the travel, so a wheel pushed past full
    // compression still finds the ground it sinks into.
    const float margin = r;
    QueryFilter filter;
    filter.layerMask = world.LayerCollisionMask(wheel.gameObject()->layer());
    filter.triggers = QueryTriggerInteraction::Ignore;
    filter.ignoreBody = &body;
    RaycastHit hit;
    const bool found = world.Raycast(k.top + k.up * margin, -k.up, margin + travelMax + r, &hit, filter);
    if (!found || !(glm::dot(hit.normal, k.up) > kMinGroundCosine) || !FiniteVec(hit.point)) {
      k.grounded = false;
      return;
    }
    k.grounded = true;
    wheel.hit_.SetCollider(hit.collider());
    k.point = hit.point;
    k.normal = glm::normalize(hit.normal);
    const float gap = (hit.distance - margin) - r;  // wheel centre below the top; < 0 past full compression
    k.travel = Clamp(gap, 0.0f, travelMax);
    k.strutCosine = std::max(glm::dot(k.up, k.normal), kMinStrutCosine);
    k.allowedClosing = gap > 0.0f ? gap / dt : -std::min(kBumpCorrection * -gap / dt, kMaxBumpSpeed);

    k.ground = hit.rigidbody();
    if (k.ground == &body) k.ground = nullptr;
    k.groundVelocity = k.ground != nullptr ? k.ground->GetPointVelocity(k.point) : glm::vec3(0.0f);
    if (k.ground != nullptr && k.ground->isKinematic()) k.ground = nullptr;  // moves, takes no force

    const glm::vec3 vTop = v0 + glm::cross(w0, k.top - resp.com) - k.groundVelocity;
    const float compressionSpeed = -glm::dot(vTop, k.normal) / k.strutCosine;
    k.spring = wheel_model::SuspensionForce(wheel.suspensionSpring, wheel.sprungMass_, g, travelMax,
                                            travelMax - k.travel, compressionSpeed, dt);

    const float restTravel = travelMax * (1.0f - Clamp01(wheel.suspensionSpring.targetPosition));
    k.app = k.top - k.up * (restTravel + r - wheel.forceAppPointDistance);
    // The tread's velocity is taken where its force acts, so the two are one
    // constraint and the solve can only take energy out, never put it in.
    k.rApp = k.app - resp.com;

    const float steer = wheel.SteerRadians();
    const glm::vec3 heading = rot * glm::vec3(std::sin(steer), 0.0f, std::cos(steer));
    glm::vec3 fwd = heading - k.normal * glm::dot(heading, k.normal);
    if (glm::dot(fwd, fwd) < 1e-8f)
      fwd = glm::cross(rot * glm::vec3(std::cos(steer), 0.0f, -std::sin(steer)), k.normal);
    k.fwd = glm::normalize(fwd);
    k.side = glm::cross(k.normal, k.fwd);

    k.angF = resp.Angular(k.rApp, k.fwd);
    k.angS = resp.Angular(k.rApp, k.side);
    k.angN = resp.Angular(k.rApp, k.up);
    // The last step's impulses are where this step's solve starts: a car at rest or in a
    // steady turn is then solved almost exactly by the first sweep.
    if (wheel.grounded_) {
      k.lambdaF = k.solF.impulse = wheel.lastImpulse_.x;
      k.lambdaS = k.solS.impulse = wheel.lastImpulse_.y;
      k.lambdaN = wheel.lastImpulse_.z;
    }
  }

  // The grounded wheels' tyres and bump stops together, in sweeps over all of them at
  // once: each wheel solves its own tread (and spin) as if it moved only its share of
  // the body, from the same velocity, and then all impulses go onto the body. Shares
  // make a push shared by four tyres exact in one sweep, and because every sweep adds a
  // share-weighted rigid motion, tyres never end up straining against each other (a
  // wheel-by-wheel sweep piles up such strain until the tyres let go).
  void Solve(const Rigidbody& body, const BodyResponse& resp, float dt, glm::vec3& v, glm::vec3& w) {
    float grounded = 0.0f;
    int count = 0;
    for (const Work& k : work_) {
      if (!k.grounded) continue;
      grounded += k.wheel->sprungMass_;
      ++count;
    }
    if (count == 0) return;
    const float mass = std::max(body.mass(), 1e-6f);
    // How much more the shares would turn the body than its inertia lets them, for the
    // treads and for the struts: a sweep takes only that part of its step, which keeps
    // it converging whatever the body's shape.
    float turningT = 0.0f, turningN = 0.0f;
    for (Work& k : work_) {
      if (!k.grounded) continue;
      const float share = grounded > 0.0f ? k.wheel->sprungMass_ * (mass / grounded) : mass / count;
      k.share = std::max(share, 1e-3f * mass);
      turningT += k.share * (glm::dot(k.angF, glm::cross(k.rApp, k.fwd)) +
                             glm::dot(k.angS, glm::cross(k.rApp, k.side)));
      turningN += k.share * glm::dot(k.angN, glm::cross(k.rApp, k.up));
    }
    const float relaxT = 1.0f / std::max(1.0f, turningT);
    const float relaxN = 1.0f / std::max(1.0f, turningN);
    for (Work& k : work_) {
      if (!k.grounded) continue;
      Apply(resp, k, k.lambdaF, k.lambdaS, k.lambdaN, v, w);
    }
    for (Work& k : work_) {
      if (!k.grounded) continue;
      const glm::vec3 vc = v + glm::cross(w, k.rApp) - k.groundVelocity;
      const glm::vec3 tangential = vc - k.normal * glm::dot(vc, k.normal);
      k.staticShare =
          wheel_model::StaticShare(std::max(glm::length(tangential), std::fabs(k.omegaDriven * k.radius)));
    }
    for (int it = 0; it < kSolverIterations; ++it) {
      for (Work& k : work_)
        if (k.grounded) SolveWheel(k, dt, v, w);
      float largest = 0.0f;  // the largest change of a tread's speed in this sweep, m/s
      for (Work& k : work_) {
        if (!k.grounded) continue;
        const float dF = relaxT * (k.nextF - k.lambdaF);
        const float dS = relaxT * (k.nextS - k.lambdaS);
        const float dN = relaxN * (k.nextN - k.lambdaN);
        k.lambdaF += dF;
        k.lambdaS += dS;
        k.lambdaN += dN;
        Apply(resp, k, dF, dS, dN, v, w);
        largest = std::max(largest, (std::fabs(dF) + std::fabs(dS) + std::fabs(dN)) / k.share);
      }
      if (largest <= kConvergedSpeed) break;
    }
    for (Work& k : work_)
      if (k.grounded)
        k.omega = wheel_model::BrakedSpin(k.omegaDriven - k.lambdaF * k.radius * k.invInertia, k.brakeSpin);
  }

  static void Apply(const BodyResponse& resp, const Work& k, float f, float s, float n, glm::vec3& v,
                    glm::vec3& w) {
    v += resp.Linear(k.fwd * f + k.side * s + k.up * n);
    w += k.angF * f + k.angS * s + k.angN * n;
  }

  // One wheel's bump stop and tread (with its spin) against the body's velocity, its
  // own impulses taken out as its share would have felt them.
  void SolveWheel(Work& k, float dt, const glm::vec3& v, const glm::vec3& w) {
    const WheelCollider& wheel = *k.wheel;
    const float invShare = 1.0f / k.share;
    const glm::vec3 vc = v + glm::cross(w, k.rApp) - k.groundVelocity;

    const float closing = -glm::dot(vc, k.normal) / k.strutCosine + k.lambdaN * invShare;
    k.nextN = std::max(0.0f, (closing - k.allowedClosing) * k.share);
    const float bump = (k.nextN - k.lambdaN) * invShare;  // what the bump stop adds along the strut
    const float load = k.spring + k.nextN / dt;

    const WheelFrictionCurve& cf = wheel.forwardFriction;
    const WheelFrictionCurve& cs = wheel.sidewaysFriction;
    const float scaleF = dt * std::max(std::isfinite(cf.stiffness) ? cf.stiffness : 0.0f, 0.0f) * load;
    const float scaleS = dt * std::max(std::isfinite(cs.stiffness) ? cs.stiffness : 0.0f, 0.0f) * load;

    wheel_model::LongitudinalProblem lp;
    lp.omega = k.omegaDriven;
    lp.brakeSpin = k.brakeSpin;
    lp.radius = k.radius;
    lp.invInertia = k.invInertia;
    lp.groundSpeed = glm::dot(vc, k.fwd) - k.lambdaF * invShare + bump * glm::dot(k.up, k.fwd);
    lp.invMass = invShare;
    lp.impulseScale = scaleF;
    lp.staticShare = k.staticShare;
    lp.curve = &cf;
    lp.guess = k.solF.impulse;
    k.solF = wheel_model::SolveLongitudinal(lp);

    wheel_model::LateralProblem sp;
    sp.sideSpeed = glm::dot(vc, k.side) - k.lambdaS * invShare + bump * glm::dot(k.up, k.side);
    sp.forwardSpeed = k.solF.groundSpeed;
    sp.invMass = invShare;
    sp.impulseScale = scaleS;
    sp.staticShare = k.staticShare;
    sp.curve = &cs;
    sp.guess = k.solS.impulse;
    k.solS = wheel_model::SolveLateral(sp);

    k.nextF = k.solF.impulse;
    k.nextS = k.solS.impulse;
    // Both directions share one grip: the impulses stay inside the ellipse of the two
    // curves' peaks.
    const float maxF = scaleF * cf.Peak();
    const float maxS = scaleS * cs.Peak();
    if (!(maxF > 0.0f)) k.nextF = 0.0f;
    if (!(maxS > 0.0f)) k.nextS = 0.0f;
    const float qf = maxF > 0.0f ? k.nextF / maxF : 0.0f;
    const float qs = maxS > 0.0f ? k.nextS / maxS : 0.0f;
    const float q = qf * qf + qs * qs;
    if (q > 1.0f) {
      const float scale = 1.0f / std::sqrt(q);
      k.nextF *= scale;
      k.nextS *= scale;
    }
  }

  void Finish(Rigidbody& body, Work& k, float dt, bool simulated) {
    WheelCollider& wheel = *k.wheel;
    wheel.travel_ = k.travel;
    if (!k.grounded) {
      wheel.grounded_ = false;
      wheel.lastImpulse_ = glm::vec3(0.0f);
      wheel.omega_ = wheel_model::BrakedSpin(k.omegaDriven, k.brakeSpin);
    } else {
      wheel.grounded_ = true;
      WheelHit& hit = wheel.hit_;
      hit.point = k.point;
      hit.normal = k.normal;
      hit.forwardDir = k.fwd;
      hit.sidewaysDir = k.side;
      hit.force = k.spring + k.lambdaN / dt;
      if (simulated) {
        hit.forwardSlip = k.solF.slip;
        hit.sidewaysSlip = k.solS.slip;
        wheel.omega_ = k.omega;
        wheel.lastImpulse_ = glm::vec3(k.lambdaF, k.lambdaS, k.lambdaN);
        const glm::vec3 force =
            k.up * k.spring + (k.fwd * k.lambdaF + k.side * k.lambdaS + k.up * k.lambdaN) * (1.0f / dt);
        if (FiniteVec(force)) {
          body.AddForceAtPosition(force, k.app);
          if (k.ground != nullptr) k.ground->AddForceAtPosition(-force, k.point);
        }
      } else {
        // A body moved by code: the wheel rolls with the ground and pushes nothing.
        const glm::vec3 vc = body.GetPointVelocity(k.point) - k.groundVelocity;
        wheel.omega_ = glm::dot(vc, k.fwd) / k.radius;
        hit.forwardSlip = 0.0f;
        hit.sidewaysSlip = 0.0f;
        wheel.lastImpulse_ = glm::vec3(0.0f);
      }
    }
    if (!std::isfinite(wheel.omega_)) wheel.omega_ = 0.0f;
    wheel.spinAngle_ = std::fmod(wheel.spinAngle_ + wheel.omega_ * dt, kTwoPi);
    if (wheel.spinAngle_ < 0.0f) wheel.spinAngle_ += kTwoPi;
    if (!std::isfinite(wheel.spinAngle_)) wheel.spinAngle_ = 0.0f;
  }

  // Where a wheel's node sits on its body: the top of its travel and its rotation in the
  // body's frame (unscaled, as the centre of mass is), composed from the local
  // transforms in between, so they do not change as the body moves.
  static Mount MountOf(const WheelCollider& wheel, const Transform& bodyNode) {
    Mount m;
    m.top = wheel.center;
    for (const Transform* t = wheel.transform(); t != &bodyNode; t = t->parent()) {
      if (t == nullptr) {  // not below its body after all: go through the world
        const glm::quat inv = glm::inverse(bodyNode.rotation());
        m.top = inv * (wheel.transform()->TransformPoint(wheel.center) - bodyNode.position());
        m.rotation = inv * wheel.transform()->rotation();
        return m;
      }
      m.top = t->localPosition() + t->localRotation() * (t->localScale() * m.top);
      m.rotation = t->localRotation() * m.rotation;
    }
    m.top = bodyNode.lossyScale() * m.top;
    return m;
  }

  // Shares follow the body's mass and centre of mass and the wheels' places; they
  // are solved again only when one of those changed.
  bool UpdateSprungMasses(Rigidbody& body, const std::vector<WheelCollider*>& wheels) {
    const float mass = body.mass();
    const glm::vec3 com = body.centerOfMass();
    bool dirty = false;
    positions_.resize(wheels.size());
    mounts_.resize(wheels.size());
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      WheelCollider& w = *wheels[i];
      mounts_[i] = MountOf(w, *body.transform());
      const glm::vec3 local = mounts_[i].top;
      positions_[i] = glm::vec2(local.x, local.z);
      const WheelCollider::SpringKey key{mass, com, positions_[i], static_cast<int>(i),
                                         static_cast<int>(wheels.size())};
      if (!(key == w.springKey_)) {
        dirty = true;
        w.springKey_ = key;
      }
    }
    if (!dirty) return false;
    shares_.resize(wheels.size());
    wheel_model::SprungMasses(positions_, glm::vec2(com.x, com.z), mass, shares_);
    for (std::size_t i = 0; i < wheels.size(); ++i) wheels[i]->sprungMass_ = shares_[i];
    return true;
  }

  std::vector<WheelCollider*> wheels_;
  std::vector<Group> groups_;
  std::vector<Work> work_;
  std::vector<glm::vec2> positions_;
  std::vector<Mount> mounts_;  // of the group being stepped, as its wheels
  std::vector<float> shares_;
  Subscription preStep_;
};

// ---------------------------------------------------------------------------------
// WheelCollider
// ---------------------------------------------------------------------------------

void WheelHit::SetCollider(Collider* c) { collider_ = c; }

WheelCollider::~WheelCollider() {
  if (registered_ && application() != nullptr) {
    if (auto* system = application()->FindState<WheelColliderSystem>()) system->Remove(*this);
  }
}

void WheelCollider::OnEnable() {
  // The physics scene must exist before the system subscribes to it, so it outlives
  // the subscription (application state dies in reverse order of creation).
  PhysicsWorld::Get();
  application()->State<WheelColliderSystem>().Add(*this);
  registered_ = true;
  seen_ = Snapshot();
  attachedRigidbody();
  WakeBody();
}

void WheelCollider::OnDisable() {
  if (auto* system = application()->FindState<WheelColliderSystem>()) system->Remove(*this);
  registered_ = false;
  grounded_ = false;
  lastImpulse_ = glm::vec3(0.0f);
  travel_ = std::isfinite(suspensionDistance) ? std::max(suspensionDistance, 0.0f) : 0.0f;
  WakeBody();  // the car just lost a wheel
}

float WheelCollider::SteerRadians() const { return std::isfinite(steerAngle) ? steerAngle * Deg2Rad : 0.0f; }

WheelCollider::Seen WheelCollider::Snapshot() const {
  Seen s;
  s.mass = mass;
  s.radius = radius;
  s.wheelDampingRate = wheelDampingRate;
  s.suspensionDistance = suspensionDistance;
  s.forceAppPointDistance = forceAppPointDistance;
  s.center = center;
  s.suspensionSpring = suspensionSpring;
  s.forwardFriction = forwardFriction;
  s.sidewaysFriction = sidewaysFriction;
  s.motorTorque = motorTorque;
  s.brakeTorque = brakeTorque;
  s.steerAngle = steerAngle;
  s.localPosition = transform()->localPosition();
  s.localRotation = transform()->localRotation();
  return s;
}

void WheelCollider::WakeBody() const {
  if (Rigidbody* b = body_.Get()) b->WakeUp();
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  if (Rigidbody* b = body_.Get()) return b;
  if (gameObject() == nullptr) return nullptr;
  body_ = GetComponentInParent<Rigidbody>(true);
  return body_.Get();
}

float WheelCollider::rpm() const { return omega_ * (60.0f / kTwoPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_ || !isActiveAndEnabled()) return false;
  hit = hit_;
  return true;
}

void WheelCollider::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
  const Transform* node = transform();
  const glm::quat rot = node->rotation();
  position = node->TransformPoint(center) - (rot * glm::vec3(0.0f, 1.0f, 0.0f)) * travel_;
  rotation = rot * glm::angleAxis(SteerRadians(), glm::vec3(0.0f, 1.0f, 0.0f)) *
             glm::angleAxis(spinAngle_, glm::vec3(1.0f, 0.0f, 0.0f));
}

Bounds WheelCollider::bounds() const {
  glm::vec3 position;
  glm::quat rotation;
  GetWorldPose(position, rotation);
  const glm::vec3 axle = transform()->rotation() * glm::angleAxis(SteerRadians(), glm::vec3(0, 1, 0)) *
                         glm::vec3(1.0f, 0.0f, 0.0f);
  const float r = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
  // A disc of the wheel's radius across the axle.
  const glm::vec3 extents(r * std::sqrt(std::max(0.0f, 1.0f - axle.x * axle.x)),
                          r * std::sqrt(std::max(0.0f, 1.0f - axle.y * axle.y)),
                          r * std::sqrt(std::max(0.0f, 1.0f - axle.z * axle.z)));
  return Bounds(position, extents * 2.0f);
}

void WheelCollider::ResetSpin() {
  omega_ = 0.0f;
  lastImpulse_ = glm::vec3(0.0f);
}

}  // namespace tarn::engine
