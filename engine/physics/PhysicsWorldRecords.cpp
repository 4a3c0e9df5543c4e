// The physics world's records of colliders and bodies: a collider joins the nearest
// body above it (as a child of the body's compound) or stands alone as a static
// object; a body's mass properties follow its colliders unless set.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

namespace detail {

// Bullet's objects are kept matched to the components through records sorted by serial. Solid
// colliders become children of their body's compound, while triggers and colliders without a body
// get collision objects of their own. Shape poses are held in the body's frame and shifted by its
// centre-of-mass frame on entering the compound, so new mass properties also move the children and
// Bullet's pose, and frameVersion tells the joints. Remove settles the hierarchy at once or defers
// it to the next sync and may keep a spare for a quick return, while Forget frees the record and
// leaves the rebuilding to that sync.
void CaptureChain(const Transform* from, const Transform* stop, Chain& out) {
  out.clear();
  for (const Transform* t = from; t != nullptr && t != stop; t = t->parent())
    out.push_back({t, t->parent(), t->localPosition(), t->localRotation(), t->localScale()});
}

// Comparing the local values of each link finds a move or a new parent anywhere along the chain
// without working out world poses. The stop transform is not in the chain, so a body's own motion
// does not count as a change of the colliders below it.
bool ChainChanged(const Chain& chain) {
  for (const ChainLink& l : chain) {
    const Transform* t = l.transform;
    if (t->parent() != l.parent || t->localPosition() != l.position || t->localRotation() != l.rotation ||
        t->localScale() != l.scale)
      return true;
  }
  return false;
}

}  // namespace detail

// A reused record is reset field by field, so a field added to the record that must not outlive a
// removal has to be reset here too.
ColliderRecord* PhysicsWorld::Impl::InsertCollider(Collider& c, std::unique_ptr<ColliderRecord> reused) {
  std::unique_ptr<ColliderRecord> rec = reused ? std::move(reused) : std::make_unique<ColliderRecord>();
  // A spare keeps its shape (and what describes it); the rest is as a new record's.
  rec->shapeDirty = false;
  rec->body = nullptr;
  rec->inBody = btTransform::getIdentity();
  rec->needsAttach = false;
  rec->childIndex = -1;
  rec->collider = &c;
  rec->world = &owner;
  rec->serial = static_cast<std::uint64_t>(c.GetInstanceID());
  rec->trigger = c.isTrigger();
  rec->layer = c.gameObject()->layer();
  // Taken before the move. The list holds owning pointers, so this address stays good when the
  // list grows or shifts.
  ColliderRecord* raw = rec.get();
  auto it = std::lower_bound(colliders.begin(), colliders.end(), rec->serial,
                             [](const auto& p, std::uint64_t s) { return p->serial < s; });
  colliders.insert(it, std::move(rec));
  return raw;
}

// The nearest body wins, starting with the collider's own object. Bodies without a record are
// passed over, so the collider can join one higher up, and exclude skips a body that is on its way
// out.
BodyRecord* PhysicsWorld::Impl::FindBodyFor(const Collider& c, const Rigidbody* exclude) const {
  for (const Transform* t = c.transform(); t != nullptr; t = t->parent()) {
    if (Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        rb != nullptr && rb != exclude && rb->record_ != nullptr)
      return rb->record_;
  }
  return nullptr;
}

void PhysicsWorld::Impl::Attach(ColliderRecord& r, BodyRecord* body) {
  r.body = body;
  r.needsAttach = false;
  if (body == nullptr) {
    // A collider with no body is placed from its world pose, so the chain runs to the root; below
    // a body it ends there.
    detail::CaptureChain(r.collider->transform(), nullptr, r.chain);
    MakeOwnObject(r);
    return;
  }
  detail::CaptureChain(r.collider->transform(), body->rb->transform(), r.chain);
  // Triggers stay out of the compound, as the no-response flag belongs to a whole collision object
  // and not to one child.
  auto& list = r.trigger ? body->triggers : body->solids;
  auto it = std::lower_bound(list.begin(), list.end(), r.serial,
                             [](const ColliderRecord* p, std::uint64_t s) { return p->serial < s; });
  list.insert(it, &r);
  if (r.trigger) {
    // Its place in the body frame now: the body's solid shapes may have been laid out
    // already, and a rebuild is the only other time a trigger is placed.
    const Transform* bt = body->rb->transform();
    const Transform* ct = r.collider->transform();
    const glm::quat inv = glm::inverse(bt->rotation());
    r.inBody = ToBt(inv * (ct->position() - bt->position()), inv * ct->rotation()) * r.offset;
    MakeOwnObject(r);
  } else {
    RebuildCompound(*body);
  }
}

