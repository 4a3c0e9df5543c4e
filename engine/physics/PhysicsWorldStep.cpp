// One step of the physics world, in its parts: the sync of what code wrote to
// transforms and shapes, the inputs gathered for the step, the read-back of the
// simulated poses, and the contact and trigger messages.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

namespace {

// Which collider of a collision object a contact point or shape belongs to.
ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex) {
  // The user index tells which record type the user pointer holds, so it must be checked before
  // either cast.
  if (o->getUserIndex() == detail::kObjectIsCollider)
    return static_cast<ColliderRecord*>(o->getUserPointer());
  if (o->getUserIndex() == detail::kObjectIsBody) {
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    // A solid usually stands in the list at its own child index, so that place is tried first; the
    // search below covers lists where the two differ.
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) {
      ColliderRecord* c = b->solids[static_cast<std::size_t>(childIndex)];
      if (c->childIndex == childIndex) return c;
    }
    for (ColliderRecord* c : b->solids)
      if (c->childIndex == childIndex) return c;
  }
  // Objects of neither kind, and child indices no solid has, give null, which the caller skips.
  return nullptr;
}

// Contacts on compounds and meshes arrive with a wrapper for an inner part, so the walk climbs
// through the parents until it meets a shape tagged with a collider.
const ColliderRecord* RecordOfWrapper(const btCollisionObjectWrapper* w) {
  for (; w != nullptr; w = w->m_parent)
    if (const ColliderRecord* r = TaggedRecord(w->getCollisionShape())) return r;
  return nullptr;
}

// The combined value of two materials: the mode of higher rank decides.
float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  // std::max compares the enumerators' values, so their order in the enum is the ranking. For 0.2
  // and 0.8, Minimum gives 0.2, Multiply 0.16, Maximum 0.8 and the default the average, 0.5.
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
    default:
      return (a + b) * 0.5f;
  }
}

// The component callback an event calls.
std::uint8_t CallbackOf(ContactEvent::Kind kind, bool trigger) {
  // The result is a bit that DispatchContacts tests against a component's contactCallbacks(). Exit
  // is the default case.
  switch (kind) {
    case ContactEvent::Kind::Enter:
      return trigger ? kTriggerEnterCallback : kCollisionEnterCallback;
    case ContactEvent::Kind::Stay:
      return trigger ? kTriggerStayCallback : kCollisionStayCallback;
    default:
      return trigger ? kTriggerExitCallback : kCollisionExitCallback;
  }
}

}  // namespace

namespace detail {

// Replaces the friction and restitution of a new contact point with values combined from the two
// colliders' materials. A collider without a material takes part with a default-constructed one;
// if either side has no record, the point is left as it is.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int) {
  const ColliderRecord* a = RecordOfWrapper(w0);
  const ColliderRecord* b = RecordOfWrapper(w1);
  if (a == nullptr || b == nullptr) return false;
  const PhysicMaterial* ma = a->collider->sharedMaterial().get();
  const PhysicMaterial* mb = b->collider->sharedMaterial().get();
  const PhysicMaterial defaults;
  if (ma == nullptr) ma = &defaults;
  if (mb == nullptr) mb = &defaults;
  cp.m_combinedFriction =
      Combine(ma->dynamicFriction, mb->dynamicFriction, ma->frictionCombine, mb->frictionCombine);
  cp.m_combinedRestitution = Combine(ma->bounciness, mb->bounciness, ma->bounceCombine, mb->bounceCombine);
  return true;
}

}  // namespace detail

// Rebuilds the shapes of colliders marked dirty, then the compounds of bodies that need it.
// Returns at once unless shapesDirty is set, so whoever marks a collider must set that flag as
// well.
void PhysicsWorld::Impl::FlushShapes() {
  if (!shapesDirty) return;
  shapesDirty = false;
  for (auto& cr : colliders) {
    ColliderRecord& r = *cr;
    if (!r.shapeDirty) continue;
    const bool trigger = r.collider->isTrigger();
    BodyRecord* body = r.body;
    if (trigger != r.trigger && body != nullptr) {
      // Moves between the body's compound and an object of its own.
      Detach(r);
      // Changed between the two calls on purpose: Detach still sees the value the collider was
      // attached under, while BuildShape and Attach see the new one.
      r.trigger = trigger;
      BuildShape(r);
      Attach(r, body);
      continue;
    }
    r.trigger = trigger;
    if (r.object) DropOwnObject(r, true);
    BuildShape(r);
    if (r.solidInBody()) {
      // Only marked here, so three changed solids of one body cost a single compound rebuild in
      // the loop below.
      body->needsRebuild = true;
    } else {
      // Triggers and colliders without a body are not part of a compound and live in the world as
      // objects of their own.
      MakeOwnObject(r);
    }
  }
  for (auto& b : bodies)
    if (b->needsRebuild) RebuildCompound(*b);
}

