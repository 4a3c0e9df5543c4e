#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <set>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsInternal.h"
#include "engine/physics/Rigidbody.h"

namespace tarn::engine {

using detail::BodyRecord;
using detail::ColliderRecord;
using detail::JointRecord;
using detail::ShapeKind;
using detail::ToBt;
using detail::ToGlm;

namespace detail {

void CaptureChain(const Transform* from, const Transform* stop, Chain& out) {
  out.clear();
  for (const Transform* t = from; t != nullptr && t != stop; t = t->parent())
    out.push_back({t, t->parent(), t->localPosition(), t->localRotation(), t->localScale()});
}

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

namespace {

constexpr float kMaxQueryDistance = 1.0e5f;  // what an infinite query distance becomes, m

// Which collider of a collision object a contact point or shape belongs to.
ColliderRecord* ColliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == detail::kObjectIsCollider)
    return static_cast<ColliderRecord*>(o->getUserPointer());
  if (o->getUserIndex() == detail::kObjectIsBody) {
    auto* b = static_cast<BodyRecord*>(o->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(b->solids.size())) {
      ColliderRecord* c = b->solids[static_cast<std::size_t>(childIndex)];
      if (c->childIndex == childIndex) return c;
    }
    for (ColliderRecord* c : b->solids)
      if (c->childIndex == childIndex) return c;
  }
  return nullptr;
}

const ColliderRecord* TaggedRecord(const btCollisionShape* s) {
  if (s == nullptr || s->getUserIndex() != detail::kShapeTag) return nullptr;
  return static_cast<const ColliderRecord*>(s->getUserPointer());
}

const ColliderRecord* RecordOfWrapper(const btCollisionObjectWrapper* w) {
  for (; w != nullptr; w = w->m_parent)
    if (const ColliderRecord* r = TaggedRecord(w->getCollisionShape())) return r;
  return nullptr;
}

bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);

// The combined value of two materials: the mode of higher rank decides.
float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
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

template <class Fn>
void Guarded(const Object* context, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e, context);
  }
}

glm::vec3 SafeNormal(const glm::vec3& v) {
  const float len = glm::length(v);
  return len > 0.0f ? v / len : glm::vec3(0.0f);
}

}  // namespace

// ---- the Bullet hooks that carry the layer matrix, ignored pairs and body rules ----

class FilteringDispatcher final : public btCollisionDispatcher {
 public:
  FilteringDispatcher(btCollisionConfiguration* config, PhysicsWorld::Impl* world)
      : btCollisionDispatcher(config), world_(world) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  PhysicsWorld::Impl* world_;
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(PhysicsWorld::Impl* world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

 private:
  PhysicsWorld::Impl* world_;
};

struct TouchPoint {
  std::int64_t keyA, keyB;
  std::size_t order;  // as gathered: the tie-break that keeps a pair's points in order
  ColliderRecord* a;  // the lower serial
  ColliderRecord* b;
  glm::vec3 point, normalOnA;  // the normal points from b toward a
  float separation, impulse;
};

struct PairState {
  std::int64_t keyA, keyB;
  Ref<Collider> a, b;
  bool trigger;
};

// One pair's enter, stay or exit of a step. Everything a handler may invalidate is
// held through handles, and the bodies' velocities are read before the first handler
// runs.
struct ContactEvent {
  enum class Kind { Enter, Stay, Exit };
  Kind kind = Kind::Enter;
  bool trigger = false;
  Ref<Collider> a, b;
  Ref<Rigidbody> bodyA, bodyB;
  glm::vec3 velocityA{0.0f}, velocityB{0.0f};
  std::size_t first = 0, count = 0;  // into the step's touch points
};

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& o);
  ~Impl();

  PhysicsWorld& owner;
  btDefaultCollisionConfiguration config;
  FilteringDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PairFilter pairFilter;

  std::vector<std::unique_ptr<ColliderRecord>> colliders;  // by serial
  std::vector<std::unique_ptr<BodyRecord>> bodies;         // by serial
  std::vector<std::unique_ptr<JointRecord>> joints;        // by serial
  std::array<std::uint32_t, 32> layerIgnore{};             // bit j of [i]: layers i and j never touch
  std::set<std::pair<std::int64_t, std::int64_t>> ignoredPairs;
  // The engine's one rule for a list that changes while it runs: a callback removed
  // during a run is not called, one added is called from the next run. Subscriptions
  // hold a weak link, so one may outlive the world (another state object created
  // before it is destroyed after it).
  Event<float> preStep;
  Event<float> postStep;
  std::vector<PairState> touching;  // by key
  // The contact dispatch's working lists, kept between steps so that a step whose
  // contacts are as many as before allocates nothing. A handler that steps the world
  // again finds them empty and works on lists of its own.
  std::vector<TouchPoint> points;
  std::vector<PairState> nextTouching;
  std::vector<ContactEvent> contactEvents;
  std::vector<Ref<Component>> contactReceivers;
  std::vector<Component*> receiverComponents;
  std::vector<ContactPoint> contactPoints;
  bool shapesDirty = false;
  bool attachPending = false;

  // ---- filtering ----
  bool CollidersAllowed(const ColliderRecord& a, const ColliderRecord& b) const {
    if ((layerIgnore[static_cast<std::size_t>(a.layer & 31)] >> (b.layer & 31)) & 1u) return false;
    if (!ignoredPairs.empty()) {
      const auto key = std::minmax(a.serial, b.serial);
      if (ignoredPairs.count({static_cast<std::int64_t>(key.first), static_cast<std::int64_t>(key.second)}) >
          0)
        return false;
    }
    return true;
  }
  bool AnyChildAllowed(const BodyRecord& body, const ColliderRecord& other) const {
    for (const ColliderRecord* c : body.solids)
      if (c->childIndex >= 0 && CollidersAllowed(*c, other)) return true;
    return false;
  }
  bool ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const;

  // ---- records ----
  ColliderRecord* InsertCollider(Collider& c);
  BodyRecord* FindBodyFor(const Collider& c, const Rigidbody* exclude) const;
  void Attach(ColliderRecord& r, BodyRecord* body);
  void Detach(ColliderRecord& r);
  void MakeOwnObject(ColliderRecord& r);
  void DropOwnObject(ColliderRecord& r, bool wakeTouching);
  void PlaceOwnObject(ColliderRecord& r);
  void RebuildCompound(BodyRecord& b);
  void UpdateMassProperties(BodyRecord& b);
  void ApplyFrame(BodyRecord& b);
  void ApplyBodySettings(BodyRecord& b);
  void AddBodyToWorld(BodyRecord& b);
  void RemoveBodyFromWorld(BodyRecord& b);
  void Teleport(BodyRecord& b, const glm::vec3& p, const glm::quat& q);
  void FollowBody(BodyRecord& b);
  void CleanPairs(btCollisionObject* o);
  void CleanPairsOf(ColliderRecord& r);
  void WakeTouching(btCollisionObject* o);
  void DropContacts(std::int64_t serial);
  void DetachJoints(BodyRecord& b);
  void DestroyConstraint(JointRecord& j);

  // ---- the step ----
  void Sync();
  void ApplyInputs(float dt);
  void ReadBack();
  void UpdateJoints();
  void BuildJoint(JointRecord& j, BodyRecord* a, BodyRecord* b);
  void CheckBrokenJoints();
  void DispatchContacts();
  void FlushShapes();
  void EnsureFresh();

  // ---- queries ----
  bool HitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide ||
           (q == QueryTriggerInteraction::UseGlobal && owner.queriesHitTriggers);
  }
  bool Passes(const ColliderRecord& r, const QueryFilter& f, bool triggers) const {
    if (!r.shape) return false;
    const int layer = r.collider->gameObject()->layer() & 31;
    if (((static_cast<std::uint32_t>(f.layerMask) >> layer) & 1u) == 0) return false;
    if (r.trigger && !triggers) return false;
    if (f.ignoreBody != nullptr && r.body != nullptr && r.body->rb == f.ignoreBody) return false;
    return true;
  }
  // The colliders whose broadphase boxes touch the box (by serial) or the ray.
  void Candidates(const btVector3& mn, const btVector3& mx, std::vector<ColliderRecord*>& out);
  void RayCandidates(const glm::vec3& from, const glm::vec3& to, std::vector<ColliderRecord*>& out);
  std::vector<const btCollisionObject*> scratchObjects;
  std::vector<ColliderRecord*> scratchRecords;
  int Sweep(const btConvexShape& shape, const btTransform& start, const glm::vec3& dir, float maxDistance,
            const QueryFilter& f, std::vector<RaycastHit>* all, RaycastHit* nearest);
  bool Overlaps(const btCollisionShape& shape, const btTransform& pose, const ColliderRecord& r);
  int Overlap(const btConvexShape& shape, const btTransform& pose, const QueryFilter& f,
              std::vector<Collider*>* out);
};

bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!world_->ObjectsMayTouch(a, b)) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return world_->ObjectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
}

namespace {
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderRecord* ra = TaggedRecord(a);
  const ColliderRecord* rb = TaggedRecord(b);
  if (ra == nullptr || rb == nullptr) return true;
  return ra->world->impl().CollidersAllowed(*ra, *rb);
}
}  // namespace

PhysicsWorld::Impl::Impl(PhysicsWorld& o)
    : owner(o),
      dispatcher(&config, this),
      world(&dispatcher, &broadphase, &solver, &config),
      pairFilter(this) {
  world.getPairCache()->setOverlapFilterCallback(&pairFilter);
  world.setGravity(ToBt(o.gravity()));
  // Statics move only when code moves them; their boxes are updated then.
  world.setForceUpdateAllAabbs(false);
  world.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  // Process-wide hooks: stateless functions that only act on shapes tagged by this
  // layer, so every world (and anyone else's Bullet objects) may share them.
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gContactAddedCallback = &OnContactAdded;
}

PhysicsWorld::Impl::~Impl() {
  for (auto& j : joints) {
    DestroyConstraint(*j);
    if (j->joint != nullptr) j->joint->record_ = nullptr;
  }
  for (auto& b : bodies) {
    RemoveBodyFromWorld(*b);
    if (b->rb != nullptr) b->rb->record_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object) world.removeCollisionObject(c->object.get());
    if (c->collider != nullptr) c->collider->record_ = nullptr;
  }
}

// ---- filtering ----

bool PhysicsWorld::Impl::ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Side {
    const BodyRecord* body = nullptr;
    const ColliderRecord* single = nullptr;
  };
  auto describe = [](const btCollisionObject* o) {
    Side s;
    if (o->getUserIndex() == detail::kObjectIsBody) {
      s.body = static_cast<const BodyRecord*>(o->getUserPointer());
    } else if (o->getUserIndex() == detail::kObjectIsCollider) {
      s.single = static_cast<const ColliderRecord*>(o->getUserPointer());
      s.body = s.single->body;
    }
    return s;
  };
  const Side sa = describe(a);
  const Side sb = describe(b);
  if ((sa.body == nullptr && sa.single == nullptr) || (sb.body == nullptr && sb.single == nullptr))
    return true;
  if (sa.body != nullptr && sa.body == sb.body) return false;
  if ((sa.body != nullptr && !sa.body->rb->detectCollisions_) ||
      (sb.body != nullptr && !sb.body->rb->detectCollisions_))
    return false;
  const bool triggerA = sa.single != nullptr && sa.single->trigger;
  const bool triggerB = sb.single != nullptr && sb.single->trigger;
  const bool dynamicA = sa.body != nullptr && !sa.body->rb->isKinematic_;
  const bool dynamicB = sb.body != nullptr && !sb.body->rb->isKinematic_;
  if (!triggerA && !triggerB) {
    if (!dynamicA && !dynamicB) return false;  // static and kinematic things pass through each other
  } else if (sa.body == nullptr && sb.body == nullptr) {
    return false;  // a trigger reports only bodies (or colliders meeting it on a body)
  }
  if (sa.single != nullptr && sb.single != nullptr) return CollidersAllowed(*sa.single, *sb.single);
  if (sa.single != nullptr) return AnyChildAllowed(*sb.body, *sa.single);
  if (sb.single != nullptr) return AnyChildAllowed(*sa.body, *sb.single);
  for (const ColliderRecord* c : sa.body->solids)
    if (c->childIndex >= 0 && AnyChildAllowed(*sb.body, *c)) return true;
  return false;
}

// ---- records ----

