// The physics world's queries: ray casts, shape sweeps and overlaps against the
// colliders the broadphase offers, filtered by layer mask, trigger rule and an
// ignored body.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

using detail::kMaxQueryDistance;

namespace {
// Only gathers: each proxy the broadphase offers goes into out, and the exact ray test against the
// shape is left to the caller. out has no default, so it must be set before the ray test runs.
struct RayCollector final : btBroadphaseRayCallback {
  std::vector<const btCollisionObject*>* out;
  bool process(const btBroadphaseProxy* proxy) override {
    out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
};

// Sorting puts repeats of one record side by side, which std::unique needs in order to drop them:
// serials 7, 3, 7 become 3, 7.
void SortBySerial(std::vector<ColliderRecord*>& v) {
  std::sort(v.begin(), v.end(),
            [](const ColliderRecord* a, const ColliderRecord* b) { return a->serial < b->serial; });
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Keeps the nearest hit of one sweep against one collider. Bullet starts m_closestHitFraction at
// 1, the full length of the sweep, and it shrinks with each accepted hit.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  int triangle = -1;
  bool hit = false;
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    // Only a farther hit is refused. An equal fraction replaces the stored hit, so a touch at the
    // very end of the sweep (fraction 1) still counts.
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    // A normal reported in the object's own space is turned by the basis alone, since a direction
    // must not pick up the object's position.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    hit = true;
    return r.m_hitFraction;
  }
};

// Whether two boxes lie apart by more than any distance the convex tests round to a
// touch (their contact tolerance is a millimetre; this is a centimetre).
bool Apart(const btVector3& aMin, const btVector3& aMax, const btVector3& bMin, const btVector3& bMax) {
  // With one box ending at x = 1.00, another starting at 1.005 is not apart, while one starting at
  // 1.02 is. A gap on a single axis is enough.
  constexpr btScalar kClear = 0.01f;  // m
  for (int i = 0; i < 3; ++i)
    if (aMin[i] > bMax[i] + kClear || bMin[i] > aMax[i] + kClear) return true;
  return false;
}

// The contact test can also report points that are near but not penetrating. Only a negative
// distance counts, so shapes that just touch at 0 do not overlap.
struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  bool overlap = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < 0.0f) overlap = true;
    return 0;
  }
};
}  // namespace

// Replaces out with the colliders whose objects' boxes meet the given box, in order of serial and
// without repeats, so results do not depend on the broadphase's own order.
void PhysicsWorld::Impl::Candidates(const btVector3& mn, const btVector3& mx,
                                    std::vector<ColliderRecord*>& out) {
  // This member list is shared with RayCandidates, so its content lasts only until the next query
  // gathers candidates.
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
  // A ray of zero length keeps a zero direction instead of dividing by zero; each inverse below
  // then becomes BT_LARGE_FLOAT.
  if (len > 0) dir /= len;
  for (int i = 0; i < 3; ++i) {
    // The broadphase's box test multiplies by these inverses, and the signs pick the face the ray
    // enters by. Direction (0, -1, 0) gives inverses (large, -1, large) and signs (0, 1, 0).
    cb.m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
    cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0 ? 1u : 0u;
  }
  // The direction is of unit length, so the bound along it is the ray's length in world units.
  cb.m_lambda_max = len;
  broadphase.rayTest(a, b, cb);
  out.clear();
  for (const btCollisionObject* o : scratchObjects) Expand(o, out);
}

// Two convex shapes are tested directly. Any other pair goes through Bullet's contact test, with
// the last answer for a box probe kept in lastConcaveOverlap.
bool PhysicsWorld::Impl::Overlaps(const btCollisionShape& shape, const btTransform& pose,
                                  const ColliderRecord& r) {
  const btTransform w = detail::ShapeWorldTransform(r);
  if (shape.isConvex() && r.shape->isConvex()) {
    return detail::ConvexOverlap(static_cast<const btConvexShape&>(shape), pose,
                                 static_cast<const btConvexShape&>(*r.shape), w);
  }
  // The answer depends on the two shapes and their poses alone, so a repeat is read back.
  LastConcaveOverlap& last = lastConcaveOverlap;
  const bool box = shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
  btVector3 halfExtents(0, 0, 0);
  if (box) {
    halfExtents = static_cast<const btBoxShape&>(shape).getHalfExtentsWithoutMargin();
    // The comparison is exact, so the slightest change of pose or size runs the full test. The
    // target's shape is known by shapeBuild alone, which therefore has to differ after every
    // rebuild of a shape.
    if (last.targetBuild == r.shapeBuild && last.halfExtents == halfExtents &&
        last.margin == shape.getMargin() && last.pose == pose && last.targetPose == w)
      return last.overlap;
  }
  // Two temporary objects, never added to the world, carry the shapes. The target holds just this
  // collider's shape at its own world pose, so other colliders of the same body cannot affect the
  // answer.
  btCollisionObject probe;
  probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
  probe.setWorldTransform(pose);
  btCollisionObject target;
  target.setCollisionShape(r.shape.get());
  target.setWorldTransform(w);
  PenetrationCallback cb;
  world.contactPairTest(&probe, &target, cb);
  // A probe that is not a box leaves the stored entry as it was.
  if (box) last = {r.shapeBuild, w, pose, halfExtents, shape.getMargin(), cb.overlap};
  return cb.overlap;
}