// Brings the physics side up to date with the scene. Attachments, layers and shapes come first,
// then body poses, then colliders that moved, and joints last, because each part relies on those
// before it.
void PhysicsWorld::Impl::Sync() {
  if (attachPending) {
    attachPending = false;
    for (auto& c : colliders)
      if (c->needsAttach) Attach(*c, FindBodyFor(*c->collider, nullptr));
  }
  for (auto& cr : colliders) {
    ColliderRecord& r = *cr;
    const int layer = r.collider->gameObject()->layer();
    if (layer != r.layer) {
      r.layer = layer;
      // Pairs found so far were filtered by the old layer, so they are dropped to be judged again.
      CleanPairsOf(r);
    }
  }
  // Flushing can move a collider between a body's solids and its triggers, so it is done before
  // those lists are walked.
  FlushShapes();
  // Colliders that change body are collected first and moved afterwards, since detaching one
  // inside the loop would alter the list being walked.
  std::vector<ColliderRecord*> moved;
  for (auto& br : bodies) {
    BodyRecord& b = *br;
    Transform* t = b.rb->transform();
    // The chain check keeps the loop cheap: poses and scales are read only for transforms that
    // changed since the last capture.
    if (detail::ChainChanged(b.chain)) {
      detail::CaptureChain(t, nullptr, b.chain);
      const glm::vec3 p = t->position();
      const glm::quat q = t->rotation();
      // A changed chain need not mean a new pose, so the body is teleported only when position or
      // rotation differs from the recorded one.
      if (p != b.posePosition || q != b.poseRotation) Teleport(b, p, q);
      // Scaling the body's object also scales the solids under it, whose shapes then have to be
      // built anew.
      for (ColliderRecord* c : b.solids)
        if (c->collider->transform()->lossyScale() != c->scale) c->shapeDirty = shapesDirty = true;
    }
    for (auto* list : {&b.solids, &b.triggers}) {
      for (ColliderRecord* c : *list) {
        if (!detail::ChainChanged(c->chain)) continue;
        detail::CaptureChain(c->collider->transform(), t, c->chain);
        if (FindBodyFor(*c->collider, nullptr) != &b) {
          moved.push_back(c);
          continue;
        }
        if (c->collider->transform()->lossyScale() != c->scale) c->shapeDirty = shapesDirty = true;
        // The collider moved relative to its body, so its place in the compound is out of date
        // even if its scale is not.
        b.needsRebuild = true;
      }
    }
  }
  // Colliders re-parented away from their body.
  for (ColliderRecord* c : moved) {
    Detach(*c);
    Attach(*c, FindBodyFor(*c->collider, nullptr));
  }
  for (auto& cr : colliders) {
    ColliderRecord& r = *cr;
    if (r.body != nullptr || !detail::ChainChanged(r.chain)) continue;
    detail::CaptureChain(r.collider->transform(), nullptr, r.chain);
    if (BodyRecord* now = FindBodyFor(*r.collider, nullptr)) {
      // Moved under a body.
      Detach(r);
      Attach(r, now);
      continue;
    }
    // A new scale needs a new shape, and the flush below then also makes a new object; a mere move
    // only needs the existing object placed again.
    if (r.collider->transform()->lossyScale() != r.scale) {
      r.shapeDirty = shapesDirty = true;
    } else {
      PlaceOwnObject(r);
    }
  }
  FlushShapes();
  // Still needed after the flush, which returns early when no shape is dirty: a collider that only
  // moved within its body sets needsRebuild and nothing else.
  for (auto& b : bodies)
    if (b->needsRebuild) RebuildCompound(*b);
  UpdateJoints();
}

// With autoSyncTransforms off, changes of transforms alone are not picked up here. A pending
// attachment still runs the whole Sync; otherwise only dirty shapes are flushed.
void PhysicsWorld::Impl::EnsureFresh() {
  if (owner.autoSyncTransforms) {
    Sync();
  } else if (shapesDirty || attachPending) {
    if (attachPending) Sync();
    FlushShapes();
  }
}

