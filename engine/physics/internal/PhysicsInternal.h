#pragma once

// Private to the .cpp files of engine/physics: the world's records of colliders,
// bodies and joints, with the Bullet objects they own. No public header includes
// this file, so the rest of the engine and the game never see a Bullet type.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace tarn::engine {
class Collider;
class Rigidbody;
class ConfigurableJoint;
class PhysicsWorld;
}  // namespace tarn::engine

namespace tarn::engine::detail {

// Marks shapes and objects made by this layer, so the process-wide Bullet hooks
// leave anybody else's Bullet objects alone.
inline constexpr int kShapeTag = 0x7a524e;
inline constexpr int kObjectIsCollider = 0x7a5201;
inline constexpr int kObjectIsBody = 0x7a5202;

inline btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// One transform of a chain and the local values it had when last seen: comparing
// them is how code's writes to a transform are noticed without hooks in Transform.
struct ChainLink {
  const Transform* transform = nullptr;
  const Transform* parent = nullptr;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};
using Chain = std::vector<ChainLink>;
// The links from `from` up to (not including) `stop`; a null stop goes to the root.
void CaptureChain(const Transform* from, const Transform* stop, Chain& out);
bool ChainChanged(const Chain& chain);

enum class ShapeKind { Box, Sphere, Capsule, ConvexMesh, TriangleMesh, Terrain, None };

struct BodyRecord;

struct ColliderRecord {
  Collider* collider = nullptr;
  PhysicsWorld* world = nullptr;
  std::uint64_t serial = 0;
  ShapeKind kind = ShapeKind::None;
  bool trigger = false;
  bool shapeDirty = false;

  // Geometry in the collider transform's frame, scale applied.
  glm::vec3 halfExtents{0.0f};  // box
  float radius = 0.0f;          // sphere, capsule
  float halfHeight = 0.0f;      // capsule: half the length of the straight part
  int axis = 1;                 // capsule
  glm::vec3 scale{1.0f};        // the lossy scale the shape was built for

  // The Bullet shape, posed by `offset` inside the collider transform's frame.
  std::unique_ptr<btCollisionShape> shape;
  btTransform offset = btTransform::getIdentity();
  std::unique_ptr<btTriangleMesh> triangles;
  std::vector<float> heights;

  // Part of a body: the body, and the shape's pose in the body transform's frame.
  BodyRecord* body = nullptr;
  btTransform inBody = btTransform::getIdentity();
  Chain chain;  // collider transform up to the body's (static colliders: to the root)

  // Static colliders and triggers have an object of their own.
  std::unique_ptr<btCollisionObject> object;
  // The last one, out of the world: made anew in place the next time one is needed.
  std::unique_ptr<btCollisionObject> spareObject;

  std::uint64_t shapeBuild = 0;  // which build of the shape (unique in its world): caches of it check this
  bool needsAttach = false;      // its body went away without callbacks: attach again at the next sync
  int layer = 0;                 // the object's layer when last looked at
  int childIndex = -1;           // position in the body's compound, -1 when not in one

  bool solidInBody() const { return body != nullptr && !trigger; }
};

struct BodyRecord {
  Rigidbody* rb = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRecord*> solids;    // compound children, child index = position
  std::vector<ColliderRecord*> triggers;  // triggers riding along with the body
  bool inWorld = false;
  bool kinematicInWorld = false;

  // Centre of mass and principal axes in the transform's frame.
  btTransform comFrame = btTransform::getIdentity();
  std::uint32_t frameVersion = 0;  // bumped whenever comFrame or the Bullet body is replaced

  // The transform's pose as this layer last saw or wrote it.
  glm::vec3 posePosition{0.0f};
  glm::quat poseRotation{1.0f, 0.0f, 0.0f, 0.0f};
  Chain chain;

  // Gathered until the next step.
  glm::vec3 deltaV{0.0f};
  glm::vec3 deltaW{0.0f};
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  glm::vec3 movePosition{0.0f};
  glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};

