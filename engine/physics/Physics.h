#pragma once

// The engine's static physics API, a facade over the current application's
// PhysicsWorld. Parameter order follows the designed-for engine: a hit record, when
// asked for, comes right after the direction (or after the extents for box casts).

#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <span>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace tarn::engine {

class Collider;

class Physics {
 public:
  static constexpr int IgnoreRaycastLayer = kIgnoreRaycastLayerMask;  // a mask: 1 << 2
  static constexpr int DefaultRaycastLayers = kDefaultRaycastLayers;  // every layer but "Ignore Raycast" (-5)
  static constexpr int AllLayers = kAllLayers;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);
  static bool queriesHitTriggers();
  static void SetQueriesHitTriggers(bool hit);
  static bool autoSyncTransforms();
  static void SetAutoSyncTransforms(bool sync);
  static float defaultContactOffset() { return PhysicsWorld::kDefaultContactOffset; }
  static void SyncTransforms();
  // Runs one physics step of dt now (the fixed step does this by itself).
  static void Simulate(float dt);

  // ---- rays ----
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                      float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every hit, nearest first.
  static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Fills `results` (nearest first) and returns how many were written.
  static int RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction,
                             std::span<RaycastHit> results, float maxDistance = kInfinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
                       int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // ---- sweeps (a collider the shape overlaps at its start is not reported) ----
  // A radius at or below 0 sweeps a sphere of the default contact offset.
  static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> SphereCastAll(
      const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance = kInfinity,
      int layerMask = DefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int SphereCastNonAlloc(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                std::span<RaycastHit> results, float maxDistance = kInfinity,
                                int layerMask = DefaultRaycastLayers,
                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit& hit, const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                      float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      const glm::quat& orientation = glm::quat(1, 0, 0, 0), float maxDistance = kInfinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                                            const glm::vec3& direction,
                                            const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                            float maxDistance = kInfinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int BoxCastNonAlloc(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::vec3& direction, std::span<RaycastHit> results,
                             const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                             float maxDistance = kInfinity, int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // ---- overlaps (creation order) ----
  static std::vector<Collider*> OverlapSphere(const glm::vec3& position, float radius,
                                              int layerMask = AllLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::span<Collider*> results,
                                   int layerMask = AllLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                           int layerMask = AllLayers,
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int OverlapBoxNonAlloc(const glm::vec3& center, const glm::vec3& halfExtents,
                                std::span<Collider*> results,
                                const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                                int layerMask = AllLayers,
                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(const glm::vec3& position, float radius, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckBox(const glm::vec3& center, const glm::vec3& halfExtents,
                       const glm::quat& orientation = glm::quat(1, 0, 0, 0),
                       int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // ---- contact filtering ----
  static void IgnoreCollision(Collider* a, Collider* b, bool ignore = true);
  static bool GetIgnoreCollision(const Collider* a, const Collider* b);
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

// A batch of rays run as one job. The designed-for engine runs it on worker
// threads; here it runs when completed (on the calling thread), so results must be
// read only after Complete, exactly as there. The batch holds views of the caller's
// command and result buffers, not copies: both must stay alive and unchanged until
// Complete. Scheduling and completing allocate nothing once the physics world's
// scratch hit list has grown to the most hits one ray meets.
struct RaycastCommand {
  glm::vec3 from{0.0f};
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  float distance = std::numeric_limits<float>::infinity();
  int layerMask = kDefaultRaycastLayers;
  QueryTriggerInteraction hitTriggers = QueryTriggerInteraction::UseGlobal;
};

class RaycastBatch {
 public:
  RaycastBatch() = default;
  // Runs the rays (once) and fills the results: each command's hits nearest first,
  // unused slots with an empty collider.
  void Complete();
  bool IsCompleted() const { return completed_; }

 private:
  friend RaycastBatch ScheduleRaycastBatch(std::span<const RaycastCommand>, std::span<RaycastHit>, int, int);
  std::span<const RaycastCommand> commands_;
  std::span<RaycastHit> results_;
  int maxHits_ = 1;
  bool completed_ = true;
};

// Schedules the commands; command i's hits go to results[i * maxHits + k], so
// `results` must hold commands × maxHits entries. Both spans must outlive Complete.
RaycastBatch ScheduleRaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                  int minCommandsPerJob = 1, int maxHits = 1);

}  // namespace tarn::engine
