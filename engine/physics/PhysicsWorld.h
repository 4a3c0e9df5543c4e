#pragma once

// The physics scene of one application: Bullet underneath, never visible here.
// Created on first use (PhysicsWorld::Get(), or the first collider or body that
// enters the scene) and hooked into the application's fixed step, where one call of
// Simulate(Time::fixedDeltaTime) runs after every fixed step's FixedUpdate:
//
//   1. transforms written by code since the last step are read into the scene
//      (teleports keep their velocity; geometry changes rebuild shapes);
//   2. pre-step callbacks run, in registration order, with dt (wheel colliders
//      put their forces into this step here);
//   3. gathered forces, drag and constraints are applied and Bullet steps once;
//   4. simulated bodies write their transforms;
//   5. post-step callbacks run, in registration order;
//   6. contact and trigger messages go to the components of both objects.
//
// Everything runs in creation order, so one build gives the same results for the
// same inputs, bit for bit.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Event.h"
#include "engine/physics/Collision.h"

namespace tarn::engine {

class Application;
class Collider;
class Rigidbody;
class ConfigurableJoint;

inline constexpr int kIgnoreRaycastLayerMask = 1 << 2;
inline constexpr int kDefaultRaycastLayers = ~kIgnoreRaycastLayerMask;
inline constexpr int kAllLayers = -1;

// What a query reports.
struct QueryFilter {
  int layerMask = kDefaultRaycastLayers;  // colliders whose object's layer bit is set
  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
  // The colliders of this body (its own and its children's) are never reported:
  // a wheel's suspension ray starts inside its own car.
  const Rigidbody* ignoreBody = nullptr;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // The current application's physics scene, created (and hooked into the fixed
  // step) on first use.
  static PhysicsWorld& Get();
  // The current application's scene if it exists already.
  static PhysicsWorld* Find();
  // That application's scene, created on first use.
  static PhysicsWorld& Of(Application& app);

  // ---- settings ----
  glm::vec3 gravity() const { return gravity_; }  // m/s², default (0, -9.81, 0)
  void SetGravity(const glm::vec3& g);
  bool queriesHitTriggers = true;  // what QueryTriggerInteraction::UseGlobal means
  // Read transforms into the scene before every query (costly; off by default, as in
  // the designed-for engine). SyncTransforms does it once.
  bool autoSyncTransforms = false;
  static constexpr float kDefaultContactOffset = 0.01f;  // m

  // ---- the 32 × 32 layer collision matrix and ignored pairs ----
  void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  bool GetIgnoreLayerCollision(int layer1, int layer2) const;
  // The mask of the layers that `layer` collides with (bit i set: layer i collides).
  int LayerCollisionMask(int layer) const;
  void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // ---- step participants ----
  // fn(dt) runs inside every step before Bullet steps, after transforms were read,
  // in registration order. Forces added here act in this step.
  [[nodiscard]] Subscription AddPreStepCallback(std::function<void(float)> fn);
  // fn(dt) runs after the step's poses were written, before contact messages.
  [[nodiscard]] Subscription AddPostStepCallback(std::function<void(float)> fn);

  // One step of dt seconds (the fixed step calls this; tests may too).
  void Simulate(float dt);
  // Reads every transform written by code into the scene now.
  void SyncTransforms();
  std::uint64_t stepCount() const { return stepCount_; }

  // ---- queries (direction need not be normalised; a zero direction finds nothing) ----
  // The nearest hit along the ray; rays do not hit convex colliders they start in
  // nor triangles from behind. Box colliders are tested exactly.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
               const QueryFilter& filter = {});
  // Every collider the ray hits (nearest hit of each), nearest first.
  int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 std::vector<RaycastHit>& hits, const QueryFilter& filter = {});
  // Sweeps: colliders the shape overlaps at its start are not reported.
  bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                  RaycastHit* hit, const QueryFilter& filter = {});
  int SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    std::vector<RaycastHit>& hits, const QueryFilter& filter = {});
  bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& orientation,
               const glm::vec3& direction, float maxDistance, RaycastHit* hit,
               const QueryFilter& filter = {});
  int BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& orientation,
                 const glm::vec3& direction, float maxDistance, std::vector<RaycastHit>& hits,
                 const QueryFilter& filter = {});
  // Colliders overlapping the shape, in creation order.
  int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                    const QueryFilter& filter = {});
  int OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& orientation,
                 std::vector<Collider*>& out, const QueryFilter& filter = {});
  bool CheckSphere(const glm::vec3& center, float radius, const QueryFilter& filter = {});
  bool CheckBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& orientation,
                const QueryFilter& filter = {});

  // ---- what is in the scene, in creation order ----
  std::vector<Rigidbody*> bodies() const;
  std::vector<Collider*> colliders() const;

  // ---- used by the components themselves ----
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void Add(ConfigurableJoint& j);
  void Remove(ConfigurableJoint& j);
  void ColliderChanged(
      Collider& c);     // geometry, trigger flag or excluded layers: rebuilt before the next use
  void FlushChanges();  // rebuilds what changed now
  void BodyChanged(Rigidbody& b, int what);  // what: Rigidbody::Change bits
  void JointChanged(ConfigurableJoint& j);
  // Rigidbody::SetPosition/SetRotation: moves body and transform at once.
  void SetBodyPose(Rigidbody& b, const glm::vec3& position, const glm::quat& rotation);
  // A component dying without its OnDisable (application teardown): drop it.
  void Forget(Collider& c);
  void Forget(Rigidbody& b);
  void Forget(ConfigurableJoint& j);

  struct Impl;
  Impl& impl() { return *impl_; }

  // Kept between the facade's non-allocating queries, which copy out of them.
  std::vector<RaycastHit>& scratchHits() { return scratchHits_; }
  std::vector<Collider*>& scratchColliders() { return scratchColliders_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::vector<RaycastHit> scratchHits_;
  std::vector<Collider*> scratchColliders_;
  glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::uint64_t stepCount_ = 0;
  float lastDt_ = 0.02f;
  Subscription fixedStep_;
  bool hooked_ = false;
};

}  // namespace tarn::engine
