/*
 * Keeps a body's settings in plain fields and lets the physics world act on them through a record
 * that exists while the body is in the scene. Setters store the value first and then, where the
 * world must react, pass it a change flag. The force and torque methods reduce their input to a
 * change of linear and angular velocity, which AddDelta sums in the record for the next step.
 * Without a record, velocities live in the fields, pose calls go to the transform, and forces are
 * dropped.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace tarn::engine {

using detail::ToBt;
using detail::ToGlm;

// Out of line: the spare record's type is complete only here.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  if (record_ != nullptr && world_ != nullptr) world_->Forget(*this);
}

void Rigidbody::OnEnable() {
  if (Application* app = application()) PhysicsWorld::Of(*app).Add(*this);
}

void Rigidbody::OnDisable() {
  if (record_ != nullptr && world_ != nullptr) world_->Remove(*this);
}

// The record test in OnDisable makes this do nothing for a body that has no record.
void Rigidbody::OnDestroy() { OnDisable(); }

// Takes Change bits. With no record nobody is told, and the new value simply waits in its field.
void Rigidbody::Changed(int what) {
  if (record_ != nullptr && world_ != nullptr) world_->BodyChanged(*this, what);
}

void Rigidbody::SetMass(float mass) {
  // The force methods divide by mass_, so it must stay above zero: SetMass(0) stores 1e-7.
  mass_ = std::max(mass, 1e-7f);
  Changed(Change::kMass);
}

void Rigidbody::SetDrag(float drag) { drag_ = drag; }
void Rigidbody::SetAngularDrag(float drag) { angularDrag_ = drag; }

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  Changed(Change::kSettings);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  // Setting the same value again raises no flag, so the world does no work for it.
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  Changed(Change::kKinematic);
}

void Rigidbody::SetDetectCollisions(bool detect) {
  if (detectCollisions_ == detect) return;
  detectCollisions_ = detect;
  Changed(Change::kDetect);
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  Changed(Change::kSettings);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Touches just the FreezeRotation bits; a position freeze set earlier survives both calls.
  SetConstraints(freeze ? (constraints_ | RigidbodyConstraints::FreezeRotation)
                        : (constraints_ & ~RigidbodyConstraints::FreezeRotation));
}

void Rigidbody::SetMaxAngularVelocity(float value) { maxAngularVelocity_ = std::max(value, 0.0f); }

void Rigidbody::SetSleepThreshold(float value) {
  sleepThreshold_ = std::max(value, 0.0f);
  Changed(Change::kSettings);
}

// Const here, yet the world is a friend and can rewrite the mass properties of this object, so the
// getters must read their field after this call, not before.
void Rigidbody::Flush() const {
  if (record_ != nullptr && world_ != nullptr) world_->FlushChanges();
}

glm::vec3 Rigidbody::centerOfMass() const {
  Flush();
  return centerOfMass_;
}

glm::vec3 Rigidbody::inertiaTensor() const {
  Flush();
  return inertiaTensor_;
}

glm::quat Rigidbody::inertiaTensorRotation() const {
  Flush();
  return inertiaRotation_;
}

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  centerOfMass_ = local;
  // Cleared before the world is told, so that it finds an explicit centre when it handles the
  // change.
  automaticCenterOfMass_ = false;
  Changed(Change::kMassProperties);
}

void Rigidbody::SetAutomaticCenterOfMass(bool automatic) {
  automaticCenterOfMass_ = automatic;
  // Switching automatic off changes no value: the last computed centre stays as the explicit one,
  // so there is nothing to report.
  if (automatic) Changed(Change::kMassProperties);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  Flush();
  // Bullet puts a body's origin at its centre of mass, so the origin is the answer here, while the
  // transform's position is kept apart as posePosition.
  if (record_ != nullptr) return ToGlm(record_->body->getWorldTransform().getOrigin());
  return transform()->position() + transform()->rotation() * centerOfMass_;
}

void Rigidbody::SetInertiaTensor(const glm::vec3& tensor) {
  inertiaTensor_ = tensor;
  automaticInertia_ = false;
  Changed(Change::kMassProperties);
}

// Shares one automatic flag with SetInertiaTensor: setting either the moments or their axes
// freezes the other at its present value.
void Rigidbody::SetInertiaTensorRotation(const glm::quat& rotation) {
  inertiaRotation_ = glm::normalize(rotation);
  automaticInertia_ = false;
  Changed(Change::kMassProperties);
}

void Rigidbody::SetAutomaticInertiaTensor(bool automatic) {
  automaticInertia_ = automatic;
  if (automatic) Changed(Change::kMassProperties);
}

// Forces added since the last step do not show here; they wait in deltaV until the step takes
// them.
glm::vec3 Rigidbody::velocity() const {
  return record_ != nullptr ? ToGlm(record_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (record_ == nullptr) {
    velocity_ = v;
    return;
  }
  // In the scene a kinematic body ignores the call, and the value is not kept for later either.
  if (isKinematic_) return;
  record_->body->setLinearVelocity(ToBt(v));
  // Only a non-zero velocity wakes the body, so zeroing a resting one leaves it asleep.
  if (v != glm::vec3(0.0f)) record_->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return record_ != nullptr ? ToGlm(record_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (record_ == nullptr) {
    angularVelocity_ = w;
    return;
  }
  if (isKinematic_) return;
  record_->body->setAngularVelocity(ToBt(w));
  if (w != glm::vec3(0.0f)) record_->body->activate(true);
}

glm::vec3 Rigidbody::position() const {
  return record_ != nullptr ? record_->posePosition : transform()->position();
}

void Rigidbody::SetPosition(const glm::vec3& p) {
  if (record_ == nullptr) {
    transform()->SetPosition(p);
    return;
  }
  // The pose is set as a whole, so the half that should not change is passed back from the record.
  world_->SetBodyPose(*this, p, record_->poseRotation);
}

glm::quat Rigidbody::rotation() const {
  return record_ != nullptr ? record_->poseRotation : transform()->rotation();
}

void Rigidbody::SetRotation(const glm::quat& q) {
  if (record_ == nullptr) {
    transform()->SetRotation(q);
    return;
  }
  world_->SetBodyPose(*this, record_->posePosition, glm::normalize(q));
}

// Common end of the force and torque methods: adds to the sums in the record and leaves Bullet's
// velocities alone until the step.
void Rigidbody::AddDelta(const glm::vec3& dv, const glm::vec3& dw) {
  if (record_ == nullptr || isKinematic_) return;
  if (dv == glm::vec3(0.0f) && dw == glm::vec3(0.0f)) return;
  // One test covers six numbers, since a NaN or infinity in any of them makes the sum non-finite,
  // and opposite infinities add up to NaN. One bad value would otherwise spoil the running sums.
  if (!std::isfinite(dv.x + dv.y + dv.z + dw.x + dw.y + dw.z)) return;
  btRigidBody& body = *record_->body;
  // activate also restarts Bullet's deactivation timer, so a body that is already awake is left
  // alone.
  if (body.getActivationState() == ISLAND_SLEEPING) body.activate(true);
  record_->deltaV += dv;
  record_->deltaW += dw;
}

namespace {
// Falls back to 0.02 s for a component without an application.
float StepOf(const Component& c) {
  const Application* app = c.application();
  return app != nullptr ? const_cast<Application*>(app)->time().fixedDeltaTime : 0.02f;
}
bool SpreadOverStep(ForceMode mode) { return mode == ForceMode::Force || mode == ForceMode::Acceleration; }
}  // namespace

// With a mass of 2 and a step of 0.02, a value of 10 changes the velocity by 0.1 as Force, 5 as
// Impulse, 0.2 as Acceleration and 10 as VelocityChange.
void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (record_ == nullptr) return;
  const float s = SpreadOverStep(mode) ? StepOf(*this) : 1.0f;
  const bool perMass = mode == ForceMode::Force || mode == ForceMode::Impulse;
  AddDelta(perMass ? force * (s / mass_) : force * s, glm::vec3(0.0f));
}

void Rigidbody::AddRelativeForce(const glm::vec3& localForce, ForceMode mode) {
  AddForce(rotation() * localForce, mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (record_ == nullptr) return;
  const float s = SpreadOverStep(mode) ? StepOf(*this) : 1.0f;
  // Acceleration and velocity change are forces of that much per kilogram.
  const bool perMass = mode == ForceMode::Force || mode == ForceMode::Impulse;
  // The mass put in here cancels in the linear part below but stays in the torque. An acceleration
  // of 3 on 2 kg gives f = 6, and 6 * (0.02 / 2) = 0.06, the same as 3 * 0.02.
  const glm::vec3 f = perMass ? force : force * mass_;
  const btVector3 arm = ToBt(worldPoint) - record_->body->getWorldTransform().getOrigin();
  const btVector3 dw = record_->body->getInvInertiaTensorWorld() * arm.cross(ToBt(f)) * s;
  AddDelta(f * (s / mass_), ToGlm(dw));
}

void Rigidbody::AddForcesAtPositions(std::span<const glm::vec3> forces, std::span<const glm::vec3> points) {
  if (record_ == nullptr) return;
  const float s = StepOf(*this);
  const btVector3 origin = record_->body->getWorldTransform().getOrigin();
  // Stops at the shorter span. The origin can be read once before the loop because AddDelta does
  // not move the body.
  for (std::size_t i = 0; i < forces.size() && i < points.size(); ++i) {
    const glm::vec3& f = forces[i];
    const btVector3 arm = ToBt(points[i]) - origin;
    const btVector3 dw = record_->body->getInvInertiaTensorWorld() * arm.cross(ToBt(f)) * s;
    AddDelta(f * (s / mass_), ToGlm(dw));
  }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (record_ == nullptr) return;
  const float s = SpreadOverStep(mode) ? StepOf(*this) : 1.0f;
  glm::vec3 dw = torque * s;
  // An inverse moment of 0.5 and a step of 0.02 turn a torque of 4 into 0.04 rad/s as Force, but
  // 0.08 as Acceleration.
  if (mode == ForceMode::Force || mode == ForceMode::Impulse)
    dw = ToGlm(record_->body->getInvInertiaTensorWorld() * ToBt(torque)) * s;
  AddDelta(glm::vec3(0.0f), dw);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& localTorque, ForceMode mode) {
  AddTorque(rotation() * localTorque, mode);
}

void Rigidbody::MovePosition(const glm::vec3& p) {
  if (record_ == nullptr) {
    transform()->SetPosition(p);
    return;
  }
  // Only a request for the world; a second call before it is taken up replaces the target.
  record_->hasMovePosition = true;
  record_->movePosition = p;
}

void Rigidbody::MoveRotation(const glm::quat& q) {
  if (record_ == nullptr) {
    transform()->SetRotation(q);
    return;
  }
  record_->hasMoveRotation = true;
  record_->moveRotation = q;
}

// Linear velocity plus ω × arm from the centre of mass: spinning at 2 rad/s about +y, a point 1 m
// along +x moves at 2 m/s along −z.
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  if (record_ == nullptr) return velocity_ + glm::cross(angularVelocity_, worldPoint - worldCenterOfMass());
  const btRigidBody& body = *record_->body;
  return ToGlm(body.getLinearVelocity() +
               body.getAngularVelocity().cross(ToBt(worldPoint) - body.getWorldTransform().getOrigin()));
}

glm::vec3 Rigidbody::GetRelativePointVelocity(const glm::vec3& localPoint) const {
  return GetPointVelocity(transform()->TransformPoint(localPoint));
}

void Rigidbody::Sleep() {
  if (record_ == nullptr || isKinematic_) return;
  btRigidBody& body = *record_->body;
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.setActivationState(ISLAND_SLEEPING);
  // Pending changes go too, or motion gathered before the call would outlive it.
  record_->deltaV = record_->deltaW = glm::vec3(0.0f);
}

void Rigidbody::WakeUp() {
  if (record_ != nullptr && !isKinematic_) record_->body->activate(true);
}

bool Rigidbody::IsSleeping() const {
  return record_ != nullptr && record_->body->getActivationState() == ISLAND_SLEEPING;
}

std::vector<Collider*> Rigidbody::colliders() const {
  std::vector<Collider*> out;
  if (record_ == nullptr) return out;
  // A copy, because the sort below must not reorder the record's own list. Solids and triggers are
  // stored apart, so only sorting by serial restores creation order across both.
  std::vector<detail::ColliderRecord*> all = record_->solids;
  all.insert(all.end(), record_->triggers.begin(), record_->triggers.end());
  std::sort(all.begin(), all.end(), [](const auto* a, const auto* b) { return a->serial < b->serial; });
  for (const auto* r : all) out.push_back(r->collider);
  return out;
}

}  // namespace tarn::engine