// Leaves the record without a body or an object but with its shape, ready to be attached again or
// retired.
void PhysicsWorld::Impl::Detach(ColliderRecord& r) {
  BodyRecord* body = r.body;
  if (r.object) DropOwnObject(r, true);
  if (body != nullptr) {
    auto& list = r.trigger ? body->triggers : body->solids;
    list.erase(std::remove(list.begin(), list.end(), &r), list.end());
    r.body = nullptr;
    // Read before the index is reset. A collider that was left out of the compound, such as
    // terrain, was never a child, and its going needs no rebuild.
    const bool wasChild = r.childIndex >= 0;
    r.childIndex = -1;
    if (wasChild) {
      // Must come before the rebuild, which cleans the body's pairs and with them the manifolds
      // that show what it touches.
      WakeTouching(body->body.get());
      RebuildCompound(*body);
    }
  }
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderRecord& r) {
  // A collider without a shape gets no object; the other steps here check for that.
  if (!r.shape) return;
  std::unique_ptr<btCollisionObject> obj;
  if (r.spareObject) {
    // Made anew where the last one was: the same state as a new object's.
    obj = std::move(r.spareObject);
    // The old object is destroyed and a new one built in the same storage, which the pointer still
    // owns. DropOwnObject has taken it out of the world before making it the spare, so Bullet no
    // longer lists it.
    obj->~btCollisionObject();
    ::new (static_cast<void*>(obj.get())) btCollisionObject();
  } else {
    obj = std::make_unique<btCollisionObject>();
  }
  obj->setCollisionShape(r.shape.get());
  obj->setUserPointer(&r);
  obj->setUserIndex(detail::kObjectIsCollider);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  // The trigger still produces contact pairs, but the solver does not push anything away from it.
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  // An object that follows a body moves, so it is kinematic; one without a body is static.
  flags |= r.body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  obj->setCollisionFlags(flags);
  r.object = std::move(obj);
  // Placed before it is added, so the broadphase gets the right box at once. There is no
  // broadphase handle yet, so the box update in PlaceOwnObject is skipped.
  PlaceOwnObject(r);
  if (r.body != nullptr) {
    r.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Bullet skips pairs in which neither object is active, so a static object that starts asleep
    // costs nothing beside a sleeping body.
    r.object->forceActivationState(ISLAND_SLEEPING);
  }
  const int group = r.body != nullptr ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
  world.addCollisionObject(r.object.get(), group, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderRecord& r) {
  if (!r.object) return;
  btTransform pose;
  if (r.body != nullptr) {
    // Bullet's transform is that of the centre of mass, so comFrame is undone first. With the
    // centre 1 above a body at height 5, Bullet holds 6, and this returns to 5 before placing the
    // trigger.
    pose = r.body->body->getWorldTransform() * r.body->comFrame.inverse() * r.inBody;
  } else {
    const Transform* t = r.collider->transform();
    // Terrain takes its position from the transform but not its rotation.
    const glm::quat q = r.kind == ShapeKind::Terrain ? glm::quat(1, 0, 0, 0) : t->rotation();
    pose = ToBt(t->position(), q) * r.offset;
  }
  r.object->setWorldTransform(pose);
  // Set along with the pose, so that no motion is interpolated from the old place.
  r.object->setInterpolationWorldTransform(pose);
  if (r.object->getBroadphaseHandle() != nullptr) world.updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::DropOwnObject(ColliderRecord& r, bool wakeTouching) {
  if (!r.object) return;
  // Removal frees the manifolds, so the neighbours have to be found and woken first.
  if (wakeTouching) WakeTouching(r.object.get());
  world.removeCollisionObject(r.object.get());
  // Kept for MakeOwnObject, which builds the next object in the same memory.
  r.spareObject = std::move(r.object);
}

// Frees the cached collision algorithms and contacts of the object's pairs but keeps the pairs, so
// the next step computes them from the present shapes and filters. An object outside the world has
// no handle and nothing to clean.
void PhysicsWorld::Impl::CleanPairs(btCollisionObject* o) {
  if (o == nullptr || o->getBroadphaseHandle() == nullptr) return;
  world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
}

void PhysicsWorld::Impl::CleanPairsOf(ColliderRecord& r) {
  if (r.object) CleanPairs(r.object.get());
  // A solid child has no pairs of its own: they are listed under its body.
  if (r.solidInBody()) CleanPairs(r.body->body.get());
}

// Bullet leaves a sleeping body hanging when what it rests on goes away.
void PhysicsWorld::Impl::WakeTouching(btCollisionObject* o) {
  if (o == nullptr) return;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* other = nullptr;
    if (m->getBody0() == o) other = m->getBody1();
    if (m->getBody1() == o) other = m->getBody0();
    // The user index tells bodies from lone collider objects, which are left as they are.
    if (other != nullptr && other->getUserIndex() == detail::kObjectIsBody)
      const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void PhysicsWorld::Impl::DropContacts(std::int64_t serial) {
  // The collider may be on either side of a pair, so both keys are checked.
  touching.erase(
      std::remove_if(touching.begin(), touching.end(),
                     [serial](const PairState& p) { return p.keyA == serial || p.keyB == serial; }),
      touching.end());
}

// The shapes' poses in the body frame from the transforms, the mass properties,
// then a fresh compound.
void PhysicsWorld::Impl::RebuildCompound(BodyRecord& b) {
  b.needsRebuild = false;
  Transform* bt = b.rb->transform();
  const glm::vec3 bp = bt->position();
  const glm::quat bq = bt->rotation();
  const glm::quat inv = glm::inverse(bq);
  // These poses come first because the mass properties are computed from them, and the mass
  // properties give the comFrame that places the children. The index is cleared so that a collider
  // left out below stays at -1.
  for (ColliderRecord* c : b.solids) {
    const Transform* ct = c->collider->transform();
    const glm::vec3 rp = inv * (ct->position() - bp);
    const glm::quat rq = inv * ct->rotation();
    c->inBody = ToBt(rp, rq) * c->offset;
    c->childIndex = -1;
  }
  for (ColliderRecord* c : b.triggers) {
    const Transform* ct = c->collider->transform();
    c->inBody = ToBt(inv * (ct->position() - bp), inv * ct->rotation()) * c->offset;
  }
  UpdateMassProperties(b);
  // Refilled in place, so a body whose colliders come and go keeps the compound's storage;
  // emptied, it is as a new compound (Bullet's pairs with the old children are cleaned below).
  btCompoundShape* compound = b.compound.get();
  // Bullet fills a removed slot with the last child, so going from the back moves nothing.
  for (int i = compound->getNumChildShapes(); i-- > 0;) compound->removeChildShapeByIndex(i);
  // Adding a child only widens the compound's box, so the old extents must be cleared while it is
  // empty.
  compound->recalculateLocalAabb();
  const btTransform toCom = b.comFrame.inverse();
  int index = 0;
  for (ColliderRecord* c : b.solids) {
    if (!c->shape) continue;
    // Bullet does not simulate moving concave shapes. A triangle mesh is still accepted on a
    // kinematic body, terrain on none, and the warning is given once for each record.
    if (c->kind == ShapeKind::Terrain || (c->kind == ShapeKind::TriangleMesh && !b.rb->isKinematic_)) {
      if (!b.warnedConcave) {
        Debug::LogWarning(
            "A non-convex mesh or terrain collider cannot be part of a simulated rigid body; it is left "
            "out of " +
                b.rb->gameObject()->name() + ".",
            b.rb);
        b.warnedConcave = true;
      }
      continue;
    }
    compound->addChildShape(toCom * c->inBody, c->shape.get());
    // Counts the children really added, so it matches the compound's numbering: a box, a terrain
    // and a sphere get 0, -1 and 1.
    c->childIndex = index++;
  }
  b.body->setCollisionShape(compound);
  // The centre of mass may have moved inside the body, so Bullet's pose is set again to keep the
  // body itself where it was.
  ApplyFrame(b);
  CleanPairs(b.body.get());
  for (ColliderRecord* c : b.triggers) PlaceOwnObject(*c);
  // Tells the joints, and the triggers' placement check in FollowBody, that the frames they were
  // made for are out of date.
  ++b.frameVersion;
}

// Works from the shape poses in the body frame, so those must be current. Values that were set by
// hand are left alone; if both were, only the frame at the end is renewed.
void PhysicsWorld::Impl::UpdateMassProperties(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  if (rb.automaticCenterOfMass_ || rb.automaticInertia_) {
    auto& parts = scratchParts;  // (collider, volume)
    parts.clear();
    float total = 0.0f;
    for (const ColliderRecord* c : b.solids) {
      const float v = c->shape ? detail::ShapeVolume(*c) : 0.0f;
      // Shapes without volume add no mass and do not shift the centre.
      if (v > 0.0f) {
        parts.emplace_back(c, v);
        total += v;
      }
    }
    glm::vec3 com(0.0f);
    if (total > 0.0f) {
      // The centre is weighted by volume, as for one density throughout: a volume of 1 at x = 0
      // and one of 3 at x = 4 give x = 3.
      for (const auto& [c, volume] : parts) com += ToGlm(c->inBody.getOrigin()) * (volume / total);
    }
    if (rb.automaticCenterOfMass_) rb.centerOfMass_ = com;
    if (rb.automaticInertia_) {
      // With no volume there is nothing to share the mass over, so a unit tensor keeps the body
      // able to turn.
      if (total <= 0.0f) {
        rb.inertiaTensor_ = glm::vec3(1.0f);
        rb.inertiaRotation_ = glm::quat(1, 0, 0, 0);
      } else {
        // Sum of each part's tensor, moved to the centre of mass (parallel axes).
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        // Read after the centre is set above, so the tensor is taken about the new centre, or
        // about a given one.
        const btVector3 centre = ToBt(rb.centerOfMass_);
        for (const auto& [c, volume] : parts) {
          // Each part gets mass by its share of the volume: of 10, volumes of 1 and 3 get 2.5 and
          // 7.5.
          const btScalar m = rb.mass_ * volume / total;
          btVector3 local;
          c->shape->calculateLocalInertia(m, local);
          const btMatrix3x3& r = c->inBody.getBasis();
          btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
          // The shape's inertia is diagonal in its own axes; multiplying by the rotation on both
          // sides turns it into the body's axes.
          tensor = tensor + r * diag * r.transpose();
          const btVector3 d = c->inBody.getOrigin() - centre;
          const btScalar d2 = d.length2();
          // For a mass of 2 at an offset of (3, 0, 0) this adds 0 about x and 18 about y and z, as
          // 2 * 9.
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) tensor[i][j] += m * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
        }
        btMatrix3x3 axes = btMatrix3x3::getIdentity();
        // Bullet takes just the three diagonal values, so the tensor is turned to its principal
        // axes, and that rotation becomes part of comFrame.
        tensor.diagonalize(axes, btScalar(1e-7), 32);
        rb.inertiaTensor_ = glm::vec3(tensor[0][0], tensor[1][1], tensor[2][2]);
        btQuaternion q;
        axes.getRotation(q);
        rb.inertiaRotation_ = glm::normalize(ToGlm(q));
      }
    }
  }
  b.comFrame = ToBt(rb.centerOfMass_, rb.inertiaRotation_);
}

// Mass, inertia and the body's pose for the current centre-of-mass frame.
void PhysicsWorld::Impl::ApplyFrame(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb.isKinematic_) {
    // A mass of zero gives a zero inverse mass, so forces and contacts cannot move the body.
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    // Bullet reads a zero inertia as one that cannot turn, so a tiny least value keeps each axis
    // free.
    body.setMassProps(rb.mass_, ToBt(glm::max(rb.inertiaTensor_, glm::vec3(1e-7f))));
  }
  const btTransform pose = ToBt(b.posePosition, b.poseRotation) * b.comFrame;
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  // The world-space inertia depends on the body's rotation and has to follow each change of pose.
  body.updateInertiaTensor();
  ApplyBodySettings(b);
  if (b.inWorld) world.updateSingleAabb(&body);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  body.setDamping(0.0f, 0.0f);  // drag is applied here, with the designed-for engine's meaning
  // Without this flag, adding the body to the world would overwrite its gravity with the world's.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity_ && !rb.isKinematic_ ? ToBt(owner.gravity()) : btVector3(0, 0, 0));
  const auto c = rb.constraints_;
  // A frozen axis gets the factor 0, which cancels motion along it: freezing position Y alone
  // gives (1, 0, 1).
  auto free = [c](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.0f : 1.0f; };
  body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                 free(RigidbodyConstraints::FreezePositionY),
                                 free(RigidbodyConstraints::FreezePositionZ)));
  body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                  free(RigidbodyConstraints::FreezeRotationY),
                                  free(RigidbodyConstraints::FreezeRotationZ)));
  // The threshold is an energy per unit of mass, v * v / 2, and Bullet wants a speed: 0.005 gives
  // 0.1. The same number serves for linear and angular speed.
  const float sleep = std::sqrt(2.0f * std::max(rb.sleepThreshold_, 0.0f));
  body.setSleepingThresholds(sleep, sleep);
  // The kinematic bit is cleared first, so a body that is simulated again loses it, and the other
  // flags are kept.
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& b) {
  if (b.inWorld) return;
  // Done before the add, so the gravity flag is already set when Bullet looks at it.
  ApplyBodySettings(b);
  world.addRigidBody(
      b.body.get(),
      b.rb->isKinematic_ ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
      btBroadphaseProxy::AllFilter);
  // Set after the add, because Bullet puts a zero-mass body to sleep there, and a kinematic body
  // has to stay active.
  if (b.rb->isKinematic_) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0.0f);
  }
  // Records how the body was added, so that BodyChanged can tell a real switch from a repeated
  // notice.
  b.kinematicInWorld = b.rb->isKinematic_;
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  // Constraints refer to the bodies they join, so they go before the body does.
  DetachJoints(b);
  // Neighbours are found through the manifolds, which go with the body.
  WakeTouching(b.body.get());
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Moves the Bullet body and its triggers but leaves the Transform to the caller. The velocities
// are kept.
void PhysicsWorld::Impl::Teleport(BodyRecord& b, const glm::vec3& p, const glm::quat& q) {
  b.posePosition = p;
  b.poseRotation = q;
  const btTransform pose = ToBt(p, q) * b.comFrame;
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->updateInertiaTensor();
  if (b.inWorld) {
    world.updateSingleAabb(b.body.get());
    if (!b.rb->isKinematic_) b.body->activate(true);
  }
  FollowBody(b);
}