// Turns what was requested since the last step into velocities and poses, just before the
// simulation. dt must be above zero, as kinematic velocity is divided by it.
void PhysicsWorld::Impl::ApplyInputs(float dt) {
  for (auto& br : bodies) {
    BodyRecord& b = *br;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.isKinematic_) {
      const glm::vec3 from = b.posePosition;
      if (b.hasMovePosition || b.hasMoveRotation) {
        // Only the world pose moves: Bullet takes the body's velocity from the change.
        if (b.hasMovePosition) b.posePosition = b.movePosition;
        if (b.hasMoveRotation) b.poseRotation = glm::normalize(b.moveRotation);
        // Bullet places a body at its centre of mass, so comFrame is applied on the way in and
        // undone in ReadBack.
        body.setWorldTransform(ToBt(b.posePosition, b.poseRotation) * b.comFrame);
        world.updateSingleAabb(&body);
      }
      // The velocity comes from the distance moved: 0.1 m in a step of 0.02 s is 5 m/s. Without a
      // requested move it is zero.
      b.stepStartVelocity = (b.posePosition - from) / dt;
      b.hasMovePosition = b.hasMoveRotation = false;
      b.deltaV = b.deltaW = glm::vec3(0.0f);
      FollowBody(b);
      continue;
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      // A dynamic body is placed at the target at once, and whichever of position and rotation was
      // not requested keeps its current value.
      Teleport(b, b.hasMovePosition ? b.movePosition : b.posePosition,
               b.hasMoveRotation ? glm::normalize(b.moveRotation) : b.poseRotation);
      b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (body.getActivationState() == ISLAND_SLEEPING) {
      // Velocity changes gathered for a sleeping body are dropped, not saved for later, so they
      // take effect only if the body is awake by now.
      b.deltaV = b.deltaW = glm::vec3(0.0f);
      b.stepStartVelocity = glm::vec3(0.0f);
      continue;
    }
    glm::vec3 v = ToGlm(body.getLinearVelocity()) + b.deltaV;
    glm::vec3 w = ToGlm(body.getAngularVelocity()) + b.deltaW;
    b.deltaV = b.deltaW = glm::vec3(0.0f);
    // Dividing by 1 + drag * dt slows the body but can never reverse it, however large the drag.
    // Drag 2 with dt 0.02 gives a factor of about 0.96.
    v *= 1.0f / (1.0f + std::max(rb.drag_, 0.0f) * dt);
    w *= 1.0f / (1.0f + std::max(rb.angularDrag_, 0.0f) * dt);
    const auto c = rb.constraints_;
    // Frozen axes are cleared after the gathered changes are added, so a push along such an axis
    // has no effect.
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
    const float maxW = std::max(rb.maxAngularVelocity_, 0.0f);
    const float speed = glm::length(w);
    // Shortens the spin but keeps its axis: speed 14 with a limit of 7 is halved. With a limit of
    // 0, a body that does not spin skips the division.
    if (speed > maxW) w *= maxW / speed;
    body.setLinearVelocity(ToBt(v));
    body.setAngularVelocity(ToBt(w));
    // Kept from before the solver runs, because contact events report the speed of approach, which
    // the solver has changed by the time they are sent.
    b.stepStartVelocity = v;
    FollowBody(b);
  }
}

void PhysicsWorld::Impl::ReadBack() {
  for (auto& br : bodies) {
    BodyRecord& b = *br;
    if (!b.inWorld) continue;
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (!rb.isKinematic_) {
      // A sleeping body has not moved, so its transform is left alone.
      if (body.getActivationState() == ISLAND_SLEEPING) continue;
      const float maxW = std::max(rb.maxAngularVelocity_, 0.0f);
      const btScalar speed = body.getAngularVelocity().length();
      // Limited again because solving contacts and joints can push the spin above the limit set in
      // ApplyInputs.
      if (speed > maxW) body.setAngularVelocity(body.getAngularVelocity() * (maxW / speed));
      const btTransform pose = body.getWorldTransform() * b.comFrame.inverse();
      b.posePosition = ToGlm(pose.getOrigin());
      b.poseRotation = glm::normalize(ToGlm(pose.getRotation()));
    }
    Transform* t = rb.transform();
    // Writing only real differences keeps resting bodies from marking their transforms as changed.
    if (t->position() != b.posePosition || t->rotation() != b.poseRotation) {
      t->SetPositionAndRotation(b.posePosition, b.poseRotation);
      // Captured right after the write, so the next Sync does not take the simulation's own
      // movement for one made by code.
      detail::CaptureChain(t, nullptr, b.chain);
    }
    world.updateSingleAabb(&body);
    FollowBody(b);
  }
}

