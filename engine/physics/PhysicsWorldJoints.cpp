// The physics world's joints: each configurable joint becomes a Bullet six-degree
// constraint, rebuilt when its settings or a connected body's frame change, and
// destroyed with its component when it breaks.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/math/Math.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

// Joints are kept in step by comparison: UpdateJoints looks up the two bodies of each record,
// keeps a constraint whose bodies, settings and frame versions still match, and otherwise destroys
// it and has BuildJoint make another. The connected side's frame is kept in the record, so it
// outlives the constraint. Bullet's world holds a plain pointer, so DestroyConstraint takes a
// constraint out of the world before freeing it. CheckBrokenJoints finds the constraints that
// Bullet has disabled.
void PhysicsWorld::Impl::DestroyConstraint(JointRecord& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.a != nullptr) CleanPairs(j.a->body.get());
  j.a = nullptr;
  j.b = nullptr;
}

// The records stay in the list with their connected frames, so UpdateJoints can build the
// constraints again once the bodies are back in the world.
void PhysicsWorld::Impl::DetachJoints(BodyRecord& b) {
  for (auto& j : joints)
    if (j->a == &b || j->b == &b) DestroyConstraint(*j);
}

void PhysicsWorld::Impl::UpdateJoints() {
  for (auto& jr : joints) {
    JointRecord& j = *jr;
    if (j.broken || j.joint == nullptr) continue;
    ConfigurableJoint& joint = *j.joint;
    Rigidbody* own = joint.GetComponent<Rigidbody>();
    BodyRecord* a = own != nullptr ? own->record_ : nullptr;
    Rigidbody* other = joint.connectedBody();
    BodyRecord* b = other != nullptr ? other->record_ : nullptr;
    // A joint with no connected body is held to the world. One whose connected body has no record,
    // or is out of the world, waits without a constraint, as does a joint from a body to itself.
    const bool valid =
        a != nullptr && a->inWorld && (other == nullptr || (b != nullptr && b->inWorld)) && a != b;
    if (!valid) {
      DestroyConstraint(j);
      continue;
    }
    // Constraint frames are stated from the centre of mass, so a moved centre makes them stale. A
    // joint built at frame version 3 is rebuilt when a mass change makes it 4.
    const bool current = j.constraint && !j.dirty && j.a == a && j.b == b && j.versionA == a->frameVersion &&
                         (b == nullptr || j.versionB == b->frameVersion);
    if (current) continue;
    DestroyConstraint(j);
    BuildJoint(j, a, b);
  }
}

