// The wheels' suspension rays, one batch per body and step: one broadphase query for
// all of a body's rays, and for triangle meshes a cache per wheel of the triangles
// around its ray, so the mesh's tree is walked only when the ray leaves the box the
// cache holds. The answer is the one Raycast gives: the nearest hit, ties to the
// collider created first (and within a mesh to the lower triangle index).

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

namespace {

// Room around a cached box beyond where the ray is expected to go, m.
constexpr float kCacheMargin = 0.25f;
// A refill holding more triangles than this keeps only the ray's own box: on a mesh that
// fine, testing a wider box every step costs more than walking the tree.
constexpr std::size_t kMaxCachedTriangles = 64;
// Room made for a mesh's triangles when a wheel first meets it, so a drive over an even
// mesh grows none of it again.
constexpr std::size_t kReservedTriangles = 32;
// Meshes a wheel keeps triangles of at once (a wheel crossing from one road piece to
// the next uses two).
constexpr std::size_t kCacheEntries = 4;

struct Box {
  glm::vec3 lo{std::numeric_limits<float>::max()};
  glm::vec3 hi{std::numeric_limits<float>::lowest()};
  void Add(const glm::vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bool Contains(const Box& b) const {
    return b.lo.x >= lo.x && b.lo.y >= lo.y && b.lo.z >= lo.z && b.hi.x <= hi.x && b.hi.y <= hi.y &&
           b.hi.z <= hi.z;
  }
  bool Overlaps(const glm::vec3& l, const glm::vec3& h) const {
    return l.x <= hi.x && l.y <= hi.y && l.z <= hi.z && h.x >= lo.x && h.y >= lo.y && h.z >= lo.z;
  }
};

glm::dvec3 D(const glm::vec3& v) { return glm::dvec3(v); }

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct Collect final : btTriangleCallback {
  detail::GroundCacheEntry* out = nullptr;
  void processTriangle(btVector3* t, int, int index) override {
    const glm::vec3 a = ToGlm(t[0]), b = ToGlm(t[1]), d = ToGlm(t[2]);
    out->boxes.push_back({glm::min(a, glm::min(b, d)), glm::max(a, glm::max(b, d))});
    out->triangles.push_back({a, b, d, index});
  }
};

// The cache entry for this build of the mesh, taking over the one unused longest when
// the wheel already keeps as many meshes as it may.
detail::GroundCacheEntry& EntryFor(detail::GroundCache& cache, const ColliderRecord& r, std::uint64_t step) {
  detail::GroundCacheEntry* oldest = nullptr;
  for (detail::GroundCacheEntry& e : cache.entries) {
    if (e.serial == r.serial && e.shapeBuild == r.shapeBuild) {
      e.lastUse = step;
      return e;
    }
    if (oldest == nullptr || e.lastUse < oldest->lastUse) oldest = &e;
  }
  if (cache.entries.size() < kCacheEntries) {
    oldest = &cache.entries.emplace_back();
    oldest->boxes.reserve(kReservedTriangles);
    oldest->triangles.reserve(kReservedTriangles);
  }
  oldest->serial = r.serial;
  oldest->shapeBuild = r.shapeBuild;
  oldest->filled = false;
  oldest->boxes.clear();
  oldest->triangles.clear();
  oldest->lastUse = step;
  return *oldest;
}

}  // namespace

void detail::PrefetchGroundCache(const GroundCache& cache) {
  // Each wheel's cache is read once a step, long after the rest of the frame pushed it
  // out of the nearer caches: asking for it before the body's other work hides the wait.
  constexpr std::size_t kLine = 64;
  for (const GroundCacheEntry& e : cache.entries) {
    const char* boxes = reinterpret_cast<const char*>(e.boxes.data());
    for (std::size_t at = 0; at < e.boxes.size() * sizeof(CachedTriangleBox); at += kLine)
      __builtin_prefetch(boxes + at);
    const char* triangles = reinterpret_cast<const char*>(e.triangles.data());
    for (std::size_t at = 0; at < e.triangles.size() * sizeof(CachedTriangle); at += kLine)
      __builtin_prefetch(triangles + at);
  }
}

// The ray against a triangle mesh through the wheel's cache: Bullet's ray-triangle
// test (front faces only, edges a little inclusive) in double precision.
bool PhysicsWorld::Impl::MeshGroundRay(const ColliderRecord& r, const btTransform& w, const btTransform& inv,
                                       detail::GroundRay& ray, float maxDistance, detail::ShapeRayHit& hit) {
  const glm::vec3 from = ToGlm(inv * ToBt(ray.origin));
  const glm::vec3 dir = ToGlm(inv.getBasis() * ToBt(ray.direction));
  const glm::vec3 to = from + dir * ray.length;

  detail::GroundCacheEntry& entry = EntryFor(*ray.cache, r, owner.stepCount());
  Box segment;
  segment.Add(from);
  segment.Add(to);
  Box held{entry.lo, entry.hi};
  if (!entry.filled || !held.Contains(segment)) {
    // Where the ray is expected over the next steps, with room around it.
    Box want = segment;
    const glm::vec3 reach = ToGlm(inv.getBasis() * ToBt(ray.reach));
    want.Add(from + reach);
    want.Add(to + reach);
    want.lo -= glm::vec3(kCacheMargin);
    want.hi += glm::vec3(kCacheMargin);
    Collect collect;
    collect.out = &entry;
    entry.boxes.clear();
    entry.triangles.clear();
    const auto& mesh = static_cast<const btBvhTriangleMeshShape&>(*r.shape);
    mesh.processAllTriangles(&collect, ToBt(want.lo), ToBt(want.hi));
    if (entry.triangles.size() > kMaxCachedTriangles) {
      want = segment;
      entry.boxes.clear();
      entry.triangles.clear();
      mesh.processAllTriangles(&collect, ToBt(want.lo), ToBt(want.hi));
    }
    entry.lo = want.lo;
    entry.hi = want.hi;
    entry.filled = true;
  }

  // Only hits up to maxDistance count: the part of the segment they can lie on.
  Box reachable;
  reachable.Add(from);
  reachable.Add(from + dir * std::min(maxDistance, ray.length));
  const glm::dvec3 a = D(from), b = D(to);
  double bestT = std::numeric_limits<double>::infinity();
  int bestIndex = -1;
  glm::dvec3 bestNormal(0.0);
  for (std::size_t i = 0; i < entry.boxes.size(); ++i) {
    if (!reachable.Overlaps(entry.boxes[i].lo, entry.boxes[i].hi)) continue;
    const detail::CachedTriangle& t = entry.triangles[i];
    const glm::dvec3 v0 = D(t.a), v1 = D(t.b), v2 = D(t.c);
    const glm::dvec3 n = glm::cross(v1 - v0, v2 - v0);
    const double plane = glm::dot(v0, n);
    const double da = glm::dot(n, a) - plane;
    const double db = glm::dot(n, b) - plane;
    if (da * db >= 0.0 || da <= 0.0) continue;  // not crossed, or from behind
    const double fraction = da / (da - db);
    const double distance = fraction * static_cast<double>(ray.length);
    if (distance > static_cast<double>(maxDistance)) continue;
    if (distance > bestT || (distance == bestT && t.index > bestIndex)) continue;
    const glm::dvec3 p = a + (b - a) * fraction;
    const double tolerance = -1e-4 * glm::dot(n, n);
    const glm::dvec3 p0 = v0 - p, p1 = v1 - p, p2 = v2 - p;
    if (glm::dot(glm::cross(p0, p1), n) < tolerance || glm::dot(glm::cross(p1, p2), n) < tolerance ||
        glm::dot(glm::cross(p2, p0), n) < tolerance)
      continue;
    bestT = distance;
    bestIndex = t.index;
    bestNormal = n;
  }
  if (bestIndex < 0) return false;
  const btVector3 nw =
      w.getBasis() * btVector3(static_cast<btScalar>(bestNormal.x), static_cast<btScalar>(bestNormal.y),
                               static_cast<btScalar>(bestNormal.z));
  glm::dvec3 normal(nw.x(), nw.y(), nw.z());
  const double len = glm::length(normal);
  const glm::dvec3 d = D(ray.direction);
  normal = len > 0.0 ? normal / len : -d;
  if (glm::dot(normal, d) > 0.0) normal = -normal;
  hit.distance = static_cast<float>(bestT);
  hit.point = glm::vec3(D(ray.origin) + d * bestT);
  hit.normal = glm::vec3(normal);
  hit.triangle = bestIndex;
  return true;
}

void PhysicsWorld::Impl::GroundRays(const Rigidbody& body, std::span<detail::GroundRay> rays) {
  EnsureFresh();
  Box all;
  for (detail::GroundRay& ray : rays) {
    ray.found = false;
    // A ray that is no ray finds nothing (Raycast's rule), and none leaves the world.
    if (!Finite(ray.origin) || !Finite(ray.direction) || !(ray.length >= 0.0f)) {
      ray.length = -1.0f;
      continue;
    }
    ray.length = std::min(ray.length, detail::kMaxQueryDistance);
    all.Add(ray.origin);
    all.Add(ray.origin + ray.direction * ray.length);
  }
  if (all.lo.x > all.hi.x) return;
  std::vector<ColliderRecord*>& cands = scratchRecords;
  scratchObjects.clear();
  AabbCollector collector;
  collector.out = &scratchObjects;
  broadphase.aabbTest(ToBt(all.lo), ToBt(all.hi), collector);
  cands.clear();
  for (const btCollisionObject* o : scratchObjects) Expand(o, cands);

  // Candidate by candidate, every ray against it: a mesh's pose is found once for all of
  // them. Each ray keeps the nearest so far (what it tests later must be as near), so the
  // answer is the one a ray of its own gets, whatever the order.
  QueryFilter filter;
  filter.triggers = QueryTriggerInteraction::Ignore;
  filter.ignoreBody = &body;
  for (ColliderRecord* r : cands) {
    const bool mesh = r->kind == ShapeKind::TriangleMesh;
    btTransform w, inv;
    bool posed = false;
    for (detail::GroundRay& ray : rays) {
      if (!(ray.length >= 0.0f)) continue;
      filter.layerMask = ray.layerMask;
      if (!Passes(*r, filter, false)) continue;
      const float limit = ray.found ? ray.hit.distance : ray.length;
      detail::ShapeRayHit h;
      bool found;
      if (mesh && ray.cache != nullptr) {
        if (!posed) {
          w = detail::ShapeWorldTransform(*r);
          inv = w.inverse();
          posed = true;
        }
        found = MeshGroundRay(*r, w, inv, ray, limit, h);
      } else {
        found = detail::RayShape(*r, ray.origin, ray.direction, limit, h);
      }
      if (!found) continue;
      RaycastHit candidate = MakeHit(h, r->collider);
      if (!ray.found || Nearer(candidate, ray.hit)) {
        ray.hit = candidate;
        ray.found = true;
      }
    }
  }
}

}  // namespace tarn::engine
