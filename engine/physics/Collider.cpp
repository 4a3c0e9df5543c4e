/*
 * Builds Bullet shapes from collider components and answers ray, bounds and nearest-point queries
 * on them. BuildShape reads a component and its transform's scale into a ColliderRecord, and the
 * queries work from that record, not from the component. Setters store their value and report the
 * change; bounds, ClosestPoint and Raycast flush pending changes first if the record is marked
 * dirty. Boxes, spheres and capsules are computed analytically from the dimensions in the record,
 * while meshes and terrains go through Bullet. The terrain classes at the end sample height and
 * alpha maps without using Bullet at all.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace tarn::engine {

namespace detail {

namespace {

constexpr double kNoHit = std::numeric_limits<double>::infinity();

// Bullet indexes a matrix by row first and glm by column first, hence the swapped indices.
glm::dmat3 Basis(const btTransform& t) {
  const btMatrix3x3& b = t.getBasis();
  glm::dmat3 m;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c][r] = b[r][c];
  return m;
}
glm::dvec3 Origin(const btTransform& t) { return {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()}; }

// Slab test of a ray against a box centred at the origin. Returns the entry
// distance and the local normal there; a ray starting inside finds nothing.
bool RayBoxLocal(const glm::dvec3& o, const glm::dvec3& d, const glm::dvec3& half, double& t, glm::dvec3& n) {
  double tNear = -kNoHit;
  double tFar = kNoHit;
  int axis = -1;
  double sign = 0.0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces would divide by zero. It either lies between them, and
    // the axis sets no limit, or misses the box.
    if (d[i] == 0.0) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    double t1 = (-half[i] - o[i]) / d[i];
    double t2 = (half[i] - o[i]) / d[i];
    double s = -1.0;  // entering through the negative face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1.0;
    }
    // The latest entry over the three axes is where the ray enters the box, and its face gives the
    // normal. From (-3, 0, 0) along +x against a half size of 1, t1 is 2 and t2 is 4, so the hit
    // is at 2 with normal (-1, 0, 0).
    if (t1 > tNear) {
      tNear = t1;
      axis = i;
      sign = s;
    }
    tFar = std::min(tFar, t2);
    if (tNear > tFar) return false;
  }
  // A negative tFar means the box lies behind the ray; a negative tNear alone means the ray starts
  // inside.
  if (axis < 0 || tFar < 0.0 || tNear < 0.0) return false;
  t = tNear;
  n = glm::dvec3(0.0);
  n[axis] = sign;
  return true;
}

// Solves the quadratic with a leading coefficient of 1, so d must have unit length. From (0, 0,
// -5) along +z with radius 1, b is -5, c is 24 and the discriminant 1, which gives t = 4 and the
// normal (0, 0, -1).
bool RaySphereLocal(const glm::dvec3& o, const glm::dvec3& d, double r, double& t, glm::dvec3& n) {
  const double b = glm::dot(o, d);
  const double c = glm::dot(o, o) - r * r;
  if (c < 0.0) return false;  // starts inside
  const double disc = b * b - c;
  if (disc < 0.0) return false;
  t = -b - std::sqrt(disc);
  if (t < 0.0) return false;
  n = (o + d * t) / r;
  return true;
}

// A capsule along `axis` with its straight part from -h to +h.
bool RayCapsuleLocal(const glm::dvec3& o, const glm::dvec3& d, int axis, double h, double r, double& t,
                     glm::dvec3& n) {
  glm::dvec3 ax(0.0);
  ax[axis] = 1.0;
  const glm::dvec3 pa = -ax * h;
  // The nearest point of the inner segment decides whether the start is inside, which covers the
  // straight part and both caps in one test.
  const double along = std::clamp(glm::dot(o, ax), -h, h);
  if (glm::length(o - ax * along) < r) return false;  // starts inside
  double best = kNoHit;
  glm::dvec3 bestN(0.0);
  // The straight part: a cylinder about the axis, between the caps.
  const glm::dvec3 dp = d - ax * glm::dot(d, ax);
  const glm::dvec3 op = o - ax * glm::dot(o, ax);
  const double a = glm::dot(dp, dp);
  // A ray along the axis never crosses the side and can only hit a cap.
  if (a > 1e-300) {
    const double b = glm::dot(op, dp);
    const double c = glm::dot(op, op) - r * r;
    const double disc = b * b - a * c;
    if (disc >= 0.0) {
      const double tc = (-b - std::sqrt(disc)) / a;
      const double y = glm::dot(o + d * tc, ax);
      // The cylinder is endless in the equation; a crossing beyond the straight part is left to
      // the caps.
      if (tc >= 0.0 && y >= -h && y <= h) {
        best = tc;
        bestN = (op + dp * tc) / r;
      }
    }
  }
  // Whole spheres are tested, though half of each lies within the capsule. A ray from outside
  // reaches the capsule's surface before those inner halves, so the nearest hit is still the right
  // one.
  for (const glm::dvec3& cap : {pa, -pa}) {
    double tc;
    glm::dvec3 nc;
    if (RaySphereLocal(o - cap, d, r, tc, nc) && tc < best) {
      best = tc;
      bestN = nc;
    }
  }
  if (best == kNoHit) return false;
  t = best;
  n = bestN;
  return true;
}

// The part [t0, t1] of the ray inside an AABB.
bool ClipToAabb(const glm::dvec3& o, const glm::dvec3& d, const btVector3& mn, const btVector3& mx,
                double& t0, double& t1) {
  // Narrows the range the caller passes in, so t0 and t1 must hold the allowed part of the ray
  // beforehand. An axis that leaves the range empty ends the test.
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0.0) {
      if (o[i] < mn[i] || o[i] > mx[i]) return false;
      continue;
    }
    double a = (mn[i] - o[i]) / d[i];
    double b = (mx[i] - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  return true;
}

// Keeps the nearest hit. Returning its fraction shortens the ray for the rest of Bullet's test,
// and the triangle stays -1 for shapes that report no part.
struct NearestRay : btCollisionWorld::RayResultCallback {
  btVector3 normal{0, 0, 0};
  int triangle = -1;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    return r.m_hitFraction;
  }
};

void Tag(btCollisionShape& shape, ColliderRecord& r) {
  // The shape holds the record's plain address, so the record must stay in place for as long as
  // the shape is used.
  shape.setUserPointer(&r);
  shape.setUserIndex(kShapeTag);
}

}  // namespace

// Gives the gap between two convex shapes, negative by the penetration depth where they overlap.
// Without a result it returns BT_LARGE_FLOAT and leaves pointOnB untouched.
btScalar ConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb, btVector3* pointOnB) {
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&a, &b, &simplex, &epa);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = ta;
  input.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  if (!out.m_hasResult) return BT_LARGE_FLOAT;
  if (pointOnB != nullptr) *pointOnB = out.m_pointInWorld;
  return out.m_distance;
}

// Shapes that only touch, at a distance of exactly 0, do not count as overlapping.
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb) {
  // Without a penetration solver GJK stops where the cores overlap, which is all a
  // yes-or-no question needs: the depth (EPA) is the expensive part.
  btVoronoiSimplexSolver simplex;
  btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = ta;
  input.m_transformB = tb;
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  // No result: the cores overlap, where GJK would hand over to the depth solver.
  return !out.m_hasResult || out.m_distance < 0.0f;
}

void BuildShape(ColliderRecord& r) {
  Collider& c = *r.collider;
  // The shape goes first because mesh and terrain shapes point into the triangles and heights
  // released after it. Kind None and a null shape remain if a branch below returns early, so users
  // of the record must test for a shape.
  r.shape.reset();
  r.triangles.reset();
  r.heights.clear();
  r.offset.setIdentity();
  r.kind = ShapeKind::None;
  r.shapeDirty = false;
  const glm::vec3 scale = c.transform()->lossyScale();
  // Centres and vertices take the signed scale and sizes the absolute one. With a scale of -2 on
  // x, a centre at 1 moves to -2, while a box of size 1 gets a half extent of 1.
  const glm::vec3 s = glm::abs(scale);
  r.scale = scale;

  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    glm::vec3 half = glm::max(glm::abs(box->size() * s) * 0.5f, glm::vec3(1e-4f));
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // The margin rounds the corners; keep it small against thin boxes.
    shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    r.halfExtents = half;
    r.offset.setOrigin(ToBt(box->center() * scale));
    r.shape = std::move(shape);
    r.kind = ShapeKind::Box;
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    // A sphere cannot stretch, so the largest axis scale applies to all of it: radius 0.5 under a
    // scale of (1, 3, 2) becomes 1.5.
    r.radius = std::max(std::abs(sphere->radius()) * std::max({s.x, s.y, s.z}), 1e-4f);
    r.shape = std::make_unique<btSphereShape>(r.radius);
    r.offset.setOrigin(ToBt(sphere->center() * scale));
    r.kind = ShapeKind::Sphere;
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    const int axis = std::clamp(capsule->direction(), 0, 2);
    // The radius follows the larger scale of the two axes across the capsule, and the height
    // follows the scale along it.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    r.axis = axis;
    r.radius = std::max(std::abs(capsule->radius()) * across, 1e-4f);
    // The component's height includes both caps, whereas the record and Bullet measure the
    // straight part. Height 2 and radius 0.5 leave a half height of 0.5; a height below twice the
    // radius leaves 0, which is a sphere.
    r.halfHeight = std::max(0.0f, std::abs(capsule->height()) * s[axis] * 0.5f - r.radius);
    const btScalar straight = r.halfHeight * 2.0f;
    if (axis == 0) {
      r.shape = std::make_unique<btCapsuleShapeX>(r.radius, straight);
    } else if (axis == 2) {
      r.shape = std::make_unique<btCapsuleShapeZ>(r.radius, straight);
    } else {
      r.shape = std::make_unique<btCapsuleShape>(r.radius, straight);
    }
    r.offset.setOrigin(ToBt(capsule->center() * scale));
    r.kind = ShapeKind::Capsule;
  } else if (auto* meshCollider = dynamic_cast<MeshCollider*>(&c)) {
    const Mesh* mesh = meshCollider->sharedMesh().get();
    if (mesh == nullptr || mesh->vertices.empty()) return;
    if (meshCollider->convex()) {
      auto hull = std::make_unique<btConvexHullShape>();
      // Passing false puts off the bounding box update, which is then done once after the last
      // point instead of for every vertex.
      for (const glm::vec3& v : mesh->vertices) hull->addPoint(ToBt(v * scale), false);
      hull->recalcLocalAabb();
      hull->optimizeConvexHull();
      hull->setMargin(0.01f);
      r.shape = std::move(hull);
      r.kind = ShapeKind::ConvexMesh;
    } else {
      const auto& tri = mesh->triangles;
      const int n = static_cast<int>(mesh->vertices.size());
      auto triangles = std::make_unique<btTriangleMesh>(true, false);
      // One or two indices left over at the end are ignored, and a triangle that names a vertex
      // outside the mesh is skipped before it can be read.
      for (std::size_t i = 0; i + 2 < tri.size(); i += 3) {
        if (tri[i] < 0 || tri[i] >= n || tri[i + 1] < 0 || tri[i + 1] >= n || tri[i + 2] < 0 ||
            tri[i + 2] >= n)
          continue;
        triangles->addTriangle(ToBt(mesh->vertices[tri[i]] * scale), ToBt(mesh->vertices[tri[i + 1]] * scale),
                               ToBt(mesh->vertices[tri[i + 2]] * scale), false);
      }
      // Checked before the shape is made, so a mesh without a usable triangle leaves the collider
      // with no shape.
      if (triangles->getNumTriangles() == 0) return;
      r.shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
      // The shape keeps a bare pointer to the triangle data. Moving the unique_ptr does not move
      // that data, so the pointer stays valid while the record owns both.
      r.triangles = std::move(triangles);
      r.kind = ShapeKind::TriangleMesh;
    }
  } else if (auto* terrain = dynamic_cast<TerrainCollider*>(&c)) {
    const TerrainData* data = terrain->terrainData().get();
    if (data == nullptr || data->heightmapResolution < 2) return;
    const int res = data->heightmapResolution;
    // Bullet reads the height samples in place, so they live in the record and must not be resized
    // while the shape exists. Samples missing from the terrain data count as height 0.
    r.heights.assign(static_cast<std::size_t>(res) * res, 0.0f);
    float lo = std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::lowest();
    for (std::size_t i = 0; i < r.heights.size(); ++i) {
      const float h = i < data->heights.size() ? data->heights[i] * data->size.y : 0.0f;
      r.heights[i] = h;
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    // A flat terrain gets a range of a millimetre, so that its bounding box has some thickness.
    if (hi - lo < 1e-3f) hi = lo + 1e-3f;
    auto shape = std::make_unique<btHeightfieldTerrainShape>(res, res, r.heights.data(), lo, hi, 1, false);
    // The samples span one cell fewer than their number: 1000 m with 513 samples makes cells of
    // 1000 / 512 = 1.953125 m. The transform's scale plays no part for a terrain.
    shape->setLocalScaling(btVector3(data->size.x / static_cast<float>(res - 1), 1.0f,
                                     data->size.z / static_cast<float>(res - 1)));
    // Bullet centres the field on its bounding box; the terrain's origin is its corner.
    r.offset.setOrigin(btVector3(data->size.x * 0.5f, (lo + hi) * 0.5f, data->size.z * 0.5f));
    r.shape = std::move(shape);
    r.kind = ShapeKind::Terrain;
  }
  if (r.shape) Tag(*r.shape, r);
}

// Takes the pose from where the shape lives: as a child of its body's compound, else in its own
// collision object, else worked out from the transform and the shape's offset. In the last case a
// terrain ignores the transform's rotation and stays aligned with the world axes.
btTransform ShapeWorldTransform(const ColliderRecord& r) {
  if (r.solidInBody() && r.childIndex >= 0 && r.body->compound)
    return r.body->body->getWorldTransform() * r.body->compound->getChildTransform(r.childIndex);
  if (r.object) return r.object->getWorldTransform();
  const Transform* t = r.collider->transform();
  const glm::quat q = r.kind == ShapeKind::Terrain ? glm::quat(1, 0, 0, 0) : t->rotation();
  return ToBt(t->position(), q) * r.offset;
}

// May return null when the collider is not a solid part of a body and has no object of its own.
const btCollisionObject* QueryObject(const ColliderRecord& r) {
  if (r.solidInBody()) return r.body->body.get();
  return r.object.get();
}

float ShapeVolume(const ColliderRecord& r) {
  constexpr float kPi = PI;
  switch (r.kind) {
    case ShapeKind::Box:
      return 8.0f * r.halfExtents.x * r.halfExtents.y * r.halfExtents.z;
    case ShapeKind::Sphere:
      return 4.0f / 3.0f * kPi * r.radius * r.radius * r.radius;
    case ShapeKind::Capsule:
      // The straight cylinder plus one sphere for the two caps, with the common factor taken out.
      // Radius 0.5 and half height 0.5 give about 1.309.
      return kPi * r.radius * r.radius * (2.0f * r.halfHeight + 4.0f / 3.0f * r.radius);
    case ShapeKind::ConvexMesh:
    // A mesh counts with the volume of its bounding box, which is at least that of the shape
    // inside. Terrains and colliders without a shape count as 0.
    case ShapeKind::TriangleMesh: {
      btVector3 mn, mx;
      r.shape->getAabb(btTransform::getIdentity(), mn, mx);
      const btVector3 e = mx - mn;
      return std::max(0.0f, e.x() * e.y() * e.z());
    }
    default:
      return 0.0f;
  }
}

// The direction must have unit length, because the ray parameter is used as the distance. A start
// inside a box, sphere, capsule or convex mesh finds nothing, and hit is left without a distance
// or point unless the result is true.
bool RayShape(const ColliderRecord& r, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
              ShapeRayHit& hit) {
  // Written as a negated comparison so that a NaN distance is refused along with a negative one.
  if (!r.shape || !(maxDistance >= 0.0f)) return false;
  const btTransform w = ShapeWorldTransform(r);
  const glm::dvec3 o(origin);
  const glm::dvec3 d(direction);
  double t = 0.0;
  glm::dvec3 n(0.0);

  if (r.kind == ShapeKind::Box || r.kind == ShapeKind::Sphere || r.kind == ShapeKind::Capsule) {
    // Exact in double precision: Bullet's convex ray test is iterative and drifts
    // on large shapes.
    const glm::dmat3 basis = Basis(w);
    // The basis is a pure rotation, since scale is already built into the shape, so its transpose
    // is its inverse.
    const glm::dmat3 inv = glm::transpose(basis);
    const glm::dvec3 lo = inv * (o - Origin(w));
    const glm::dvec3 ld = inv * d;
    glm::dvec3 ln;
    bool found = false;
    if (r.kind == ShapeKind::Box) {
      found = RayBoxLocal(lo, ld, glm::dvec3(r.halfExtents), t, ln);
    } else if (r.kind == ShapeKind::Sphere) {
      found = RaySphereLocal(lo, ld, r.radius, t, ln);
    } else {
      found = RayCapsuleLocal(lo, ld, r.axis, r.halfHeight, r.radius, t, ln);
    }
    if (!found || t > static_cast<double>(maxDistance)) return false;
    n = basis * ln;
  } else {
    btVector3 mn, mx;
    r.shape->getAabb(w, mn, mx);
    double t0 = 0.0;
    double t1 = static_cast<double>(maxDistance);
    if (!ClipToAabb(o, d, mn, mx, t0, t1)) return false;
    if (r.kind == ShapeKind::ConvexMesh) {
      // A sphere of radius 0 stands for the ray's origin. A negative distance puts it inside the
      // hull, which is refused here as the analytic shapes refuse it.
      const btSphereShape point(0.0f);
      if (ConvexDistance(point, btTransform(btQuaternion::getIdentity(), ToBt(origin)),
                         *static_cast<const btConvexShape*>(r.shape.get()), w) < 0.0f)
        return false;
    }
    // Bullet works on the part of the ray near the shape, so long rays keep their precision.
    const double a = std::max(0.0, t0 - 0.05);
    const double b = std::min(static_cast<double>(maxDistance), t1 + 0.05);
    const glm::vec3 from = glm::vec3(o + d * a);
    const glm::vec3 to = glm::vec3(o + d * b);
    NearestRay cb;
    // Triangles facing away from the ray are passed through, so a mesh can be hit only from its
    // front side.
    if (r.kind == ShapeKind::TriangleMesh) cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    const btCollisionObjectWrapper wrap(nullptr, r.shape.get(), QueryObject(r), w, -1, r.childIndex);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), ToBt(from)),
                                            btTransform(btQuaternion::getIdentity(), ToBt(to)), &wrap, cb);
    if (!cb.hasHit()) return false;
    // Bullet's fraction refers to the shortened ray. If the box is crossed from 400 to 402, the
    // ray runs from 399.95 to 402.05, and a fraction of 0.5 means a distance of 401.
    t = a + static_cast<double>(cb.m_closestHitFraction) * (b - a);
    if (t > static_cast<double>(maxDistance)) return false;
    n = glm::dvec3(cb.normal.x(), cb.normal.y(), cb.normal.z());
    hit.triangle = cb.triangle;
  }
  const double len = glm::length(n);
  // A hit without a usable normal gets one pointing back along the ray; the next line turns any
  // other so that it faces the ray's origin.
  n = len > 0.0 ? n / len : -d;
  if (glm::dot(n, d) > 0.0) n = -n;
  hit.distance = static_cast<float>(t);
  hit.point = glm::vec3(o + d * t);
  hit.normal = glm::vec3(n);
  return true;
}

}  // namespace detail

using detail::ColliderRecord;
using detail::ShapeKind;

// ---- Collider ----

// Out of line: the spare record's type is complete only here.
Collider::Collider() = default;

// The world is told while the collider still exists, as its record refers back to this object.
Collider::~Collider() {
  if (record_ != nullptr && world_ != nullptr) world_->Forget(*this);
}

void Collider::OnEnable() {
  if (Application* app = application()) PhysicsWorld::Of(*app).Add(*this);
}

void Collider::OnDisable() {
  // Does nothing for a collider that was never added to a world.
  if (world_ != nullptr && record_ != nullptr) world_->Remove(*this);
}

void Collider::OnDestroy() { OnDisable(); }

void Collider::SetIsTrigger(bool trigger) {
  // Setting the same value again must not cost a rebuild.
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  if (record_ != nullptr) world_->ColliderChanged(*this);
}

void Collider::SetExcludeLayers(int mask) {
  if (excludeLayers_ == mask) return;
  excludeLayers_ = mask;
  // Rebuilt like a new shape, so pairs the old mask kept out are found while they overlap.
  if (record_ != nullptr) world_->ColliderChanged(*this);
}

void Collider::SetSharedMaterial(PhysicMaterialPtr material) {
  // The material is read whenever a contact point is made; nothing to rebuild.
  material_ = std::move(material);
}

// The geometry setters end here after storing their value. A collider in a world reports to it;
// one without a record only marks its spare as stale.
void Collider::GeometryChanged() {
  if (record_ != nullptr) {
    world_->ColliderChanged(*this);
  } else {
    spareStale_ = true;
  }
}

Rigidbody* Collider::attachedRigidbody() const {
  if (record_ == nullptr || record_->body == nullptr) return nullptr;
  return record_->body->rb;
}

Bounds Collider::bounds() const {
  // A setter may have run since the last build, so the shape is brought up to date before it is
  // read.
  if (record_ != nullptr && record_->shapeDirty) world_->FlushChanges();
  Bounds out;
  if (record_ == nullptr || !record_->shape) {
    out.center = transform()->position();
    return out;
  }
  const ColliderRecord& r = *record_;
  const btTransform w = detail::ShapeWorldTransform(r);
  const glm::vec3 c = detail::ToGlm(w.getOrigin());
  const btMatrix3x3& b = w.getBasis();
  // The absolute rotation gives the world box around a turned one: half extents (2, 1, 1) turned
  // by 90 degrees about y become (1, 1, 2).
  glm::mat3 absBasis;
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) absBasis[col][row] = std::abs(b[row][col]);
  switch (r.kind) {
    case ShapeKind::Box:
      out.center = c;
      out.extents = absBasis * r.halfExtents;
      return out;
    case ShapeKind::Sphere:
      out.center = c;
      out.extents = glm::vec3(r.radius);
      return out;
    case ShapeKind::Capsule:
      out.center = c;
      // Only the inner segment turns; the radius reaches equally far in all directions. Upright,
      // with half height 0.5 and radius 0.5, the extents are (0.5, 1, 0.5).
      out.extents = absBasis[r.axis] * r.halfHeight + glm::vec3(r.radius);
      return out;
    default: {
      btVector3 mn, mx;
      r.shape->getAabb(w, mn, mx);
      out.SetMinMax(detail::ToGlm(mn), detail::ToGlm(mx));
      return out;
    }
  }
}

// Returns the position itself when the collider has no shape or the position is inside a convex
// one. The analytic cases work in the shape's own space, where distances equal world distances
// because the transform carries no scale.
glm::vec3 Collider::ClosestPoint(const glm::vec3& position) const {
  if (record_ != nullptr && record_->shapeDirty) world_->FlushChanges();
  if (record_ == nullptr || !record_->shape) return position;
  const ColliderRecord& r = *record_;
  const btTransform w = detail::ShapeWorldTransform(r);
  const btTransform inv = w.inverse();
  const glm::vec3 local = detail::ToGlm(inv * detail::ToBt(position));
  glm::vec3 nearest = local;
  switch (r.kind) {
    case ShapeKind::Box:
      nearest = glm::clamp(local, -r.halfExtents, r.halfExtents);
      break;
    case ShapeKind::Sphere:
    case ShapeKind::Capsule: {
      glm::vec3 axisPoint(0.0f);
      if (r.kind == ShapeKind::Capsule)
        axisPoint[r.axis] = std::clamp(local[r.axis], -r.halfHeight, r.halfHeight);
      const glm::vec3 d = local - axisPoint;
      const float len = glm::length(d);
      // Only a position outside is pulled to the surface, along the line from the nearest point of
      // the inner segment, or from the centre for a sphere.
      if (len > r.radius) nearest = axisPoint + d * (r.radius / len);
      break;
    }
    case ShapeKind::ConvexMesh: {
      const btSphereShape point(0.0f);
      btVector3 onHull;
      const btScalar dist =
          detail::ConvexDistance(point, btTransform(btQuaternion::getIdentity(), detail::ToBt(position)),
                                 *static_cast<const btConvexShape*>(r.shape.get()), w, &onHull);
      return dist <= 0.0f ? position : detail::ToGlm(onHull);
    }
    default:
      // For triangle meshes and terrains the answer is the nearest point of the bounding box, not
      // of the surface.
      return bounds().ClosestPoint(position);
  }
  return detail::ToGlm(w * detail::ToBt(nearest));
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (record_ != nullptr && record_->shapeDirty) world_->FlushChanges();
  if (record_ == nullptr) return false;
  // Normalising here lets callers pass a direction of any length and still get the distance in
  // world units. The test below refuses a zero or NaN length.
  const float len = glm::length(ray.direction);
  if (!(len > 0.0f)) return false;
  detail::ShapeRayHit h;
  if (!detail::RayShape(*record_, ray.origin, ray.direction / len, maxDistance, h)) return false;
  // Reached only on a hit, so a miss leaves the caller's RaycastHit as it was.
  hit = RaycastHit{};
  hit.point = h.point;
  hit.normal = h.normal;
  hit.distance = h.distance;
  hit.triangleIndex = h.triangle;
  hit.SetCollider(const_cast<Collider*>(this));
  return true;
}

// ---- the shapes ----

void BoxCollider::SetCenter(const glm::vec3& c) {
  center_ = c;
  GeometryChanged();
}
void BoxCollider::SetSize(const glm::vec3& s) {
  size_ = s;
  GeometryChanged();
}
void SphereCollider::SetCenter(const glm::vec3& c) {
  center_ = c;
  GeometryChanged();
}
void SphereCollider::SetRadius(float r) {
  radius_ = r;
  GeometryChanged();
}
void CapsuleCollider::SetCenter(const glm::vec3& c) {
  center_ = c;
  GeometryChanged();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = r;
  GeometryChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = h;
  GeometryChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  // Stored as given; BuildShape holds it within 0 to 2.
  direction_ = axis;
  GeometryChanged();
}
void MeshCollider::SetSharedMesh(MeshPtr mesh) {
  // The shape is built from copies of the vertices, so there is no early return for an unchanged
  // pointer: setting the same mesh again also reports a change.
  mesh_ = std::move(mesh);
  GeometryChanged();
}
void MeshCollider::SetConvex(bool convex) {
  convex_ = convex;
  GeometryChanged();
}
void TerrainCollider::SetTerrainData(TerrainDataPtr data) {
  data_ = std::move(data);
  GeometryChanged();
}

// ---- terrains ----

float TerrainData::GetAlphamap(int column, int row, int layer) const {
  if (column < 0 || row < 0 || layer < 0 || column >= alphamapWidth || row >= alphamapHeight ||
      layer >= alphamapLayers)
    return 0.0f;
  // Layers of one cell lie side by side, cells run along the row, and rows follow each other. With
  // width 4 and 3 layers, column 2, row 1, layer 1 is entry (4 + 2) * 3 + 1 = 19.
  const std::size_t i = (static_cast<std::size_t>(row) * static_cast<std::size_t>(alphamapWidth) +
                         static_cast<std::size_t>(column)) *
                            static_cast<std::size_t>(alphamapLayers) +
                        static_cast<std::size_t>(layer);
  return i < alphamaps.size() ? alphamaps[i] : 0.0f;
}

std::vector<float> TerrainData::GetAlphamaps(int x, int y, int width, int height) const {
  std::vector<float> out;
  if (width <= 0 || height <= 0 || alphamapLayers <= 0) return out;
  out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
              static_cast<std::size_t>(alphamapLayers));
  // Cells outside the map are filled with 0 instead of being left out, so the result has width *
  // height * layers entries in the same order as the map.
  for (int row = y; row < y + height; ++row)
    for (int col = x; col < x + width; ++col)
      for (int layer = 0; layer < alphamapLayers; ++layer) out.push_back(GetAlphamap(col, row, layer));
  return out;
}

// Blends the four samples around the point, first along x and then along z. Samples are fractions
// of size.y, and positions off the terrain take the height at its nearest edge.
float TerrainData::GetInterpolatedHeightAt(float localX, float localZ) const {
  const int res = heightmapResolution;
  if (res < 2 || heights.empty() || size.x <= 0.0f || size.z <= 0.0f) return 0.0f;
  const float fx = std::clamp(localX / size.x, 0.0f, 1.0f) * static_cast<float>(res - 1);
  const float fz = std::clamp(localZ / size.z, 0.0f, 1.0f) * static_cast<float>(res - 1);
  // Stopping at res - 2 keeps the neighbour x0 + 1 in range. With 5 samples over 100 m, x = 30
  // gives fx = 1.2, hence cell 1 and tx = 0.2; x = 100 gives cell 3 and tx = 1.
  const int x0 = std::min(static_cast<int>(fx), res - 2);
  const int z0 = std::min(static_cast<int>(fz), res - 2);
  const float tx = fx - static_cast<float>(x0);
  const float tz = fz - static_cast<float>(z0);
  auto h = [&](int x, int z) {
    const std::size_t i =
        static_cast<std::size_t>(z) * static_cast<std::size_t>(res) + static_cast<std::size_t>(x);
    return i < heights.size() ? heights[i] : 0.0f;
  };
  const float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
  const float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
  return (a + (b - a) * tz) * size.y;
}

glm::vec3 Terrain::GetPosition() const { return transform()->position(); }

// The result is measured from the terrain's origin; a world height needs GetPosition().y added.
// Rotation and scale of the transform are not considered.
float Terrain::SampleHeight(const glm::vec3& worldPosition) const {
  if (!data_) return 0.0f;
  const glm::vec3 local = worldPosition - GetPosition();
  return data_->GetInterpolatedHeightAt(local.x, local.z);
}

// Searches anew on each call and leaves out disabled terrains. The pointers do not own the
// terrains.
std::vector<Terrain*> Terrain::activeTerrains() {
  std::vector<Terrain*> out;
  for (Terrain* t : FindObjectsOfType<Terrain>(false))
    if (t->enabled()) out.push_back(t);
  return out;
}

}  // namespace tarn::engine