ColliderRecord* PhysicsWorld::Impl::InsertCollider(Collider& c) {
  auto rec = std::make_unique<ColliderRecord>();
  rec->collider = &c;
  rec->world = &owner;
  rec->serial = static_cast<std::uint64_t>(c.GetInstanceID());
  rec->trigger = c.isTrigger();
  rec->layer = c.gameObject()->layer();
  ColliderRecord* raw = rec.get();
  auto it = std::lower_bound(colliders.begin(), colliders.end(), rec->serial,
                             [](const auto& p, std::uint64_t s) { return p->serial < s; });
  colliders.insert(it, std::move(rec));
  return raw;
}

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
    detail::CaptureChain(r.collider->transform(), nullptr, r.chain);
    MakeOwnObject(r);
    return;
  }
  detail::CaptureChain(r.collider->transform(), body->rb->transform(), r.chain);
  auto& list = r.trigger ? body->triggers : body->solids;
  auto it = std::lower_bound(list.begin(), list.end(), r.serial,
                             [](const ColliderRecord* p, std::uint64_t s) { return p->serial < s; });
  list.insert(it, &r);
  if (r.trigger) {
    MakeOwnObject(r);
  } else {
    RebuildCompound(*body);
  }
}

void PhysicsWorld::Impl::Detach(ColliderRecord& r) {
  BodyRecord* body = r.body;
  if (r.object) DropOwnObject(r, true);
  if (body != nullptr) {
    auto& list = r.trigger ? body->triggers : body->solids;
    list.erase(std::remove(list.begin(), list.end(), &r), list.end());
    r.body = nullptr;
    const bool wasChild = r.childIndex >= 0;
    r.childIndex = -1;
    if (wasChild) {
      WakeTouching(body->body.get());
      RebuildCompound(*body);
    }
  }
}

void PhysicsWorld::Impl::MakeOwnObject(ColliderRecord& r) {
  if (!r.shape) return;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(r.shape.get());
  obj->setUserPointer(&r);
  obj->setUserIndex(detail::kObjectIsCollider);
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (r.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  flags |= r.body != nullptr ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  obj->setCollisionFlags(flags);
  r.object = std::move(obj);
  PlaceOwnObject(r);
  if (r.body != nullptr) {
    r.object->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    r.object->forceActivationState(ISLAND_SLEEPING);
  }
  const int group = r.body != nullptr ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter;
  world.addCollisionObject(r.object.get(), group, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::PlaceOwnObject(ColliderRecord& r) {
  if (!r.object) return;
  btTransform pose;
  if (r.body != nullptr) {
    pose = r.body->body->getWorldTransform() * r.body->comFrame.inverse() * r.inBody;
  } else {
    const Transform* t = r.collider->transform();
    const glm::quat q = r.kind == ShapeKind::Terrain ? glm::quat(1, 0, 0, 0) : t->rotation();
    pose = ToBt(t->position(), q) * r.offset;
  }
  r.object->setWorldTransform(pose);
  r.object->setInterpolationWorldTransform(pose);
  if (r.object->getBroadphaseHandle() != nullptr) world.updateSingleAabb(r.object.get());
}

void PhysicsWorld::Impl::DropOwnObject(ColliderRecord& r, bool wakeTouching) {
  if (!r.object) return;
  if (wakeTouching) WakeTouching(r.object.get());
  world.removeCollisionObject(r.object.get());
  r.object.reset();
}

void PhysicsWorld::Impl::CleanPairs(btCollisionObject* o) {
  if (o == nullptr || o->getBroadphaseHandle() == nullptr) return;
  world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
}

void PhysicsWorld::Impl::CleanPairsOf(ColliderRecord& r) {
  if (r.object) CleanPairs(r.object.get());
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
    if (other != nullptr && other->getUserIndex() == detail::kObjectIsBody)
      const_cast<btCollisionObject*>(other)->activate(true);
  }
}

void PhysicsWorld::Impl::DropContacts(std::int64_t serial) {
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
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
  const btTransform toCom = b.comFrame.inverse();
  int index = 0;
  for (ColliderRecord* c : b.solids) {
    if (!c->shape) continue;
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
    c->childIndex = index++;
  }
  b.compound.swap(compound);
  b.body->setCollisionShape(b.compound.get());
  ApplyFrame(b);
  CleanPairs(b.body.get());
  for (ColliderRecord* c : b.triggers) PlaceOwnObject(*c);
  ++b.frameVersion;
}

void PhysicsWorld::Impl::UpdateMassProperties(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  if (rb.automaticCenterOfMass_ || rb.automaticInertia_) {
    struct Part {
      const ColliderRecord* c;
      float volume;
    };
    std::vector<Part> parts;
    float total = 0.0f;
    for (const ColliderRecord* c : b.solids) {
      const float v = c->shape ? detail::ShapeVolume(*c) : 0.0f;
      if (v > 0.0f) {
        parts.push_back({c, v});
        total += v;
      }
    }
    glm::vec3 com(0.0f);
    if (total > 0.0f) {
      for (const Part& p : parts) com += ToGlm(p.c->inBody.getOrigin()) * (p.volume / total);
    }
    if (rb.automaticCenterOfMass_) rb.centerOfMass_ = com;
    if (rb.automaticInertia_) {
      if (total <= 0.0f) {
        rb.inertiaTensor_ = glm::vec3(1.0f);
        rb.inertiaRotation_ = glm::quat(1, 0, 0, 0);
      } else {
        // Sum of each part's tensor, moved to the centre of mass (parallel axes).
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        const btVector3 centre = ToBt(rb.centerOfMass_);
        for (const Part& p : parts) {
          const btScalar m = rb.mass_ * p.volume / total;
          btVector3 local;
          p.c->shape->calculateLocalInertia(m, local);
          const btMatrix3x3& r = p.c->inBody.getBasis();
          btMatrix3x3 diag(local.x(), 0, 0, 0, local.y(), 0, 0, 0, local.z());
          tensor = tensor + r * diag * r.transpose();
          const btVector3 d = p.c->inBody.getOrigin() - centre;
          const btScalar d2 = d.length2();
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) tensor[i][j] += m * ((i == j ? d2 : 0.0f) - d[i] * d[j]);
        }
        btMatrix3x3 axes = btMatrix3x3::getIdentity();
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
    body.setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    body.setMassProps(rb.mass_, ToBt(glm::max(rb.inertiaTensor_, glm::vec3(1e-7f))));
  }
  const btTransform pose = ToBt(b.posePosition, b.poseRotation) * b.comFrame;
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  body.updateInertiaTensor();
  ApplyBodySettings(b);
  if (b.inWorld) world.updateSingleAabb(&body);
}

void PhysicsWorld::Impl::ApplyBodySettings(BodyRecord& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  body.setDamping(0.0f, 0.0f);  // drag is applied here, with the designed-for engine's meaning
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body.setGravity(rb.useGravity_ && !rb.isKinematic_ ? ToBt(owner.gravity()) : btVector3(0, 0, 0));
  const auto c = rb.constraints_;
  auto free = [c](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.0f : 1.0f; };
  body.setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                 free(RigidbodyConstraints::FreezePositionY),
                                 free(RigidbodyConstraints::FreezePositionZ)));
  body.setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                  free(RigidbodyConstraints::FreezeRotationY),
                                  free(RigidbodyConstraints::FreezeRotationZ)));
  const float sleep = std::sqrt(2.0f * std::max(rb.sleepThreshold_, 0.0f));
  body.setSleepingThresholds(sleep, sleep);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (rb.isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
}

