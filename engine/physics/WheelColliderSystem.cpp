// The wheels of one application, run inside the physics step: per body, the wheels'
// rays, springs and spins, then their tyres and bump stops solved together, then one
// force per wheel on the body (see WheelCollider.h for the model).

#include "engine/physics/internal/WheelColliderSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

namespace {

constexpr int kSolverIterations = 3;
// A sweep that changes no tread's speed by more than this (m/s) ends the solve. A sweep
// takes about two thirds off what is left, so the next would change a tread by about a
// millimetre a second: most steps of a steady drive end after their first sweep.
constexpr float kConvergedSpeed = 3e-3f;
// Bump-stop push-out of a penetration: share per step, and at most this speed (m/s).
constexpr float kBumpCorrection = 0.2f;
constexpr float kMaxBumpSpeed = 2.0f;
// Ground facing the strut less than this (cosine) is no ground.
constexpr float kMinGroundCosine = 0.05f;
// The compression speed divides by the strut's cosine to the ground; kept above this.
constexpr float kMinStrutCosine = 0.2f;
constexpr float kMinRadius = 0.01f;
// The steps ahead a wheel's cache of mesh triangles covers at the ray's present speed.
constexpr float kCacheSteps = 16.0f;

void PrefetchLines(const void* at, std::size_t bytes) {
  constexpr std::size_t kLine = 64;
  const char* p = static_cast<const char*>(at);
  for (std::size_t o = 0; o < bytes; o += kLine) __builtin_prefetch(p + o);
}

constexpr std::uint32_t kNoGroup = 0xffffffffU;

// A body's first slot in the table of groups: its address, spread over the bits.
std::size_t SlotOf(const Rigidbody* body) {
  const auto bits = reinterpret_cast<std::uintptr_t>(body);
  return static_cast<std::size_t>((bits >> 4) * 0x9E3779B97F4A7C15ULL >> 32);
}

bool FiniteVec(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

detail::BodyResponse ResponseOf(const Rigidbody& body) {
  detail::BodyResponse out;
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

void WheelColliderSystem::Add(WheelCollider& wheel) {
  if (std::find(wheels_.begin(), wheels_.end(), &wheel) == wheels_.end()) wheels_.push_back(&wheel);
  if (!preStep_) {
    PhysicsWorld& world = PhysicsWorld::Get();
    preStep_ = world.AddPreStepCallback([this](float dt) { Step(dt); });
  }
}

void WheelColliderSystem::Remove(WheelCollider& wheel) { std::erase(wheels_, &wheel); }

void WheelColliderSystem::Step(float dt) {
  if (!(dt > 0.0f)) return;
  PhysicsWorld* world = PhysicsWorld::Find();
  if (world == nullptr) return;
  std::size_t used = 0;
  Group* last = nullptr;
  // Grown only past the most wheels so far (a power of two); cleared every step.
  const std::size_t slots = std::bit_ceil(std::max<std::size_t>(2 * wheels_.size(), 16));
  if (groupSlots_.size() < slots) {
    groupSlots_.assign(slots, kNoGroup);
  } else {
    std::fill(groupSlots_.begin(), groupSlots_.end(), kNoGroup);
  }
  const std::size_t mask = groupSlots_.size() - 1;
  for (WheelCollider* wheel : wheels_) {
    Rigidbody* body = wheel->attachedRigidbody();
    if (body == nullptr || !body->isActiveAndEnabled()) {
      wheel->grounded_ = false;
      continue;
    }
    if (last == nullptr || last->body != body) {
      std::size_t slot = SlotOf(body) & mask;
      while (groupSlots_[slot] != kNoGroup && groups_[groupSlots_[slot]].body != body)
        slot = (slot + 1) & mask;
      if (groupSlots_[slot] == kNoGroup) {
        if (used == groups_.size()) groups_.emplace_back();
        groupSlots_[slot] = static_cast<std::uint32_t>(used);
        Group& group = groups_[used++];
        group.body = body;
        group.wheels.clear();
      }
      last = &groups_[groupSlots_[slot]];
    }
    last->wheels.push_back(wheel);
  }
  for (std::size_t i = 0; i < used; ++i) {
    // The next body's wheels are asked for while this one is stepped: every wheel is
    // read once a step, long after the rest of the frame pushed it out of the caches.
    if (i + 1 < used)
      for (const WheelCollider* w : groups_[i + 1].wheels) PrefetchWheel(*w);
    StepBody(*world, groups_[i], dt);
  }
}

void WheelColliderSystem::StepBody(PhysicsWorld& world, Group& group, float dt) {
  Rigidbody& body = *group.body;
  for (const WheelCollider* w : group.wheels)
    if (w->caches_) detail::PrefetchGroundCache(w->caches_->ground);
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
  rays_.clear();
  for (std::size_t i = 0; i < group.wheels.size(); ++i)
    Prepare(world, resp, *group.wheels[i], mounts_[i], v0, w0, dt, work_.emplace_back(),
            rays_.emplace_back());
  world.impl().GroundRays(body, rays_);
  for (std::size_t i = 0; i < work_.size(); ++i) {
    Work& k = work_[i];
    Touch(body, resp, v0, w0, dt, g, rays_[i], k);
    if (k.grounded && simulated) {
      const glm::vec3 j = k.up * (k.spring * dt);
      v += resp.Linear(j);
      w += resp.Angular(k.rApp, j);
    }
  }
  if (simulated) Solve(body, resp, dt, v, w);
  forces_.clear();
  points_.clear();
  for (Work& k : work_) Finish(body, k, dt, simulated);
  body.AddForcesAtPositions(forces_, points_);
}

// Geometry, the spin before the tyre acts, and the suspension ray to cast.
void WheelColliderSystem::Prepare(PhysicsWorld& world, const BodyResponse& resp, WheelCollider& wheel,
                                  const Mount& mount, const glm::vec3& v0, const glm::vec3& w0, float dt,
                                  Work& k, detail::GroundRay& ray) {
  k.wheel = &wheel;
  k.rot = resp.rotation * mount.rotation;
  k.up = k.rot * glm::vec3(0.0f, 1.0f, 0.0f);
  k.top = resp.position + resp.rotation * mount.top;
  if (!FiniteVec(k.top)) k.top = resp.position;
  const float r = std::max(std::isfinite(wheel.radius) ? wheel.radius : 0.0f, kMinRadius);
  const float travelMax =
      std::max(std::isfinite(wheel.suspensionDistance) ? wheel.suspensionDistance : 0.0f, 0.0f);
  k.radius = r;
  k.travelMax = travelMax;
  const float inertia = 0.5f * std::max(std::isfinite(wheel.mass) ? wheel.mass : 0.0f, 1e-3f) * r * r;
  k.invInertia = 1.0f / inertia;
  k.omegaDriven =
      wheel_model::DrivenSpin(wheel.omega_, wheel.motorTorque, wheel.wheelDampingRate, inertia, dt);
  k.brakeSpin = std::max(std::isfinite(wheel.brakeTorque) ? wheel.brakeTorque : 0.0f, 0.0f) * dt / inertia;
  k.travel = travelMax;

  // The ray starts a radius above the top of the travel, so a wheel pushed past full
  // compression still finds the ground it sinks into.
  const glm::vec3 down = -k.up;
  const float downLength = glm::length(down);
  ray.origin = k.top + k.up * r;
  ray.direction = downLength > 0.0f ? down / downLength : glm::vec3(0.0f);
  ray.length = downLength > 0.0f ? r + travelMax + r : -1.0f;
  ray.layerMask = world.LayerCollisionMask(wheel.gameObject()->layer());
  // Where the ray will be over the next few steps at its present speed: the box of mesh
  // triangles the wheel keeps.
  ray.reach = (v0 + glm::cross(w0, k.top - resp.com)) * (dt * kCacheSteps);
  ray.cache = &wheel.Caches().ground;
}

// What the ray found: the contact, the spring, and the tread's directions.
void WheelColliderSystem::Touch(Rigidbody& body, const BodyResponse& resp, const glm::vec3& v0,
                                const glm::vec3& w0, float dt, float g, const detail::GroundRay& ray,
                                Work& k) {
  WheelCollider& wheel = *k.wheel;
  const RaycastHit& hit = ray.hit;
  const float r = k.radius, margin = r, travelMax = k.travelMax;
  if (!ray.found || !(glm::dot(hit.normal, k.up) > kMinGroundCosine) || !FiniteVec(hit.point)) {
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
  const glm::vec3 heading = k.rot * glm::vec3(std::sin(steer), 0.0f, std::cos(steer));
  glm::vec3 fwd = heading - k.normal * glm::dot(heading, k.normal);
  if (glm::dot(fwd, fwd) < 1e-8f)
    fwd = glm::cross(k.rot * glm::vec3(std::cos(steer), 0.0f, -std::sin(steer)), k.normal);
  k.fwd = glm::normalize(fwd);
  k.side = glm::cross(k.normal, k.fwd);

  k.upFwd = glm::dot(k.up, k.fwd);
  k.upSide = glm::dot(k.up, k.side);
  // The curves and grips the step's sweeps read again and again.
  k.knotsF = wheel_model::CurveKnots(wheel.forwardFriction);
  k.knotsS = wheel_model::CurveKnots(wheel.sidewaysFriction);
  const float stiffF = wheel.forwardFriction.stiffness, stiffS = wheel.sidewaysFriction.stiffness;
  k.dtStiffF = dt * std::max(std::isfinite(stiffF) ? stiffF : 0.0f, 0.0f);
  k.dtStiffS = dt * std::max(std::isfinite(stiffS) ? stiffS : 0.0f, 0.0f);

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
void WheelColliderSystem::Solve(const Rigidbody& body, const BodyResponse& resp, float dt, glm::vec3& v,
                                glm::vec3& w) {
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
    turningT += k.share *
                (glm::dot(k.angF, glm::cross(k.rApp, k.fwd)) + glm::dot(k.angS, glm::cross(k.rApp, k.side)));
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

void WheelColliderSystem::Apply(const BodyResponse& resp, const Work& k, float f, float s, float n,
                                glm::vec3& v, glm::vec3& w) {
  v += resp.Linear(k.fwd * f + k.side * s + k.up * n);
  w += k.angF * f + k.angS * s + k.angN * n;
}

// One wheel's bump stop and tread (with its spin) against the body's velocity, its
// own impulses taken out as its share would have felt them.
void WheelColliderSystem::SolveWheel(Work& k, float dt, const glm::vec3& v, const glm::vec3& w) {
  const float invShare = 1.0f / k.share;
  const glm::vec3 vc = v + glm::cross(w, k.rApp) - k.groundVelocity;

  const float closing = -glm::dot(vc, k.normal) / k.strutCosine + k.lambdaN * invShare;
  k.nextN = std::max(0.0f, (closing - k.allowedClosing) * k.share);
  const float bump = (k.nextN - k.lambdaN) * invShare;  // what the bump stop adds along the strut
  const float load = k.spring + k.nextN / dt;

  const float scaleF = k.dtStiffF * load;
  const float scaleS = k.dtStiffS * load;

  wheel_model::LongitudinalProblem lp;
  lp.omega = k.omegaDriven;
  lp.brakeSpin = k.brakeSpin;
  lp.radius = k.radius;
  lp.invInertia = k.invInertia;
  lp.groundSpeed = glm::dot(vc, k.fwd) - k.lambdaF * invShare + bump * k.upFwd;
  lp.invMass = invShare;
  lp.impulseScale = scaleF;
  lp.staticShare = k.staticShare;
  lp.knots = &k.knotsF;
  lp.guess = k.solF.impulse;
  k.solF = wheel_model::SolveLongitudinal(lp);

  wheel_model::LateralProblem sp;
  sp.sideSpeed = glm::dot(vc, k.side) - k.lambdaS * invShare + bump * k.upSide;
  sp.forwardSpeed = k.solF.groundSpeed;
  sp.invMass = invShare;
  sp.impulseScale = scaleS;
  sp.staticShare = k.staticShare;
  sp.knots = &k.knotsS;
  sp.guess = k.solS.impulse;
  k.solS = wheel_model::SolveLateral(sp);

  k.nextF = k.solF.impulse;
  k.nextS = k.solS.impulse;
  // Both directions share one grip: the impulses stay inside the ellipse of the two
  // curves' peaks.
  const float maxF = scaleF * k.knotsF.Peak();
  const float maxS = scaleS * k.knotsS.Peak();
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

void WheelColliderSystem::Finish(Rigidbody& body, Work& k, float dt, bool simulated) {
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
        forces_.push_back(force);
        points_.push_back(k.app);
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
  wheel.spinAngle_ = std::fmod(wheel.spinAngle_ + wheel.omega_ * dt, wheel_model::kTwoPi);
  if (wheel.spinAngle_ < 0.0f) wheel.spinAngle_ += wheel_model::kTwoPi;
  if (!std::isfinite(wheel.spinAngle_)) wheel.spinAngle_ = 0.0f;
}

// Where a wheel's node sits on its body: the top of its travel and its rotation in the
// body's frame (unscaled, as the centre of mass is), composed from the local
// transforms in between, so they do not change as the body moves.
WheelColliderSystem::Mount WheelColliderSystem::MountOf(const WheelCollider& wheel,
                                                        const Transform& bodyNode) {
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

void WheelColliderSystem::PrefetchWheel(const WheelCollider& wheel) {
  PrefetchLines(&wheel, sizeof(WheelCollider));
  PrefetchLines(wheel.transform(), sizeof(Transform));
  if (wheel.caches_) PrefetchLines(wheel.caches_.get(), sizeof(detail::WheelCaches));
}

// MountOf, again only when a transform between the wheel and its body (or the body's
// scale, or the wheel's centre) changed; `moved` tells whether the mount did, which wakes
// a sleeping body as a change of the wheel's own node does.
WheelColliderSystem::Mount WheelColliderSystem::CachedMountOf(WheelCollider& wheel, const Transform& bodyNode,
                                                              bool& moved) {
  detail::MountCache& cache = wheel.Caches().mount;
  const glm::vec3 scale = bodyNode.lossyScale();
  moved = false;
  if (cache.valid && cache.body == &bodyNode && cache.center == wheel.center && cache.bodyScale == scale &&
      !detail::ChainChanged(cache.chain))
    return {cache.top, cache.rotation};
  const Mount m = MountOf(wheel, bodyNode);
  const bool wasValid = cache.valid && cache.body == &bodyNode;
  detail::CaptureChain(wheel.transform(), &bodyNode, cache.chain);
  // A wheel not below its body is placed through the world, which moves every step.
  cache.valid = cache.chain.empty() ? wheel.transform() == &bodyNode : cache.chain.back().parent == &bodyNode;
  moved = wasValid && cache.valid && (m.top != cache.top || m.rotation != cache.rotation);
  cache.body = &bodyNode;
  cache.center = wheel.center;
  cache.bodyScale = scale;
  cache.top = m.top;
  cache.rotation = m.rotation;
  return m;
}

// Shares follow the body's mass and centre of mass and the wheels' places; they
// are solved again only when one of those changed. True when something the wheels stand
// on changed: the shares, or a wheel's place on its body.
bool WheelColliderSystem::UpdateSprungMasses(Rigidbody& body, const std::vector<WheelCollider*>& wheels) {
  const float mass = body.mass();
  const glm::vec3 com = body.centerOfMass();
  bool dirty = false, wake = false;
  positions_.resize(wheels.size());
  mounts_.resize(wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    bool moved = false;
    mounts_[i] = CachedMountOf(w, *body.transform(), moved);
    if (moved) wake = true;
    const glm::vec3 local = mounts_[i].top;
    positions_[i] = glm::vec2(local.x, local.z);
    const WheelCollider::SpringKey key{mass, com, positions_[i], static_cast<int>(i),
                                       static_cast<int>(wheels.size())};
    if (!(key == w.springKey_)) {
      dirty = true;
      w.springKey_ = key;
    }
  }
  if (!dirty) return wake;
  shares_.resize(wheels.size());
  wheel_model::SprungMasses(positions_, glm::vec2(com.x, com.z), mass, shares_);
  for (std::size_t i = 0; i < wheels.size(); ++i) wheels[i]->sprungMass_ = shares_[i];
  return true;
}

}  // namespace tarn::engine