// Returns how many colliders were hit, each counted once with its nearest hit. Either output may
// be null. Hits are appended to all, so callers empty it first, and nearest is written only when
// something was hit.
int PhysicsWorld::Impl::Sweep(const btConvexShape& shape, const btTransform& start,
                              const glm::vec3& direction, float maxDistance, const QueryFilter& f,
                              std::vector<RaycastHit>* all, RaycastHit* nearest) {
  EnsureFresh();
  const float len = glm::length(direction);
  // Written as negations so that NaN is refused too. A maxDistance of 0 is accepted and tests the
  // shape without moving it.
  if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return 0;
  const glm::vec3 dir = direction / len;
  // Brings an infinite maxDistance down to a finite end pose.
  const float dist = std::min(maxDistance, kMaxQueryDistance);
  btTransform end = start;
  end.setOrigin(start.getOrigin() + ToBt(dir * dist));
  btVector3 startMin, startMax, mn0, mx0, mn1, mx1;
  shape.getAabb(start, startMin, startMax);
  shape.getAabb(end, mn1, mx1);
  mn0 = startMin;
  mx0 = startMax;
  // The shape moves straight without turning, so the union of its start and end boxes holds the
  // whole path. A sphere of radius 0.5 going from x = 0 to 10 gives -0.5 to 10.5.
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
    // The broadphase's boxes are loose: a convex shape whose own box lies clear of the
    // swept one cannot be hit, nor overlapped at the start where it lies clear of the
    // start's box, and neither test is run.
    const bool convex = r->shape->isConvex();
    // Filled for convex shapes only. The start test below checks convex first, so these are never
    // read unset.
    btVector3 shapeMin, shapeMax;
    if (convex) {
      const btTransform w = detail::ShapeWorldTransform(*r);
      r->shape->getAabb(w, shapeMin, shapeMax);
      if (Apart(shapeMin, shapeMax, mn0, mx0)) continue;
    }
    // Overlapping at the start: not reported.
    if ((!convex || !Apart(shapeMin, shapeMax, startMin, startMax)) && Overlaps(shape, start, *r)) continue;
    const btTransform w = detail::ShapeWorldTransform(*r);
    // Presents this one collider's shape at its own world pose, also when it is a child of a
    // body's compound, so a hit belongs to r alone.
    const btCollisionObjectWrapper wrap(nullptr, r->shape.get(), detail::QueryObject(*r), w, -1,
                                        r->childIndex);
    SweepCallback cb;
    btCollisionWorld::objectQuerySingleInternal(&shape, start, end, &wrap, cb, 0.0f);
    if (!cb.hit) continue;
    RaycastHit hit;
    // The fraction is of the clamped distance, not of maxDistance: 0.25 of a sweep of 8 is a
    // distance of 2.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = ToGlm(cb.point);
    glm::vec3 n = SafeNormal(ToGlm(cb.normal));
    // Makes the normal face against the motion: sweeping along (1, 0, 0), a normal of (1, 0, 0) is
    // reported as (-1, 0, 0).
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
  // The same ordering picked best above, so the first entry here and nearest follow one rule.
  if (all != nullptr) std::sort(all->begin(), all->end(), Nearer);
  if (nearest != nullptr && haveNearest) *nearest = best;
  return found;
}

// With a null out this is a yes or no query that returns 1 at the first overlap. With a list, all
// overlapping colliders are appended in order of serial.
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