void PhysicsWorld::Impl::FollowBody(BodyRecord& b) {
  if (b.triggers.empty()) return;
  const btTransform& pose = b.body->getWorldTransform();
  // Triggers are placed again just when the pose, the frame version or their number has changed,
  // which spares a resting body the broadphase updates.
  if (b.triggersPlaced && b.triggersVersion == b.frameVersion && b.triggersCount == b.triggers.size() &&
      b.triggersPose == pose)
    return;
  for (ColliderRecord* c : b.triggers) PlaceOwnObject(*c);
  b.triggersPose = pose;
  b.triggersVersion = b.frameVersion;
  b.triggersCount = b.triggers.size();
  b.triggersPlaced = true;
}

// ---- components entering and leaving ----

void PhysicsWorld::Add(Collider& c) {
  if (c.record_ != nullptr) return;
  Impl& m = *impl_;
  // Asked before the spare is moved out of the component, since the check reads it there.
  const bool reuse = m.SpareFits(c);
  std::unique_ptr<ColliderRecord> spare = std::move(c.spare_);
  if (!reuse) spare.reset();
  ColliderRecord* r = m.InsertCollider(c, std::move(spare));
  c.record_ = r;
  c.world_ = this;
  if (reuse) {
    r->shapeBuild = ++m.shapeBuilds;  // counted as a build, so caches of it behave as for a new one
  } else {
    m.BuildShape(*r);
  }
  // Comes after the shape is ready: without one, no object or compound child would be made.
  m.Attach(*r, m.FindBodyFor(c, nullptr));
}