void PhysicsWorld::Impl::AddBodyToWorld(BodyRecord& b) {
  if (b.inWorld) return;
  ApplyBodySettings(b);
  world.addRigidBody(
      b.body.get(),
      b.rb->isKinematic_ ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
      btBroadphaseProxy::AllFilter);
  if (b.rb->isKinematic_) {
    b.body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0.0f);
  }
  b.kinematicInWorld = b.rb->isKinematic_;
  b.inWorld = true;
}

void PhysicsWorld::Impl::RemoveBodyFromWorld(BodyRecord& b) {
  if (!b.inWorld) return;
  DetachJoints(b);
  WakeTouching(b.body.get());
  world.removeRigidBody(b.body.get());
  b.inWorld = false;
}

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
  for (ColliderRecord* c : b.triggers) PlaceOwnObject(*c);
}

// ---- joints ----

void PhysicsWorld::Impl::DestroyConstraint(JointRecord& j) {
  if (!j.constraint) return;
  world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (j.a != nullptr) CleanPairs(j.a->body.get());
  j.a = nullptr;
  j.b = nullptr;
}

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
    const bool valid =
        a != nullptr && a->inWorld && (other == nullptr || (b != nullptr && b->inWorld)) && a != b;
    if (!valid) {
      DestroyConstraint(j);
      continue;
    }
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
  y = SafeNormal(y - x * glm::dot(x, y));
  if (y == glm::vec3(0.0f))
    y = SafeNormal(glm::abs(x.y) < 0.9f ? glm::cross(glm::vec3(0, 0, 1), x)
                                        : glm::cross(x, glm::vec3(1, 0, 0)));
  const glm::vec3 z = glm::cross(x, y);
  const glm::quat axes = glm::quat_cast(glm::mat3(x, y, z));
  const glm::vec3 anchorWorld = ta->TransformPoint(joint.anchor());

  const Rigidbody* connected = b != nullptr ? b->rb : nullptr;
  if (j.dirty || !j.configured || j.configuredWith != connected) {
    // The connected frame: where the joint is now, unless an anchor was given.
    glm::vec3 anchorB = anchorWorld;
    if (!joint.autoConfigureConnectedAnchor()) {
      anchorB = b != nullptr ? b->rb->transform()->TransformPoint(joint.connectedAnchor())
                             : joint.connectedAnchor();
    }
    if (b != nullptr) {
      const glm::quat invB = glm::inverse(b->poseRotation);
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
  constexpr float kDeg = 3.14159265f / 180.0f;
  limit(joint.motions_[3], joint.lowAngularXLimit().limit * kDeg, joint.highAngularXLimit().limit * kDeg,
        angLo[0], angHi[0]);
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
  if (std::isfinite(breakAt)) c->setBreakingImpulseThreshold(std::max(breakAt, 0.0f) * dt);
  world.addConstraint(c.get(), b != nullptr && !joint.enableCollision());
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
    if (!j->constraint || j->constraint->isEnabled()) continue;
    DestroyConstraint(*j);
    j->broken = true;
    if (j->joint != nullptr) Destroy(j->joint);
  }
}

// ---- the step ----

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
      r.trigger = trigger;
      detail::BuildShape(r);
      Attach(r, body);
      continue;
    }
    r.trigger = trigger;
    if (r.object) DropOwnObject(r, true);
    detail::BuildShape(r);
    if (r.solidInBody()) {
      body->needsRebuild = true;
    } else {
      MakeOwnObject(r);
    }
  }
  for (auto& b : bodies)
    if (b->needsRebuild) RebuildCompound(*b);
}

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
      CleanPairsOf(r);
    }
  }
  FlushShapes();
  std::vector<ColliderRecord*> moved;
  for (auto& br : bodies) {
    BodyRecord& b = *br;
    Transform* t = b.rb->transform();
    if (detail::ChainChanged(b.chain)) {
      detail::CaptureChain(t, nullptr, b.chain);
      const glm::vec3 p = t->position();
      const glm::quat q = t->rotation();
      if (p != b.posePosition || q != b.poseRotation) Teleport(b, p, q);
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
    if (r.collider->transform()->lossyScale() != r.scale) {
      r.shapeDirty = shapesDirty = true;
    } else {
      PlaceOwnObject(r);
    }
  }
  FlushShapes();
  for (auto& b : bodies)
    if (b->needsRebuild) RebuildCompound(*b);
  UpdateJoints();
}

