#pragma once

// Private to the .cpp files of the physics world (PhysicsWorld*.cpp): the world's
// implementation object, the Bullet hooks that filter pairs, the contact dispatch's
// records, and the helpers those files share.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace tarn::engine {

namespace detail {

// Calls fn, logging what it throws against `context`: one failing handler never stops
// the ones after it, nor the step.
template <class Fn>
void Guarded(const Object* context, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e, context);
  }
}

inline glm::vec3 SafeNormal(const glm::vec3& v) {
  const float len = glm::length(v);
  return len > 0.0f ? v / len : glm::vec3(0.0f);
}

inline const ColliderRecord* TaggedRecord(const btCollisionShape* s) {
  if (s == nullptr || s->getUserIndex() != kShapeTag) return nullptr;
  return static_cast<const ColliderRecord*>(s->getUserPointer());
}

// The process-wide Bullet hooks (PhysicsWorldFilter.cpp, PhysicsWorldStep.cpp).
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b);
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                    const btCollisionObjectWrapper* w1, int, int);

// One wheel's suspension ray in a body's batch (GroundRays), and what it found.
struct GroundRay {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f};  // unit
  float length = 0.0f;
  int layerMask = 0;
  glm::vec3 reach{0.0f};         // how far the ray may move over the next steps, world: the cache's box
  GroundCache* cache = nullptr;  // the wheel's, or null for a plain ray
  bool found = false;
  RaycastHit hit;
};

// Asks the processor for a wheel's cached triangles ahead of its rays.
void PrefetchGroundCache(const GroundCache& cache);

// ---- shared by the queries (PhysicsWorldQueries.cpp, PhysicsWorldGroundRays.cpp) ----

inline constexpr float kMaxQueryDistance = 1.0e5f;  // what an infinite query distance becomes, m

struct AabbCollector final : btBroadphaseAabbCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// The colliders a collision object stands for: its own, or its body's compound children.
inline void Expand(const btCollisionObject* o, std::vector<ColliderRecord*>& out) {
  if (o->getUserIndex() == kObjectIsCollider) {
    out.push_back(static_cast<ColliderRecord*>(o->getUserPointer()));
  } else if (o->getUserIndex() == kObjectIsBody) {
    for (ColliderRecord* c : static_cast<BodyRecord*>(o->getUserPointer())->solids)
      if (c->childIndex >= 0) out.push_back(c);
  }
}

inline RaycastHit MakeHit(const ShapeRayHit& h, Collider* c) {
  RaycastHit hit;
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.triangleIndex = h.triangle;
  hit.SetCollider(c);
  return hit;
}

// Ray hits ranked by distance, ties by creation.
inline bool Nearer(const RaycastHit& a, const RaycastHit& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  return a.collider()->GetInstanceID() < b.collider()->GetInstanceID();
}

}  // namespace detail

using detail::AabbCollector;
using detail::BodyRecord;
using detail::ColliderRecord;
using detail::Expand;
using detail::Guarded;
using detail::JointRecord;
using detail::MakeHit;
using detail::Nearer;
using detail::SafeNormal;
using detail::ShapeKind;
using detail::TaggedRecord;
using detail::ToBt;
using detail::ToGlm;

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
    if (((static_cast<unsigned>(a.collider->excludeLayers()) >> (b.layer & 31)) & 1u) != 0 ||
        ((static_cast<unsigned>(b.collider->excludeLayers()) >> (a.layer & 31)) & 1u) != 0)
      return false;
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
  // A new record, or the collider's spare one taken up again (its shape kept).
  ColliderRecord* InsertCollider(Collider& c, std::unique_ptr<ColliderRecord> reused = nullptr);
  // Whether a collider's spare record still fits it: a plain shape, its geometry and scale unchanged.
  bool SpareFits(const Collider& c) const;
  // Takes a body's or collider's record out of the lists; it is kept as the component's spare when the
  // component may come back, else destroyed.
  void RetireCollider(Collider& c, ColliderRecord* r);
  void RetireBody(Rigidbody& rb, BodyRecord* b);
  // The colliders below a body that are in the scene, as GetComponentsInChildren finds them.
  void CollidersBelow(const GameObject& go, std::vector<Collider*>& out);
  std::vector<Collider*> scratchColliders;
  std::vector<Collider*> scratchOwnColliders;
  std::vector<std::pair<const ColliderRecord*, float>> scratchParts;  // the mass properties' solids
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
  // The last box tested against a mesh or terrain and the answer: a script's casts often
  // start several sweeps from one pose, and against a big mesh that test is the cost.
  struct LastConcaveOverlap {
    std::uint64_t targetBuild = 0;  // the target's shape build: never 0
    btTransform targetPose;
    btTransform pose;
    btVector3 halfExtents{0, 0, 0};
    btScalar margin = 0;
    bool overlap = false;
  };
  LastConcaveOverlap lastConcaveOverlap;
  // The box queries' shape, kept while the next query asks for the same half extents
  // (a car's look-ahead casts one size every step).
  std::optional<btBoxShape> queryBox;
  glm::vec3 queryBoxHalfExtents{-1.0f};
  int Sweep(const btConvexShape& shape, const btTransform& start, const glm::vec3& dir, float maxDistance,
            const QueryFilter& f, std::vector<RaycastHit>* all, RaycastHit* nearest);
  bool Overlaps(const btCollisionShape& shape, const btTransform& pose, const ColliderRecord& r);
  int Overlap(const btConvexShape& shape, const btTransform& pose, const QueryFilter& f,
              std::vector<Collider*>* out);
  // The suspension rays of one body's wheels (its own colliders and triggers ignored):
  // each as Raycast would answer it, with one broadphase query for them all.
  void GroundRays(const Rigidbody& body, std::span<detail::GroundRay> rays);
  bool MeshGroundRay(const ColliderRecord& r, const btTransform& w, const btTransform& inv,
                     detail::GroundRay& ray, float maxDistance, detail::ShapeRayHit& hit);
  // Builds a collider's shape, stamping the build so caches of the old one are dropped.
  void BuildShape(ColliderRecord& r) {
    detail::BuildShape(r);
    r.shapeBuild = ++shapeBuilds;
  }
  std::uint64_t shapeBuilds = 0;
};

}  // namespace tarn::engine