// A spare is usable if it belongs to this world, has no object left, is not marked stale and holds
// a plain shape.
bool PhysicsWorld::Impl::SpareFits(const Collider& c) const {
  const ColliderRecord* r = c.spare_.get();
  if (r == nullptr || c.spareStale_ || r->world != &owner || !r->shape || r->object) return false;
  if (r->kind != ShapeKind::Box && r->kind != ShapeKind::Sphere && r->kind != ShapeKind::Capsule)
    return false;
  // The scale is part of the built shape, so the present scale must equal it exactly.
  return r->scale == c.transform()->lossyScale();
}

// Expects the record to be detached already, so that no compound still points at its shape. If the
// shape is not kept, the record is freed on return.
void PhysicsWorld::Impl::RetireCollider(Collider& c, ColliderRecord* r) {
  auto it = std::find_if(colliders.begin(), colliders.end(), [r](const auto& p) { return p.get() == r; });
  if (it == colliders.end()) return;
  std::unique_ptr<ColliderRecord> rec = std::move(*it);
  colliders.erase(it);
  if (rec->object) DropOwnObject(*rec, false);
  // Only plain shapes are taken up again: a mesh's or terrain's data is not kept out of the scene.
  if (!rec->shape ||
      (rec->kind != ShapeKind::Box && rec->kind != ShapeKind::Sphere && rec->kind != ShapeKind::Capsule))
    return;
  c.spare_ = std::move(rec);
  c.spareStale_ = false;
}