void PhysicsWorld::Impl::EnsureFresh() {
  if (owner.autoSyncTransforms) {
    Sync();
  } else if (shapesDirty || attachPending) {
    if (attachPending) Sync();
    FlushShapes();
  }
}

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
        body.setWorldTransform(ToBt(b.posePosition, b.poseRotation) * b.comFrame);
        world.updateSingleAabb(&body);
      }
      b.stepStartVelocity = (b.posePosition - from) / dt;
      b.hasMovePosition = b.hasMoveRotation = false;
      b.deltaV = b.deltaW = glm::vec3(0.0f);
      FollowBody(b);
      continue;
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      Teleport(b, b.hasMovePosition ? b.movePosition : b.posePosition,
               b.hasMoveRotation ? glm::normalize(b.moveRotation) : b.poseRotation);
      b.hasMovePosition = b.hasMoveRotation = false;
    }
    if (body.getActivationState() == ISLAND_SLEEPING) {
      b.deltaV = b.deltaW = glm::vec3(0.0f);
      b.stepStartVelocity = glm::vec3(0.0f);
      continue;
    }
    glm::vec3 v = ToGlm(body.getLinearVelocity()) + b.deltaV;
    glm::vec3 w = ToGlm(body.getAngularVelocity()) + b.deltaW;
    b.deltaV = b.deltaW = glm::vec3(0.0f);
    v *= 1.0f / (1.0f + std::max(rb.drag_, 0.0f) * dt);
    w *= 1.0f / (1.0f + std::max(rb.angularDrag_, 0.0f) * dt);
    const auto c = rb.constraints_;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
    if (HasFlag(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
    const float maxW = std::max(rb.maxAngularVelocity_, 0.0f);
    const float speed = glm::length(w);
    if (speed > maxW) w *= maxW / speed;
    body.setLinearVelocity(ToBt(v));
    body.setAngularVelocity(ToBt(w));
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
      if (body.getActivationState() == ISLAND_SLEEPING) continue;
      const float maxW = std::max(rb.maxAngularVelocity_, 0.0f);
      const btScalar speed = body.getAngularVelocity().length();
      if (speed > maxW) body.setAngularVelocity(body.getAngularVelocity() * (maxW / speed));
      const btTransform pose = body.getWorldTransform() * b.comFrame.inverse();
      b.posePosition = ToGlm(pose.getOrigin());
      b.poseRotation = glm::normalize(ToGlm(pose.getRotation()));
    }
    Transform* t = rb.transform();
    if (t->position() != b.posePosition || t->rotation() != b.poseRotation) {
      t->SetPositionAndRotation(b.posePosition, b.poseRotation);
      detail::CaptureChain(t, nullptr, b.chain);
    }
    world.updateSingleAabb(&body);
    FollowBody(b);
  }
}