  glm::vec3 stepStartVelocity{0.0f};  // for the relative velocity of contacts
  bool needsRebuild = false;

  // Where the riding triggers were last placed: a body that did not move leaves them be.
  btTransform triggersPose = btTransform::getIdentity();
  std::uint32_t triggersVersion = 0;
  std::size_t triggersCount = 0;
  bool triggersPlaced = false;
  bool warnedConcave = false;
};

struct JointRecord {
  ConfigurableJoint* joint = nullptr;
  std::uint64_t serial = 0;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;
  std::uint32_t versionA = 0;
  std::uint32_t versionB = 0;
  bool dirty = true;  // settings changed: the connected frame is configured again
  bool broken = false;
  // The connected frame (anchor and joint axes) in the connected body's transform
  // frame, or in the world without one; kept across rebuilds that only follow a
  // change of a body's centre of mass.
  bool configured = false;
  const Rigidbody* configuredWith = nullptr;
  glm::vec3 anchorB{0.0f};
  glm::quat rotationB{1.0f, 0.0f, 0.0f, 0.0f};
};

// A wheel's triangles of the meshes around its suspension ray (PhysicsWorldGroundRays.cpp):
// per mesh, every triangle that overlaps a box in the mesh's own frame, so a ray inside
// that box needs no walk of the mesh's tree. The triangles' boxes, which every step reads,
// are kept apart from the rest, which a step reads for the few under the ray.
struct CachedTriangleBox {
  glm::vec3 lo{0.0f}, hi{0.0f};  // box of the corners, mesh frame
};
struct CachedTriangle {
  glm::vec3 a{0.0f}, b{0.0f}, c{0.0f};  // corners, mesh frame
  int index = -1;
};
struct GroundCacheEntry {
  std::uint64_t serial = 0;      // the mesh collider's
  std::uint64_t shapeBuild = 0;  // the build of its shape the triangles were taken from
  std::uint64_t lastUse = 0;     // world step
  bool filled = false;
  glm::vec3 lo{0.0f}, hi{0.0f};  // the box held, mesh frame
  std::vector<CachedTriangleBox> boxes;
  std::vector<CachedTriangle> triangles;  // as the boxes
};
struct GroundCache {
  std::vector<GroundCacheEntry> entries;
};

// Where a wheel's node sits on its body, and the transforms in between it was found from.
struct MountCache {
  bool valid = false;
  const Transform* body = nullptr;
  glm::vec3 center{0.0f};
  glm::vec3 bodyScale{1.0f};
  Chain chain;
  glm::vec3 top{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// What a wheel keeps between steps for its system (WheelColliderSystem.cpp).
struct WheelCaches {
  GroundCache ground;
  MountCache mount;
};

// ---- shape geometry (Collider.cpp) ----

// Builds the record's Bullet shape from its collider's settings and scale.
void BuildShape(ColliderRecord& r);
// The world pose of the record's shape.
btTransform ShapeWorldTransform(const ColliderRecord& r);
// The collision object a query reports for the record (its own or its body's).
const btCollisionObject* QueryObject(const ColliderRecord& r);
float ShapeVolume(const ColliderRecord& r);

struct ShapeRayHit {
  float distance = 0.0f;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  int triangle = -1;
};
// A ray (unit direction) against one shape: no hit from inside a convex shape, nor
// from behind a mesh triangle.
bool RayShape(const ColliderRecord& r, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
              ShapeRayHit& hit);
// Signed distance between two convex shapes (negative while they overlap).
btScalar ConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                        const btTransform& tb, btVector3* pointOnB = nullptr);
// ConvexDistance(...) < 0, without computing how deep.
bool ConvexOverlap(const btConvexShape& a, const btTransform& ta, const btConvexShape& b,
                   const btTransform& tb);

}  // namespace tarn::engine::detail