// Expects the body to be out of the world and its collider lists emptied.
void PhysicsWorld::Impl::RetireBody(Rigidbody& rb, BodyRecord* b) {
  auto it = std::find_if(bodies.begin(), bodies.end(), [b](const auto& p) { return p.get() == b; });
  if (it == bodies.end()) return;
  std::unique_ptr<BodyRecord> rec = std::move(*it);
  bodies.erase(it);
  // Its children may be destroyed before it comes back: the compound lets go of them now.
  btCompoundShape* compound = rec->compound.get();
  for (int i = compound->getNumChildShapes(); i-- > 0;) compound->removeChildShapeByIndex(i);
  compound->recalculateLocalAabb();
  rb.spare_ = std::move(rec);
}

void PhysicsWorld::Impl::CollidersBelow(const GameObject& go, std::vector<Collider*>& out) {
  // An inactive object ends the search for its whole branch.
  if (!go.activeInHierarchy()) return;
  go.GetComponents(scratchOwnColliders);
  // Copied out before going deeper, since each level of the recursion refills the same scratch
  // list.
  out.insert(out.end(), scratchOwnColliders.begin(), scratchOwnColliders.end());
  for (const Transform* child : go.transform()->children()) CollidersBelow(*child->gameObject(), out);
}

void PhysicsWorld::Remove(Collider& c) {
  ColliderRecord* r = c.record_;
  if (r == nullptr) return;
  Impl& m = *impl_;
  m.DropContacts(static_cast<std::int64_t>(r->serial));
  // Comes before the retirement: the compound has to be rebuilt without this shape while the shape
  // still exists.
  m.Detach(*r);
  c.record_ = nullptr;
  m.RetireCollider(c, r);
}