void PhysicsWorld::Impl::DispatchContacts() {
  using Kind = ContactEvent::Kind;
  std::vector<TouchPoint> pts;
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
      if (trigger ? !(dist < 0.0f) : !(dist < PhysicsWorld::kDefaultContactOffset)) continue;
      if (!CollidersAllowed(*c0, *c1)) continue;
      const bool swap = c1->serial < c0->serial;
      TouchPoint tp;
      tp.a = swap ? c1 : c0;
      tp.b = swap ? c0 : c1;
      tp.keyA = static_cast<std::int64_t>(tp.a->serial);
      tp.keyB = static_cast<std::int64_t>(tp.b->serial);
      tp.order = pts.size();
      // Bullet's normal points from body 1 toward body 0.
      const glm::vec3 normal0 = ToGlm(pt.m_normalWorldOnB);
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
  std::size_t old = 0;
  auto exitOld = [&](const PairState& p) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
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
    e.first = i;
    e.count = j - i;
    events.push_back(std::move(e));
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
  auto receivers = [this, &targets](Collider& c) {
    targets.clear();
    GameObject* objects[2] = {c.gameObject(), nullptr};
    if (Rigidbody* rb = c.attachedRigidbody(); rb != nullptr && rb->gameObject() != c.gameObject())
      objects[1] = rb->gameObject();
    for (GameObject* go : objects) {
      if (go == nullptr) continue;
      go->GetComponents<Component>(receiverComponents);
      for (Component* comp : receiverComponents) targets.emplace_back(comp);
    }
    receiverComponents.clear();
  };
  for (const ContactEvent& e : events) {
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a.Get() : e.b.Get();
      Collider* other = side == 0 ? e.b.Get() : e.a.Get();
      if (self == nullptr || other == nullptr || !self->isInScene() || !other->isInScene()) break;
      if (!self->gameObject()->activeInHierarchy()) continue;
      receivers(*self);
      if (e.trigger) {
        for (const Ref<Component>& t : targets) {
          Component* comp = t.Get();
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
      col.contacts.swap(contacts);
      col.contacts.clear();
      col.SetOther(other, side == 0 ? e.bodyB.Get() : e.bodyA.Get());
      col.relativeVelocity = side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (std::size_t k = e.first; k < e.first + e.count; ++k) {
        const TouchPoint& tp = pts[k];
        ContactPoint cp;
        cp.point = tp.point;
        cp.normal = tp.normalOnA * sign;
        cp.separation = tp.separation;
        cp.impulse = tp.impulse;
        cp.SetColliders(self, other);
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

// ---- queries ----

namespace {
struct AabbCollector final : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};
struct RayCollector final : btBroadphaseRayCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

void Expand(const btCollisionObject* o, std::vector<ColliderRecord*>& out) {
  if (o->getUserIndex() == detail::kObjectIsCollider) {
    out.push_back(static_cast<ColliderRecord*>(o->getUserPointer()));
  } else if (o->getUserIndex() == detail::kObjectIsBody) {
    for (ColliderRecord* c : static_cast<BodyRecord*>(o->getUserPointer())->solids)
      if (c->childIndex >= 0) out.push_back(c);
  }
}

void SortBySerial(std::vector<ColliderRecord*>& v) {
  std::sort(v.begin(), v.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

RaycastHit MakeHit(const detail::ShapeRayHit& h, Collider* c) {
  RaycastHit hit;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.triangleIndex = h.triangle;
  hit.SetCollider(c);
  return hit;
}

bool Nearer(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider()->GetInstanceID() < b.collider()->GetInstanceID();
}

struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  int triangle = -1;
  bool hit = false;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    hit = true;
    return r.m_hitFraction;
  }
};

struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  bool overlap = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < 0.0f) overlap = true;
    return 0;
  }
};
}  // namespace

void PhysicsWorld::Impl::Candidates(const btVector3& mn, const btVector3& mx,
                                    std::vector<ColliderRecord*>& out) {
  scratchObjects.clear();
  AabbCollector cb;
  cb.out = &scratchObjects;
  broadphase.aabbTest(mn, mx, cb);
  out.clear();
  for (const btCollisionObject* o : scratchObjects) Expand(o, out);
  SortBySerial(out);
}

// Unordered: ray results are ranked by distance, ties by creation.
void PhysicsWorld::Impl::RayCandidates(const glm::vec3& from, const glm::vec3& to,
                                       std::vector<ColliderRecord*>& out) {
  scratchObjects.clear();
  RayCollector cb;
  cb.out = &scratchObjects;
  const btVector3 a = ToBt(from);
  const btVector3 b = ToBt(to);
  btVector3 dir = b - a;
  const btScalar len = dir.length();
  if (len > 0) dir /= len;
  for (int i = 0; i < 3; ++i) {
    cb.m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
  }
  cb.m_lambda_max = len;
  broadphase.rayTest(a, b, cb);
  out.clear();
  for (const btCollisionObject* o : scratchObjects) Expand(o, out);
}

bool PhysicsWorld::Impl::Overlaps(const btCollisionShape& shape, const btTransform& pose,
                                  const ColliderRecord& r) {
  const btTransform w = detail::ShapeWorldTransform(r);
  if (shape.isConvex() && r.shape->isConvex()) {
    return detail::ConvexOverlap(static_cast<const btConvexShape&>(shape), pose,
                                 static_cast<const btConvexShape&>(*r.shape), w);
  }
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  btCollisionObject target;
  target.setCollisionShape(r.shape.get());
  target.setWorldTransform(w);
  PenetrationCallback cb;
  world.contactPairTest(&probe, &target, cb);
  return cb.overlap;
}

int PhysicsWorld::Impl::Sweep(const btConvexShape& shape, const btTransform& start,
                              const glm::vec3& direction, float maxDistance, const QueryFilter& f,
                              std::vector<RaycastHit>* all, RaycastHit* nearest) {
  EnsureFresh();
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return 0;
  const glm::vec3 dir = direction / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  btTransform end = start;
  end.setOrigin(start.getOrigin() + ToBt(dir * dist));
  btVector3 mn0, mx0, mn1, mx1;
  shape.getAabb(start, mn0, mx0);
  shape.getAabb(end, mn1, mx1);
  mn0.setMin(mn1);
  mx0.setMax(mx1);
  std::vector<ColliderRecord*>& cands = scratchRecords;
  Candidates(mn0, mx0, cands);
  const bool triggers = HitTriggers(f.triggers);
  int found = 0;
  bool haveNearest = false;
  RaycastHit best;
  for (ColliderRecord* r : cands) {
    if (!Passes(*r, f, triggers)) continue;
    if (Overlaps(shape, start, *r)) continue;  // overlapping at the start: not reported
    const btTransform w = detail::ShapeWorldTransform(*r);
    const btCollisionObjectWrapper wrap(nullptr, r->shape.get(), detail::QueryObject(*r), w, -1,
                                        r->childIndex);
    SweepCallback cb;
    btCollisionWorld::objectQuerySingleInternal(&shape, start, end, &wrap, cb, 0.0f);
    if (!cb.hit) continue;
    RaycastHit hit;
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = ToGlm(cb.point);
    glm::vec3 n = SafeNormal(ToGlm(cb.normal));
    if (glm::dot(n, dir) > 0.0f) n = -n;
    hit.normal = n;
    hit.triangleIndex = cb.triangle;
    hit.SetCollider(r->collider);
    ++found;
    if (all != nullptr) all->push_back(hit);
    if (!haveNearest || Nearer(hit, best)) {
      best = hit;
      haveNearest = true;
    }
  }
  if (all != nullptr) std::sort(all->begin(), all->end(), Nearer);
  if (nearest != nullptr && haveNearest) *nearest = best;
  return found;
}

int PhysicsWorld::Impl::Overlap(const btConvexShape& shape, const btTransform& pose, const QueryFilter& f,
                                std::vector<Collider*>* out) {
  EnsureFresh();
  btVector3 mn, mx;
  shape.getAabb(pose, mn, mx);
  std::vector<ColliderRecord*>& cands = scratchRecords;
  Candidates(mn, mx, cands);
  const bool triggers = HitTriggers(f.triggers);
  int found = 0;
  for (ColliderRecord* r : cands) {
    if (!Passes(*r, f, triggers) || !Overlaps(shape, pose, *r)) continue;
    ++found;
    if (out == nullptr) return found;
    out->push_back(r->collider);
  }
  return found;
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() {
  fixedStep_.Reset();
  impl_.reset();
}

PhysicsWorld& PhysicsWorld::Of(Application& app) {
  PhysicsWorld& w = app.State<PhysicsWorld>();
  if (!w.hooked_) {
    w.hooked_ = true;
    w.fixedStep_ = app.AddFixedStep([&w, &app] { w.Simulate(app.time().fixedDeltaTime); });
  }
  return w;
}

PhysicsWorld& PhysicsWorld::Get() { return Of(Application::Require()); }

PhysicsWorld* PhysicsWorld::Find() {
  Application* app = Application::Current();
  return app != nullptr ? app->FindState<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  gravity_ = g;
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies) {
    impl_->ApplyBodySettings(*b);
    if (b->inWorld) b->body->activate(true);
  }
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Debug::LogError("Layer numbers must be between 0 and 31.");
    return;
  }
  auto set = [&](int a, int b) {
    auto& row = impl_->layerIgnore[static_cast<std::size_t>(a)];
    row = ignore ? (row | (1u << b)) : (row & ~(1u << b));
  };
  set(layer1, layer2);
  set(layer2, layer1);
  for (auto& c : impl_->colliders)
    if (c->layer == layer1 || c->layer == layer2) impl_->CleanPairsOf(*c);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return ((impl_->layerIgnore[static_cast<std::size_t>(layer1)] >> layer2) & 1u) != 0;
}

int PhysicsWorld::LayerCollisionMask(int layer) const {
  if (layer < 0 || layer > 31) return 0;
  return static_cast<int>(~impl_->layerIgnore[static_cast<std::size_t>(layer)]);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  const std::pair<std::int64_t, std::int64_t> key = std::minmax({a.GetInstanceID(), b.GetInstanceID()});
  if (ignore) {
    impl_->ignoredPairs.insert({key.first, key.second});
  } else {
    impl_->ignoredPairs.erase({key.first, key.second});
  }
  if (a.record() != nullptr) impl_->CleanPairsOf(*a.record());
  if (b.record() != nullptr) impl_->CleanPairsOf(*b.record());
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  const std::pair<std::int64_t, std::int64_t> key = std::minmax({a.GetInstanceID(), b.GetInstanceID()});
  return impl_->ignoredPairs.count({key.first, key.second}) > 0;
}

namespace {
// A callback that throws is logged; the others still run.
void RunCallbacks(const Event<float>& list, float dt) {
  list.InvokeEach([dt](const std::function<void(float)>& fn) { Guarded(nullptr, [&] { fn(dt); }); });
}
}  // namespace