// ---- the public queries ----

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
  // Shrinks to the best hit so far, so later shapes are tested over a shorter ray: after a hit at
  // 12 on a ray of 100, the rest are tested only up to 12.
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
  // The caller's hit is left untouched on a miss.
  if (found && hit != nullptr) *hit = best;
  return found;
}

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  Impl& m = *impl_;
  m.EnsureFresh();
  // Emptied before the arguments are checked, so a refused direction or distance also leaves an
  // empty list.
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
    // Each shape is tested over the full distance, unlike in Raycast, and gives at most one hit.
    if (detail::RayShape(*r, origin, dir, dist, h)) hits.push_back(MakeHit(h, r->collider));
  }
  std::sort(hits.begin(), hits.end(), Nearer);
  return static_cast<int>(hits.size());
}

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                              float maxDistance, RaycastHit* hit, const QueryFilter& filter) {
  // A zero, negative or tiny radius is raised to the contact offset, so the sweep always has a
  // sphere with some size.
  const btSphereShape shape(std::max(radius, kDefaultContactOffset));
  RaycastHit best;
  const int n = impl_->Sweep(shape, btTransform(btQuaternion::getIdentity(), ToBt(origin)), direction,
                             maxDistance, filter, nullptr, &best);
  if (n > 0 && hit != nullptr) *hit = best;
  return n > 0;
}

int PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                float maxDistance, std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  // Sweep only appends and may return before touching the list, so old hits have to go here.
  hits.clear();
  const btSphereShape shape(std::max(radius, kDefaultContactOffset));
  return impl_->Sweep(shape, btTransform(btQuaternion::getIdentity(), ToBt(origin)), direction, maxDistance,
                      filter, &hits, nullptr);
}

namespace {
glm::vec3 QueryHalfExtents(const glm::vec3& halfExtents) {
  // Negative extents are mirrored and flat ones get a minimal thickness: (-0.5, 0, 2) becomes
  // (0.5, 0.0001, 2).
  return glm::max(glm::abs(halfExtents), glm::vec3(1e-4f));
}

// A query's box is kept by the world and remade only for other half extents: a sweep
// made every step allocates nothing and builds no shape.
const btBoxShape& QueryBox(PhysicsWorld::Impl& m, const glm::vec3& halfExtents) {
  const glm::vec3 h = QueryHalfExtents(halfExtents);
  // The cleaned extents are compared, so 0.5 and -0.5 share one box.
  if (!m.queryBox.has_value() || m.queryBoxHalfExtents != h) {
    m.queryBox.emplace(ToBt(h));
    // The margin stays at or below a fifth of the thinnest half extent: for (0.5, 0.02, 0.5) it is
    // 0.004 instead of 0.01.
    m.queryBox->setMargin(std::min(0.01f, 0.2f * std::min({h.x, h.y, h.z})));
    m.queryBoxHalfExtents = h;
  }
  // Refers to the world's one shared box, which the next call with other extents remakes, so it
  // should not be held beyond the query.
  return *m.queryBox;
}
}  // namespace

bool PhysicsWorld::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents,
                           const glm::quat& orientation, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit, const QueryFilter& filter) {
  const btBoxShape& box = QueryBox(*impl_, halfExtents);
  RaycastHit best;
  // The orientation is normalised because the sweep needs a pure rotation; other lengths would
  // distort the pose.
  const int n = impl_->Sweep(box, ToBt(center, glm::normalize(orientation)), direction, maxDistance, filter,
                             nullptr, &best);
  if (n > 0 && hit != nullptr) *hit = best;
  return n > 0;
}

int PhysicsWorld::BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::quat& orientation, const glm::vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, const QueryFilter& filter) {
  hits.clear();
  const btBoxShape& box = QueryBox(*impl_, halfExtents);
  return impl_->Sweep(box, ToBt(center, glm::normalize(orientation)), direction, maxDistance, filter, &hits,
                      nullptr);
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                const QueryFilter& filter) {
  out.clear();
  // The floor here is 1e-4, not the contact offset the sphere casts use.
  const btSphereShape shape(std::max(radius, 1e-4f));
  return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, &out);
}

int PhysicsWorld::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::quat& orientation, std::vector<Collider*>& out,
                             const QueryFilter& filter) {
  out.clear();
  const btBoxShape& box = QueryBox(*impl_, halfExtents);
  return impl_->Overlap(box, ToBt(center, glm::normalize(orientation)), filter, &out);
}

bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter) {
  const btSphereShape shape(std::max(radius, 1e-4f));
  // Without a list, Overlap stops at the first collider that passes the filter and overlaps.
  return impl_->Overlap(shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, nullptr) > 0;
}

bool PhysicsWorld::CheckBox(const glm::vec3& center, const glm::vec3& halfExtents,
                            const glm::quat& orientation, const QueryFilter& filter) {
  const btBoxShape& box = QueryBox(*impl_, halfExtents);
  return impl_->Overlap(box, ToBt(center, glm::normalize(orientation)), filter, nullptr) > 0;
}

}  // namespace tarn::engine