// Reads no transforms, wakes nothing and leaves no spare. It takes out the pointers to this record
// and leaves the rebuilding for later.
void PhysicsWorld::Forget(Collider& c) {
  ColliderRecord* r = c.record_;
  if (r == nullptr) return;
  Impl& m = *impl_;
  m.DropContacts(static_cast<std::int64_t>(r->serial));
  if (r->object) m.DropOwnObject(*r, false);
  if (BodyRecord* b = r->body) {
    auto& list = r->trigger ? b->triggers : b->solids;
    list.erase(std::remove(list.begin(), list.end(), r), list.end());
    if (r->childIndex >= 0) {
      // The compound still points at this shape: take it out now, the rest follows
      // at the next sync.
      auto empty = std::make_unique<btCompoundShape>(false, 0);
      // The body is given the new compound before the old one is let go, so it does not point at a
      // freed shape. After the swap the old compound is freed at the end of this block.
      b->body->setCollisionShape(empty.get());
      m.CleanPairs(b->body.get());
      b->compound.swap(empty);
      // The other solids have left the compound too, until the rebuild that is asked for here.
      for (ColliderRecord* s : b->solids) s->childIndex = -1;
      b->needsRebuild = true;
      m.shapesDirty = true;
    }
  }
  c.record_ = nullptr;
  // Frees the record together with its shape, so this comes last.
  m.colliders.erase(
      std::remove_if(m.colliders.begin(), m.colliders.end(), [r](const auto& p) { return p.get() == r; }),
      m.colliders.end());
}