void PhysicsWorld::Impl::BuildJoint(JointRecord& j, BodyRecord* a, BodyRecord* b) {
  ConfigurableJoint& joint = *j.joint;
  const Transform* ta = a->rb->transform();
  // The joint frame: its anchor and axes (x = axis, y = secondary axis) in world space.
  glm::vec3 x = SafeNormal(ta->TransformDirection(joint.axis()));
  if (x == glm::vec3(0.0f)) x = ta->right();
  glm::vec3 y = ta->TransformDirection(joint.secondaryAxis());
  // Taking away the part along x makes y perpendicular to it, so the axes form a proper rotation
  // even when the two given axes are not at right angles.
  y = SafeNormal(y - x * glm::dot(x, y));
  if (y == glm::vec3(0.0f))
    y = SafeNormal(glm::abs(x.y) < 0.9f ? glm::cross(glm::vec3(0, 0, 1), x)
                                        : glm::cross(x, glm::vec3(1, 0, 0)));
  const glm::vec3 z = glm::cross(x, y);
  const glm::quat axes = glm::quat_cast(glm::mat3(x, y, z));
  const glm::vec3 anchorWorld = ta->TransformPoint(joint.anchor());

  const Rigidbody* connected = b != nullptr ? b->rb : nullptr;
  // A rebuild for a new frame version skips this and keeps the stored frame; otherwise whatever
  // offset the bodies had at that moment would become the joint's new rest position.
  if (j.dirty || !j.configured || j.configuredWith != connected) {
    // The connected frame: where the joint is now, unless an anchor was given.
    glm::vec3 anchorB = anchorWorld;
    if (!joint.autoConfigureConnectedAnchor()) {
      anchorB = b != nullptr ? b->rb->transform()->TransformPoint(joint.connectedAnchor())
                             : joint.connectedAnchor();
    }
    if (b != nullptr) {
      const glm::quat invB = glm::inverse(b->poseRotation);
      // Stored in the body's pose frame rather than its centre-of-mass frame, so it stays right
      // when the mass properties change; comFrame is applied below at each build.
      j.anchorB = invB * (anchorB - b->posePosition);
      j.rotationB = invB * axes;
      if (joint.autoConfigureConnectedAnchor())
        joint.connectedAnchor_ = b->rb->transform()->InverseTransformPoint(anchorWorld);
    } else {
      j.anchorB = anchorB;
      j.rotationB = axes;
      if (joint.autoConfigureConnectedAnchor()) joint.connectedAnchor_ = anchorWorld;
    }
    j.configured = true;
    j.configuredWith = connected;
    j.dirty = false;
  }
  // The connected side is Bullet's body A, so the limits read this body's motion
  // relative to the connected frame, with or without a connected body.
  const glm::quat invA = glm::inverse(a->poseRotation);
  const btTransform frameOwn =
      a->comFrame.inverse() * ToBt(invA * (anchorWorld - a->posePosition), invA * axes);
  btTransform frameConnected = ToBt(j.anchorB, j.rotationB);
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  if (b != nullptr) {
    frameConnected = b->comFrame.inverse() * frameConnected;
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*b->body, *a->body, frameConnected, frameOwn,
                                                         RO_XYZ);
  } else {
    // This constructor takes the fixed side's frame from the body's present place, so setFrames
    // puts back the stored one, which is in world space here.
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, frameOwn, RO_XYZ);
    c->setFrames(frameConnected, frameOwn);
  }
  auto limit = [](ConfigurableJointMotion m, float lo, float hi, btScalar& outLo, btScalar& outHi) {
    if (m == ConfigurableJointMotion::Locked) {
      outLo = outHi = 0.0f;
    } else if (m == ConfigurableJointMotion::Limited) {
      outLo = lo;
      outHi = hi;
    } else {
      outLo = 1.0f;  // lower above upper: free
      outHi = -1.0f;
    }
  };
  btVector3 linLo, linHi, angLo, angHi;
  const float l = std::abs(joint.linearLimit().limit);
  for (int i = 0; i < 3; ++i) limit(joint.motions_[i], -l, l, linLo[i], linHi[i]);
  constexpr float kDeg = Deg2Rad;
  limit(joint.motions_[3], joint.lowAngularXLimit().limit * kDeg, joint.highAngularXLimit().limit * kDeg,
        angLo[0], angHi[0]);
  // With the XYZ order, Y is the middle angle and is singular at 90 degrees, so a limit of 120
  // becomes 89, about 1.553 radians.
  const float ly = std::min(std::abs(joint.angularYLimit().limit), 89.0f) * kDeg;
  const float lz = std::abs(joint.angularZLimit().limit) * kDeg;
  limit(joint.motions_[4], -ly, ly, angLo[1], angHi[1]);
  limit(joint.motions_[5], -lz, lz, angLo[2], angHi[2]);
  c->setLinearLowerLimit(linLo);
  c->setLinearUpperLimit(linHi);
  c->setAngularLowerLimit(angLo);
  c->setAngularUpperLimit(angHi);
  const float dt = owner.lastDt_;
  const float breakAt = std::min(joint.breakForce(), joint.breakTorque());
  // Bullet compares impulses, so the force is multiplied by the step: 1000 over a step of 0.02
  // gives 20. An infinite value leaves Bullet's default threshold.
  if (std::isfinite(breakAt)) c->setBreakingImpulseThreshold(std::max(breakAt, 0.0f) * dt);
  world.addConstraint(c.get(), b != nullptr && !joint.enableCollision());
  // Cached pairs are dropped so that the collision rule given with the constraint also holds for
  // bodies already touching.
  CleanPairs(a->body.get());
  a->body->activate(true);
  if (b != nullptr) b->body->activate(true);
  j.constraint = std::move(c);
  j.a = a;
  j.b = b;
  j.versionA = a->frameVersion;
  j.versionB = b != nullptr ? b->frameVersion : 0;
}

void PhysicsWorld::Impl::CheckBrokenJoints() {
  for (auto& j : joints) {
    // Bullet's solver disables a constraint whose impulse passes the threshold, so a disabled one
    // is a broken one.
    if (!j->constraint || j->constraint->isEnabled()) continue;
    DestroyConstraint(*j);
    // Marked so that UpdateJoints does not build the joint again while its record is still listed.
    j->broken = true;
    if (j->joint != nullptr) Destroy(j->joint);
  }
}

// ---- joints entering and leaving ----

void PhysicsWorld::Add(ConfigurableJoint& j) {
  if (j.record_ != nullptr) return;
  auto rec = std::make_unique<JointRecord>();
  rec->joint = &j;
  rec->serial = static_cast<std::uint64_t>(j.GetInstanceID());
  j.record_ = rec.get();
  j.world_ = this;
  auto& list = impl_->joints;
  // Sorted by instance ID, so joints are visited in the same order however their components were
  // added.
  list.insert(std::lower_bound(list.begin(), list.end(), rec->serial,
                               [](const auto& p, std::uint64_t s) { return p->serial < s; }),
              std::move(rec));
}

void PhysicsWorld::Remove(ConfigurableJoint& j) {
  JointRecord* r = j.record_;
  if (r == nullptr) return;
  impl_->DestroyConstraint(*r);
  j.record_ = nullptr;
  auto& list = impl_->joints;
  list.erase(std::remove_if(list.begin(), list.end(), [r](const auto& p) { return p.get() == r; }),
             list.end());
}

void PhysicsWorld::Forget(ConfigurableJoint& j) { Remove(j); }

void PhysicsWorld::JointChanged(ConfigurableJoint& j) {
  // Besides forcing a rebuild, the flag makes BuildJoint take the connected frame afresh.
  if (j.record_ != nullptr) j.record_->dirty = true;
}

}  // namespace tarn::engine