Subscription PhysicsWorld::AddPreStepCallback(std::function<void(float)> fn) {
  return impl_->preStep.Subscribe(std::move(fn));
}
Subscription PhysicsWorld::AddPostStepCallback(std::function<void(float)> fn) {
  return impl_->postStep.Subscribe(std::move(fn));
}

void PhysicsWorld::Simulate(float dt) {
  if (!(dt > 0.0f)) return;
  lastDt_ = dt;
  Impl& m = *impl_;
  m.Sync();
  RunCallbacks(m.preStep, dt);
  m.EnsureFresh();
  m.ApplyInputs(dt);
  m.world.stepSimulation(dt, 0, dt);
  m.ReadBack();
  ++stepCount_;
  m.CheckBrokenJoints();
  RunCallbacks(m.postStep, dt);
  m.DispatchContacts();
}

void PhysicsWorld::SyncTransforms() { impl_->Sync(); }

void PhysicsWorld::FlushChanges() {
  if (impl_->attachPending) impl_->Sync();
  impl_->FlushShapes();
}

std::vector<Rigidbody*> PhysicsWorld::bodies() const {
  std::vector<Rigidbody*> out;
  for (const auto& b : impl_->bodies) out.push_back(b->rb);
  return out;
}

std::vector<Collider*> PhysicsWorld::colliders() const {
  std::vector<Collider*> out;
  for (const auto& c : impl_->colliders) out.push_back(c->collider);
  return out;
}

// ---- queries ----

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, const QueryFilter& filter) {
  Impl& m = *impl_;
  m.EnsureFresh();
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return false;
  const glm::vec3 dir = direction / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  std::vector<ColliderRecord*>& cands = m.scratchRecords;
  m.RayCandidates(origin, origin + dir * dist, cands);
  const bool triggers = m.HitTriggers(filter.triggers);
  bool found = false;
  RaycastHit best;
  float limit = dist;
  for (ColliderRecord* r : cands) {
    if (!m.Passes(*r, filter, triggers)) continue;
    detail::ShapeRayHit h;
    if (!detail::RayShape(*r, origin, dir, limit, h)) continue;
    RaycastHit candidate = MakeHit(h, r->collider);
    if (!found || Nearer(candidate, best)) {
      best = candidate;
      found = true;
      limit = h.distance;
    }
  }
  if (found && hit != nullptr) *hit = best;
  return found;
}

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  Impl& m = *impl_;
  m.EnsureFresh();
  hits.clear();
  const float len = glm::length(direction);
  if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return 0;
  const glm::vec3 dir = direction / len;
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  std::vector<ColliderRecord*>& cands = m.scratchRecords;
  m.RayCandidates(origin, origin + dir * dist, cands);
  const bool triggers = m.HitTriggers(filter.triggers);
  for (ColliderRecord* r : cands) {
    if (!m.Passes(*r, filter, triggers)) continue;
    detail::ShapeRayHit h;
    if (detail::RayShape(*r, origin, dir, dist, h)) hits.push_back(MakeHit(h, r->collider));
  }
  std::sort(hits.begin(), hits.end(), Nearer);
  return static_cast<int>(hits.size());
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RaycastHit* hit, const QueryFilter& filter) {
  const btSphereShape shape(std::max(radius, kDefaultContactOffset));
  RaycastHit best;
  const int n = impl_->Sweep(shape, btTransform(btQuaternion::getIdentity(), ToBt(origin)), direction,
                             maxDistance, filter, nullptr, &best);
  if (n > 0 && hit != nullptr) *hit = best;
  return n > 0;
}

int PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                float maxDistance, std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  hits.clear();
  const btSphereShape shape(std::max(radius, kDefaultContactOffset));
  return impl_->Sweep(shape, btTransform(btQuaternion::getIdentity(), ToBt(origin)), direction, maxDistance,
                      filter, &hits, nullptr);
}

namespace {
std::unique_ptr<btBoxShape> QueryBox(const glm::vec3& halfExtents) {
  const glm::vec3 h = glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
  auto box = std::make_unique<btBoxShape>(ToBt(h));
  box->setMargin(std::min(0.01f, 0.2f * std::min({h.x, h.y, h.z})));
  return box;
}
}  // namespace

bool PhysicsWorld::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                           const glm::quat& orientation, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, const QueryFilter& filter) {
  const auto box = QueryBox(halfExtents);
  RaycastHit best;
  const int n = impl_->Sweep(*box, ToBt(center, glm::normalize(orientation)), direction, maxDistance, filter,
                             nullptr, &best);
  if (n > 0 && hit != nullptr) *hit = best;
  return n > 0;
}

int PhysicsWorld::BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::quat& orientation, const glm::vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  hits.clear();
  const auto box = QueryBox(halfExtents);
  return impl_->Sweep(*box, ToBt(center, glm::normalize(orientation)), direction, maxDistance, filter, &hits,
                      nullptr);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                const QueryFilter& filter) {
  out.clear();
  const btSphereShape shape(std::max(radius, 1e-4f));
  return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, &out);
}

int PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::quat& orientation, std::vector<Collider*>& out,
                             const QueryFilter& filter) {
  out.clear();
  const auto box = QueryBox(halfExtents);
  return impl_->Overlap(*box, ToBt(center, glm::normalize(orientation)), filter, &out);
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
  const btSphereShape shape(std::max(radius, 1e-4f));
  return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, nullptr) > 0;
}

bool PhysicsWorld::CheckBox(const glm::vec3& center, const glm::vec3& halfExtents,
                            const glm::quat& orientation, const QueryFilter& filter) {
  const auto box = QueryBox(halfExtents);
  return impl_->Overlap(*box, ToBt(center, glm::normalize(orientation)), filter, nullptr) > 0;
}

// ---- components entering and leaving ----

void PhysicsWorld::Add(Collider& c) {
  if (c.record_ != nullptr) return;
  Impl& m = *impl_;
  ColliderRecord* r = m.InsertCollider(c);
  c.record_ = r;
  c.world_ = this;
  detail::BuildShape(*r);
  m.Attach(*r, m.FindBodyFor(c, nullptr));
}