void PhysicsWorld::Add(Rigidbody& rb) {
  if (rb.record_ != nullptr) return;
  Impl& m = *impl_;
  std::unique_ptr<BodyRecord> rec;
  // A spare is taken up again only in the world it came from, and only if both of its Bullet parts
  // are there.
  if (rb.spare_ && rb.world_ == this && rb.spare_->body && rb.spare_->compound) {
    // The spare's Bullet body, compound (emptied when it left) and lists are kept; the rest starts
    // as a new record's.
    BodyRecord& spare = *rb.spare_;
    std::unique_ptr<btCompoundShape> compound = std::move(spare.compound);
    std::unique_ptr<btRigidBody> body = std::move(spare.body);
    std::vector<ColliderRecord*> solids = std::move(spare.solids);
    std::vector<ColliderRecord*> triggers = std::move(spare.triggers);
    detail::Chain chain = std::move(spare.chain);
    // The parts worth keeping were moved out first, so this sets the remaining fields to their
    // defaults without naming them. A new field is therefore reset without further work.
    spare = BodyRecord{};
    spare.compound = std::move(compound);
    spare.body = std::move(body);
    spare.solids = std::move(solids);
    spare.triggers = std::move(triggers);
    spare.chain = std::move(chain);
    spare.solids.clear();
    spare.triggers.clear();
    rec = std::move(rb.spare_);
  } else {
    rb.spare_.reset();
    rec = std::make_unique<BodyRecord>();
    rec->compound = std::make_unique<btCompoundShape>(false, 0);
  }
  BodyRecord& b = *rec;
  b.rb = &rb;
  b.serial = static_cast<std::uint64_t>(rb.GetInstanceID());
  // The inertia is a placeholder: RebuildCompound below sets the real mass properties.
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b.compound.get(), btVector3(1, 1, 1));
  info.m_friction = 0.6f;
  if (b.body) {
    btRigidBody* body = b.body.get();
    // A new body in the old storage starts with no forces, velocities or flags from its earlier
    // life.
    body->~btRigidBody();
    ::new (static_cast<void*>(body)) btRigidBody(info);
  } else {
    b.body = std::make_unique<btRigidBody>(info);
  }
  b.body->setUserPointer(&b);
  b.body->setUserIndex(detail::kObjectIsBody);
  Transform* t = rb.transform();
  b.posePosition = t->position();
  b.poseRotation = t->rotation();
  detail::CaptureChain(t, nullptr, b.chain);
  auto it = std::lower_bound(m.bodies.begin(), m.bodies.end(), b.serial,
                             [](const auto& p, std::uint64_t s) { return p->serial < s; });
  m.bodies.insert(it, std::move(rec));
  // Must be set before the search below, because FindBodyFor passes over bodies without a record.
  rb.record_ = &b;
  rb.world_ = this;
  // Take over the colliders below that now belong to this body.
  m.scratchColliders.clear();
  m.CollidersBelow(*rb.gameObject(), m.scratchColliders);
  for (Collider* c : m.scratchColliders) {
    ColliderRecord* r = c->record_;
    // Colliders with a nearer body of their own stay with it.
    if (r == nullptr || m.FindBodyFor(*c, nullptr) != &b) continue;
    // May rebuild the compound of the body that held the collider until now.
    m.Detach(*r);
    // Joined by hand instead of through Attach, which would rebuild the compound for each solid;
    // one rebuild after the loop serves them all.
    r->body = &b;
    detail::CaptureChain(c->transform(), t, r->chain);
    auto& list = r->trigger ? b.triggers : b.solids;
    list.insert(std::lower_bound(list.begin(), list.end(), r->serial,
                                 [](const ColliderRecord* p, std::uint64_t s) { return p->serial < s; }),
                r);
    // Made while its pose in the body frame may be an old one; the rebuild below puts it in the
    // right place.
    if (r->trigger) m.MakeOwnObject(*r);
  }
  m.RebuildCompound(b);
  m.AddBodyToWorld(b);
  for (ColliderRecord* r : b.triggers) m.PlaceOwnObject(*r);
  // Gives back the velocities that Remove stored, so a body keeps its motion while it is away.
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  // Read while the Bullet body is still in the world, for a later Add.
  rb.velocity_ = ToGlm(b->body->getLinearVelocity());
  rb.angularVelocity_ = ToGlm(b->body->getAngularVelocity());
  m.RemoveBodyFromWorld(*b);
  // Cleared before the colliders look for another body, so they do not find this one.
  rb.record_ = nullptr;
  // Its colliders join the next body up the hierarchy, or become static. When the body's
  // object is going inactive they go with it a moment later (they are on it or below it):
  // they wait for the next sync instead, as a parked traffic car's colliders did become
  // objects of their own, each with a broadphase entry, only to be dropped again.
  const GameObject* go = rb.gameObject();
  const bool goingInactive = go != nullptr && !go->activeInHierarchy();
  std::vector<ColliderRecord*> members;
  if (!goingInactive) {
    // Copied because the lists are emptied before the colliders are attached again.
    members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  }
  for (auto* list : {&b->solids, &b->triggers}) {
    for (ColliderRecord* r : *list) {
      // A trigger's object was kinematic and tied to this body; Attach makes another to suit its
      // new owner.
      if (r->object) m.DropOwnObject(*r, false);
      r->body = nullptr;
      r->childIndex = -1;
      r->needsAttach = r->needsAttach || goingInactive;
    }
  }
  // Worked out before the lists are cleared, as it asks whether they held anything.
  m.attachPending = m.attachPending || (goingInactive && !(b->solids.empty() && b->triggers.empty()));
  b->solids.clear();
  b->triggers.clear();
  for (auto& j : m.joints)
    if (j->configuredWith == &rb) j->configured = false;
  m.RetireBody(rb, b);
  // Solids and triggers were joined one after the other, so they are sorted into one serial order
  // before attaching.
  std::sort(members.begin(), members.end(),
            [](const ColliderRecord* x, const ColliderRecord* y) { return x->serial < y->serial; });
  for (ColliderRecord* r : members) m.Attach(*r, m.FindBodyFor(*r->collider, &rb));
}