// Works in four stages: contact points are gathered, sorted by pair, merged with the last step's
// pairs into enter, stay and exit events, and then delivered. No handler runs until the new pair
// list is stored.
void PhysicsWorld::Impl::DispatchContacts() {
  using Kind = ContactEvent::Kind;
  std::vector<TouchPoint> pts;
  // The member lists are swapped into locals here and below, so their memory is reused from step
  // to step while the members stay untouched during the handlers.
  pts.swap(points);
  pts.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      ColliderRecord* c0 = ColliderOf(o0, pt.m_index0);
      ColliderRecord* c1 = ColliderOf(o1, pt.m_index1);
      if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
      const bool trigger = c0->trigger || c1->trigger;
      const float dist = pt.getDistance();
      // Triggers need real penetration, while solid contacts count from slightly before touching,
      // up to the contact offset.
      if (trigger ? !(dist < 0.0f) : !(dist < PhysicsWorld::kDefaultContactOffset)) continue;
      if (!CollidersAllowed(*c0, *c1)) continue;
      // The lower serial is always side a, so a pair keeps one key whichever way round Bullet
      // lists it. Serials 9 and 4 are stored as (4, 9); otherwise a swapped order would look like
      // an exit and an enter.
      const bool swap = c1->serial < c0->serial;
      TouchPoint tp;
      tp.a = swap ? c1 : c0;
      tp.b = swap ? c0 : c1;
      tp.keyA = static_cast<std::int64_t>(tp.a->serial);
      tp.keyB = static_cast<std::int64_t>(tp.b->serial);
      tp.order = pts.size();
      // Bullet's normal points from body 1 toward body 0.
      const glm::vec3 normal0 = ToGlm(pt.m_normalWorldOnB);
      // Points toward a in both cases: when the sides are swapped, a belongs to body 1 and the
      // direction is reversed.
      tp.normalOnA = swap ? -normal0 : normal0;
      tp.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
      tp.separation = dist;
      tp.impulse = trigger ? 0.0f : pt.getAppliedImpulse();
      pts.push_back(tp);
    }
  }
  // By pair, a pair's points as gathered (a stable order without a stable sort's buffer).
  std::sort(pts.begin(), pts.end(), [](const TouchPoint& x, const TouchPoint& y) {
    if (x.keyA != y.keyA) return x.keyA < y.keyA;
    if (x.keyB != y.keyB) return x.keyB < y.keyB;
    return x.order < y.order;
  });

  // An event holds handles and copies of the velocities, so it stays usable if a handler destroys
  // one of the colliders or bodies.
  auto makeEvent = [](Kind kind, bool trigger, const ColliderRecord& a, const ColliderRecord& b) {
    ContactEvent e;
    e.kind = kind;
    e.trigger = trigger;
    e.a = Ref<Collider>(a.collider);
    e.b = Ref<Collider>(b.collider);
    if (a.body != nullptr) {
      e.bodyA = Ref<Rigidbody>(a.body->rb);
      e.velocityA = a.body->stepStartVelocity;
    }
    if (b.body != nullptr) {
      e.bodyB = Ref<Rigidbody>(b.body->rb);
      e.velocityB = b.body->stepStartVelocity;
    }
    return e;
  };
  std::vector<ContactEvent> events;
  events.swap(contactEvents);
  events.clear();
  std::vector<PairState> next;
  next.swap(nextTouching);
  next.clear();
  // Both lists are sorted by (keyA, keyB), so one pass compares them. With old pairs (1,2), (1,5)
  // and new pairs (1,3), (1,5), the events are Exit, Enter and Stay, in that order.
  std::size_t old = 0;
  auto exitOld = [&](const PairState& p) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    // A pair whose collider was destroyed or has left the scene ends without an exit event.
    if (a == nullptr || b == nullptr || !a->isInScene() || !b->isInScene()) return;
    events.push_back(makeEvent(Kind::Exit, p.trigger, *a->record(), *b->record()));
  };
  for (std::size_t i = 0; i < pts.size();) {
    std::size_t j = i;
    while (j < pts.size() && pts[j].keyA == pts[i].keyA && pts[j].keyB == pts[i].keyB) ++j;
    const TouchPoint& tp = pts[i];
    while (old < touching.size() &&
           (touching[old].keyA < tp.keyA || (touching[old].keyA == tp.keyA && touching[old].keyB < tp.keyB)))
      exitOld(touching[old++]);
    bool stay = false;
    if (old < touching.size() && touching[old].keyA == tp.keyA && touching[old].keyB == tp.keyB) {
      stay = true;
      ++old;
    }
    const bool trigger = tp.a->trigger || tp.b->trigger;
    ContactEvent e = makeEvent(stay ? Kind::Stay : Kind::Enter, trigger, *tp.a, *tp.b);
    // An index range into pts, which therefore must not be reordered or emptied before delivery is
    // over.
    e.first = i;
    e.count = j - i;
    events.push_back(e);
    next.push_back({tp.keyA, tp.keyB, Ref<Collider>(tp.a->collider), Ref<Collider>(tp.b->collider), trigger});
    i = j;
  }
  while (old < touching.size()) exitOld(touching[old++]);
  // The previous pairs' list becomes the next step's scratch.
  touching.swap(next);
  next.clear();
  nextTouching.swap(next);

  // Delivery: to every component of the collider's object and, when the body sits on
  // another object, of the body's object too. Handlers may destroy things, so every
  // target is checked through its handle right before it is called.
  std::vector<Ref<Component>> targets;
  targets.swap(contactReceivers);
  std::vector<ContactPoint> contacts;
  contacts.swap(contactPoints);
  // Only the components whose class has the callback: the others' would do nothing, and
  // a resting body's stays are most of a step's events.
  auto receivers = [this, &targets](Collider& c, std::uint8_t callback) {
    targets.clear();
    GameObject* objects[2] = {c.gameObject(), nullptr};
    if (Rigidbody* rb = c.attachedRigidbody(); rb != nullptr && rb->gameObject() != c.gameObject())
      objects[1] = rb->gameObject();
    for (GameObject* go : objects) {
      if (go == nullptr) continue;
      go->GetComponents<Component>(receiverComponents);
      for (Component* comp : receiverComponents)
        if ((comp->contactCallbacks() & callback) != 0) targets.emplace_back(comp);
    }
    // These are raw pointers, so they are let go before any handler can destroy a component.
    receiverComponents.clear();
  };
  for (const ContactEvent& e : events) {
    const std::uint8_t callback = CallbackOf(e.kind, e.trigger);
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a.Get() : e.b.Get();
      Collider* other = side == 0 ? e.b.Get() : e.a.Get();
      // Handles are read again for each side, as the first side's handlers may have destroyed
      // either collider. A lost one ends the whole pair, while an inactive object skips only its
      // own side.
      if (self == nullptr || other == nullptr || !self->isInScene() || !other->isInScene()) break;
      if (!self->gameObject()->activeInHierarchy()) continue;
      receivers(*self, callback);
      if (targets.empty()) continue;
      if (e.trigger) {
        for (const Ref<Component>& t : targets) {
          Component* comp = t.Get();
          // Looked up again for every target, because the handler called just before may have
          // destroyed the other collider.
          Collider* o = side == 0 ? e.b.Get() : e.a.Get();
          if (comp == nullptr || o == nullptr) continue;
          Guarded(comp, [&] {
            if (e.kind == Kind::Enter) comp->OnTriggerEnter(*o);
            if (e.kind == Kind::Stay) comp->OnTriggerStay(*o);
            if (e.kind == Kind::Exit) comp->OnTriggerExit(*o);
          });
        }
        continue;
      }
      Collision col;
      // The shared buffer is lent to this Collision and taken back after the handlers, so its
      // memory serves all events.
      col.contacts.swap(contacts);
      col.contacts.clear();
      col.SetOther(other, side == 0 ? e.bodyB.Get() : e.bodyA.Get());
      // The other side's velocity minus one's own: falling at (0, -5, 0) onto something still
      // gives (0, 5, 0).
      col.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
      // normalOnA points toward a, so it is negated for b, and each side gets normals that point
      // toward itself.
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (std::size_t k = e.first; k < e.first + e.count; ++k) {
        const TouchPoint& tp = pts[k];
        ContactPoint cp;
        cp.point = tp.point;
        cp.normal = tp.normalOnA * sign;
        cp.separation = tp.separation;
        cp.impulse = tp.impulse;
        cp.SetColliders(self, other);
        // Sums the points as vectors: two points with impulse 3 and an upward normal add up to 6
        // upward.
        col.impulse += cp.normal * tp.impulse;
        col.contacts.push_back(cp);
      }
      for (const Ref<Component>& t : targets) {
        Component* comp = t.Get();
        if (comp == nullptr) continue;
        Guarded(comp, [&] {
          if (e.kind == Kind::Enter) comp->OnCollisionEnter(col);
          if (e.kind == Kind::Stay) comp->OnCollisionStay(col);
          if (e.kind == Kind::Exit) comp->OnCollisionExit(col);
        });
      }
      contacts.swap(col.contacts);
    }
  }
  // Back for the next step, emptied (no handle held past the step).
  events.clear();
  contactEvents.swap(events);
  targets.clear();
  contactReceivers.swap(targets);
  contacts.clear();
  contactPoints.swap(contacts);
  points.swap(pts);
}

}  // namespace tarn::engine