void PhysicsWorld::Remove(Collider& c) {
  ColliderRecord* r = c.record_;
  if (r == nullptr) return;
  Impl& m = *impl_;
  m.DropContacts(static_cast<std::int64_t>(r->serial));
  m.Detach(*r);
  c.record_ = nullptr;
  m.colliders.erase(
      std::remove_if(m.colliders.begin(), m.colliders.end(), [r](const auto& p) { return p.get() == r; }),
      m.colliders.end());
}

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
      b->body->setCollisionShape(empty.get());
      m.CleanPairs(b->body.get());
      b->compound.swap(empty);
      for (ColliderRecord* s : b->solids) s->childIndex = -1;
      b->needsRebuild = true;
      m.shapesDirty = true;
    }
  }
  c.record_ = nullptr;
  m.colliders.erase(
      std::remove_if(m.colliders.begin(), m.colliders.end(), [r](const auto& p) { return p.get() == r; }),
      m.colliders.end());
}

void PhysicsWorld::Add(Rigidbody& rb) {
  if (rb.record_ != nullptr) return;
  Impl& m = *impl_;
  auto rec = std::make_unique<BodyRecord>();
  BodyRecord& b = *rec;
  b.rb = &rb;
  b.serial = static_cast<std::uint64_t>(rb.GetInstanceID());
  b.compound = std::make_unique<btCompoundShape>(false, 0);
  btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, b.compound.get(), btVector3(1, 1, 1));
  info.m_friction = 0.6f;
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(&b);
  b.body->setUserIndex(detail::kObjectIsBody);
  Transform* t = rb.transform();
  b.posePosition = t->position();
  b.poseRotation = t->rotation();
  detail::CaptureChain(t, nullptr, b.chain);
  auto it = std::lower_bound(m.bodies.begin(), m.bodies.end(), b.serial,
                             [](const auto& p, std::uint64_t s) { return p->serial < s; });
  m.bodies.insert(it, std::move(rec));
  rb.record_ = &b;
  rb.world_ = this;
  // Take over the colliders below that now belong to this body.
  for (Collider* c : rb.GetComponentsInChildren<Collider>()) {
    ColliderRecord* r = c->record_;
    if (r == nullptr || m.FindBodyFor(*c, nullptr) != &b) continue;
    m.Detach(*r);
    r->body = &b;
    detail::CaptureChain(c->transform(), t, r->chain);
    auto& list = r->trigger ? b.triggers : b.solids;
    list.insert(std::lower_bound(list.begin(), list.end(), r->serial,
                                 [](const ColliderRecord* p, std::uint64_t s) { return p->serial < s; }),
                r);
    if (r->trigger) m.MakeOwnObject(*r);
  }
  m.RebuildCompound(b);
  m.AddBodyToWorld(b);
  for (ColliderRecord* r : b.triggers) m.PlaceOwnObject(*r);
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
}

void PhysicsWorld::Remove(Rigidbody& rb) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  rb.velocity_ = ToGlm(b->body->getLinearVelocity());
  rb.angularVelocity_ = ToGlm(b->body->getAngularVelocity());
  m.RemoveBodyFromWorld(*b);
  rb.record_ = nullptr;
  std::vector<ColliderRecord*> members = b->solids;
  members.insert(members.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderRecord* r : members) {
    if (r->object) m.DropOwnObject(*r, false);
    r->body = nullptr;
    r->childIndex = -1;
  }
  b->solids.clear();
  b->triggers.clear();
  for (auto& j : m.joints)
    if (j->configuredWith == &rb) j->configured = false;
  m.bodies.erase(
      std::remove_if(m.bodies.begin(), m.bodies.end(), [b](const auto& p) { return p.get() == b; }),
      m.bodies.end());
  // Its colliders join the next body up the hierarchy, or become static.
  std::sort(members.begin(), members.end(),
            [](const ColliderRecord* x, const ColliderRecord* y) { return x->serial < y->serial; });
  for (ColliderRecord* r : members) m.Attach(*r, m.FindBodyFor(*r->collider, &rb));
}

void PhysicsWorld::Forget(Rigidbody& rb) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  m.RemoveBodyFromWorld(*b);
  rb.record_ = nullptr;
  for (ColliderRecord* r : b->solids) {
    r->body = nullptr;
    r->childIndex = -1;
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

void PhysicsWorld::Add(ConfigurableJoint& j) {
  if (j.record_ != nullptr) return;
  auto rec = std::make_unique<JointRecord>();
  rec->joint = &j;
  rec->serial = static_cast<std::uint64_t>(j.GetInstanceID());
  j.record_ = rec.get();
  j.world_ = this;
  auto& list = impl_->joints;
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

void PhysicsWorld::ColliderChanged(Collider& c) {
  if (c.record_ == nullptr) return;
  c.record_->shapeDirty = true;
  impl_->shapesDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& rb, int what) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  Impl& m = *impl_;
  using Change = Rigidbody::Change;
  if ((what & Change::kKinematic) != 0 && b->kinematicInWorld != rb.isKinematic_) {
    // Bullet wants a body re-added when it changes between simulated and kinematic.
    const btVector3 v = b->body->getLinearVelocity();
    const btVector3 w = b->body->getAngularVelocity();
    m.RemoveBodyFromWorld(*b);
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
    return;
  }
  if ((what & (Change::kMass | Change::kMassProperties)) != 0) {
    m.UpdateMassProperties(*b);
    const btTransform toCom = b->comFrame.inverse();
    for (ColliderRecord* c : b->solids)
      if (c->childIndex >= 0) b->compound->updateChildTransform(c->childIndex, toCom * c->inBody, false);
    b->compound->recalculateLocalAabb();
    m.ApplyFrame(*b);
    m.FollowBody(*b);
    ++b->frameVersion;
  }
  if ((what & Change::kSettings) != 0) m.ApplyBodySettings(*b);
  if ((what & Change::kDetect) != 0) {
    m.CleanPairs(b->body.get());
    for (ColliderRecord* c : b->triggers) m.CleanPairs(c->object.get());
  }
  if (b->inWorld && !rb.isKinematic_ && (what & (Change::kSettings | Change::kDetect)) != 0)
    b->body->activate(true);
}

void PhysicsWorld::SetBodyPose(Rigidbody& rb, const glm::vec3& position, const glm::quat& rotation) {
  BodyRecord* b = rb.record_;
  if (b == nullptr) return;
  impl_->Teleport(*b, position, rotation);
  Transform* t = rb.transform();
  t->SetPositionAndRotation(position, rotation);
  detail::CaptureChain(t, nullptr, b->chain);
}

void PhysicsWorld::JointChanged(ConfigurableJoint& j) {
  if (j.record_ != nullptr) j.record_->dirty = true;
}

}  // namespace tarn::engine