void PhysicsWorld::Forget(Rigidbody& rb) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  // Takes the joints, the contacts and the Bullet body out of the world while the record is still
  // whole.
  m.RemoveBodyFromWorld(*b);
  rb.record_ = nullptr;
  for (ColliderRecord* r : b->solids) {
    r->body = nullptr;
    r->childIndex = -1;
    // Unlike Remove, this attaches nothing now: the colliders are marked, and attachPending tells
    // the next sync to look.
    r->needsAttach = true;
  }
  for (ColliderRecord* r : b->triggers) {
    if (r->object) m.DropOwnObject(*r, false);
    r->body = nullptr;
    r->needsAttach = true;
  }
  m.attachPending = m.attachPending || !b->solids.empty() || !b->triggers.empty();
  for (auto& j : m.joints)
    if (j->configuredWith == &rb) j->configured = false;
  m.bodies.erase(
      std::remove_if(m.bodies.begin(), m.bodies.end(), [b](const auto& p) { return p.get() == b; }),
      m.bodies.end());
}

void PhysicsWorld::ColliderChanged(Collider& c) {
  if (c.record_ == nullptr) return;
  // Just marks the shape, so several changes in a row cost one rebuild.
  c.record_->shapeDirty = true;
  impl_->shapesDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb, int what) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  using Change = Rigidbody::Change;
  // A notice that does not change the kind falls through to the cases below.
  if ((what & Change::kKinematic) != 0 && b->kinematicInWorld != rb.isKinematic_) {
    // Bullet wants a body re-added when it changes between simulated and kinematic.
    const btVector3 v = b->body->getLinearVelocity();
    const btVector3 w = b->body->getAngularVelocity();
    m.RemoveBodyFromWorld(*b);
    // The kind decides whether triangle meshes may be children, so the compound is laid out again
    // while the body is out of the world.
    m.RebuildCompound(*b);
    m.AddBodyToWorld(*b);
    if (rb.isKinematic_) {
      b->body->setLinearVelocity(btVector3(0, 0, 0));
      b->body->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      b->body->setLinearVelocity(v);
      b->body->setAngularVelocity(w);
    }
    m.FollowBody(*b);
    // The rebuild and the add have already applied the mass and the settings, so the other bits
    // need no work.
    return;
  }
  if ((what & (Change::kMass | Change::kMassProperties)) != 0) {
    m.UpdateMassProperties(*b);
    const btTransform toCom = b->comFrame.inverse();
    // The children shift against the centre of mass, so the shapes stay where they were on the
    // body. Passing false puts off the box update to the single one after the loop.
    for (ColliderRecord* c : b->solids)
      if (c->childIndex >= 0) b->compound->updateChildTransform(c->childIndex, toCom * c->inBody, false);
    b->compound->recalculateLocalAabb();
    m.ApplyFrame(*b);
    m.FollowBody(*b);
    // Joint frames are relative to the centre of mass, so this makes UpdateJoints rebuild them.
    ++b->frameVersion;
  }
  if ((what & Change::kSettings) != 0) m.ApplyBodySettings(*b);
  if ((what & Change::kDetect) != 0) {
    m.CleanPairs(b->body.get());
    // A trigger may have no object, and CleanPairs accepts null.
    for (ColliderRecord* c : b->triggers) m.CleanPairs(c->object.get());
  }
  // A sleeping body would not show the new settings until something else woke it.
  if (b->inWorld && !rb.isKinematic_ && (what & (Change::kSettings | Change::kDetect)) != 0)
    b->body->activate(true);
}

void PhysicsWorld::SetBodyPose(Rigidbody& rb, const glm::vec3& position, const glm::quat& rotation) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  impl_->Teleport(*b, position, rotation);
  Transform* t = rb.transform();
  t->SetPositionAndRotation(position, rotation);
  // Taken after the Transform is set, so that ChainChanged does not later read this move as one
  // made from outside.
  detail::CaptureChain(t, nullptr, b->chain);
}

}  // namespace tarn::engine
