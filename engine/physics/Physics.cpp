/*
 * Forwards the static physics calls to the current PhysicsWorld, packing the layer mask and
 * trigger mode into a QueryFilter on the way. Queries return a plain answer or one hit, a fresh
 * vector, or, in the NonAlloc forms, a count after copying what fits into the caller's span. The
 * NonAlloc forms and the ray batches share scratch lists owned by the world, so results are copied
 * out before another query reuses them. Hit records keep a reference to the collider and find its
 * body and transform when asked. A ray batch only stores its inputs when scheduled and casts in
 * Complete.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <array>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace tarn::engine {

namespace {

// The project's layer table (what the designed-for engine's tag manager holds).
constexpr std::array<std::string_view, 32> kLayerNames = {
    "Default",
    "TransparentFX",
    "Ignore Raycast",
    "",
    "Water",
    "UI",
    "",
    "",
    "Kestro_Vehicle",
    "Kestro_WheelCollider",
    "TrafficCar",
    "BotCar",
    "TrafficCarVolume",
    "",
    "",
    "PropBreaker",
};

// Looks the world up on every call instead of caching it, so a call acts on whichever world is
// current at that moment.
PhysicsWorld& W() { return PhysicsWorld::Get(); }

// Sets only the mask and the trigger mode; anything else in QueryFilter keeps its default.
QueryFilter Filter(int layerMask, QueryTriggerInteraction q) {
  QueryFilter f;
  f.layerMask = layerMask;
  f.triggers = q;
  return f;
}

// Copies from the front and drops what does not fit: 10 hits into a span of 4 copy the first 4 and
// return 4. With 2 hits, entries 2 and 3 of the span keep their old contents, so callers must read
// only up to the returned count. An empty span gives 0.
int CopyHits(const std::vector<RaycastHit>& hits, std::span<RaycastHit> results) {
  const std::size_t n = std::min(hits.size(), results.size());
  std::copy_n(hits.begin(), n, results.begin());
  return static_cast<int>(n);
}

// Same truncation as CopyHits; the copied pointers do not own their colliders.
int CopyColliders(const std::vector<Collider*>& found, std::span<Collider*> results) {
  const std::size_t n = std::min(found.size(), results.size());
  std::copy_n(found.begin(), n, results.begin());
  return static_cast<int>(n);
}

}  // namespace

// ---- layers ----

int LayerMask::NameToLayer(std::string_view name) {
  // The table has 16 initialisers for 32 slots, so slots 16 to 31 are empty views. Without this
  // test an empty name would match an unnamed slot and look like a real layer.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  // Out-of-range numbers give the same empty string as an unnamed slot, so an empty result does
  // not tell the two apart.
  if (layer < 0 || layer >= 32) return {};
  return std::string(kLayerNames[static_cast<std::size_t>(layer)]);
}

// Sets one bit per known name: "Water" (4) and "UI" (5) give 16 | 32 = 48. Unknown names are
// skipped, because shifting by their -1 would be undefined; a list with no known name gives 0.
// Repeated names change nothing, since the bits are ORed.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (std::string_view n : names)
    if (const int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}

int LayerMask::GetMask(const std::vector<std::string>& names) {
  int mask = 0;
  for (const std::string& n : names)
    if (const int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
  return mask;
}

// ---- records ----

void RaycastHit::SetCollider(Collider* c) { collider_ = Ref<Collider>(c); }

// Asks the collider for its body at the time of the call, so the answer follows the collider's
// current attachment rather than the one at the moment of the hit.
Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider();
  return c != nullptr ? c->attachedRigidbody() : nullptr;
}

// Prefers the body's transform, so a hit on a collider attached to a body on another object yields
// the body's transform, not the collider's. Null when the collider is gone.
Transform* RaycastHit::transform() const {
  Collider* c = collider();
  if (c == nullptr) return nullptr;
  if (Rigidbody* rb = c->attachedRigidbody()) return rb->transform();
  return c->transform();
}

void ContactPoint::SetColliders(Collider* self, Collider* other) {
  this_ = Ref<Collider>(self);
  other_ = Ref<Collider>(other);
}

void Collision::SetOther(Collider* collider, Rigidbody* body) {
  collider_ = Ref<Collider>(collider);
  rigidbody_ = Ref<Rigidbody>(body);
}

GameObject* Collision::gameObject() const {
  Collider* c = collider();
  return c != nullptr ? c->gameObject() : nullptr;
}

// Tries the body before the collider, so a missing collider does not matter while the body is
// there.
Transform* Collision::transform() const {
  if (Rigidbody* rb = rigidbody()) return rb->transform();
  Collider* c = collider();
  return c != nullptr ? c->transform() : nullptr;
}

// ---- settings ----

glm::vec3 Physics::gravity() { return W().gravity(); }
void Physics::SetGravity(const glm::vec3& g) { W().SetGravity(g); }
bool Physics::queriesHitTriggers() { return W().queriesHitTriggers; }
// The flag lives in the world object, not in this class, so it applies to that world alone.
void Physics::SetQueriesHitTriggers(bool hit) { W().queriesHitTriggers = hit; }
bool Physics::autoSyncTransforms() { return W().autoSyncTransforms; }
void Physics::SetAutoSyncTransforms(bool sync) { W().autoSyncTransforms = sync; }
void Physics::SyncTransforms() { W().SyncTransforms(); }
void Physics::Simulate(float dt) { W().Simulate(dt); }

// ---- rays ----

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return W().Raycast(origin, direction, maxDistance, nullptr, Filter(layerMask, q));
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction q) {
  return W().Raycast(origin, direction, maxDistance, &hit, Filter(layerMask, q));
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return W().Raycast(ray.origin, ray.direction, maxDistance, &hit, Filter(layerMask, q));
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  W().RaycastAll(origin, direction, maxDistance, hits, Filter(layerMask, q));
  return hits;
}

int Physics::RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction,
                             std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
  // hits is a reference to the world's own list. It must be copied into the caller's span before
  // another query runs, as that query may overwrite it.
  std::vector<RaycastHit>& hits = W().scratchHits();
  W().RaycastAll(origin, direction, maxDistance, hits, Filter(layerMask, q));
  return CopyHits(hits, results);
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, int layerMask,
                       QueryTriggerInteraction q) {
  // The direction is the whole segment, not a unit vector, while the range is its length. From
  // (0,0,0) to (0,0,10) this passes direction (0,0,10) and distance 10, which relies on the
  // world's Raycast measuring distance in world units whatever the direction's length. Equal end
  // points give a zero direction and a zero range.
  return W().Raycast(start, end - start, glm::length(end - start), nullptr, Filter(layerMask, q));
}

bool Physics::Linecast(const glm::vec3& start, const glm::vec3& end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
  return W().Raycast(start, end - start, glm::length(end - start), &hit, Filter(layerMask, q));
}

// ---- sweeps ----

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                         float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return W().SphereCast(origin, radius, direction, maxDistance, &hit, Filter(layerMask, q));
}

std::vector<RaycastHit> Physics::SphereCastAll(const glm::vec3& origin, float radius,
                                               const glm::vec3& direction, float maxDistance, int layerMask,
                                               QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  W().SphereCastAll(origin, radius, direction, maxDistance, hits, Filter(layerMask, q));
  return hits;
}

int Physics::SphereCastNonAlloc(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                std::span<RaycastHit> results, float maxDistance, int layerMask,
                                QueryTriggerInteraction q) {
  std::vector<RaycastHit>& hits = W().scratchHits();
  W().SphereCastAll(origin, radius, direction, maxDistance, hits, Filter(layerMask, q));
  return CopyHits(hits, results);
}

bool Physics::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      RaycastHit& hit, const glm::quat& orientation, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  // The world takes the orientation before the direction, unlike this signature, so the arguments
  // are reordered here.
  return W().BoxCast(center, halfExtents, orientation, direction, maxDistance, &hit, Filter(layerMask, q));
}

bool Physics::BoxCast(const glm::vec3& center, const glm::vec3& halfExtents, const glm::vec3& direction,
                      const glm::quat& orientation, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return W().BoxCast(center, halfExtents, orientation, direction, maxDistance, nullptr, Filter(layerMask, q));
}

std::vector<RaycastHit> Physics::BoxCastAll(const glm::vec3& center, const glm::vec3& halfExtents,
                                            const glm::vec3& direction, const glm::quat& orientation,
                                            float maxDistance, int layerMask, QueryTriggerInteraction q) {
  std::vector<RaycastHit> hits;
  W().BoxCastAll(center, halfExtents, orientation, direction, maxDistance, hits, Filter(layerMask, q));
  return hits;
}

int Physics::BoxCastNonAlloc(const glm::vec3& center, const glm::vec3& halfExtents,
                             const glm::vec3& direction, std::span<RaycastHit> results,
                             const glm::quat& orientation, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
  std::vector<RaycastHit>& hits = W().scratchHits();
  W().BoxCastAll(center, halfExtents, orientation, direction, maxDistance, hits, Filter(layerMask, q));
  return CopyHits(hits, results);
}

// ---- overlaps ----

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
  // The vector holds raw pointers, unlike the references kept in hit records, so they are good
  // only as long as the colliders live.
  std::vector<Collider*> out;
  W().OverlapSphere(position, radius, out, Filter(layerMask, q));
  return out;
}

int Physics::OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::span<Collider*> results,
                                   int layerMask, QueryTriggerInteraction q) {
  // Colliders have a scratch list separate from the one for hits, so a ray query does not disturb
  // it.
  std::vector<Collider*>& found = W().scratchColliders();
  W().OverlapSphere(position, radius, found, Filter(layerMask, q));
  return CopyColliders(found, results);
}

std::vector<Collider*> Physics::OverlapBox(const glm::vec3& center, const glm::vec3& halfExtents,
                                           const glm::quat& orientation, int layerMask,
                                           QueryTriggerInteraction q) {
  std::vector<Collider*> out;
  W().OverlapBox(center, halfExtents, orientation, out, Filter(layerMask, q));
  return out;
}

int Physics::OverlapBoxNonAlloc(const glm::vec3& center, const glm::vec3& halfExtents,
                                std::span<Collider*> results, const glm::quat& orientation, int layerMask,
                                QueryTriggerInteraction q) {
  std::vector<Collider*>& found = W().scratchColliders();
  W().OverlapBox(center, halfExtents, orientation, found, Filter(layerMask, q));
  return CopyColliders(found, results);
}

bool Physics::CheckSphere(const glm::vec3& position, float radius, int layerMask, QueryTriggerInteraction q) {
  // By default the header gives this check DefaultRaycastLayers but OverlapSphere AllLayers, so
  // with default masks a collider on "Ignore Raycast" can be found there and not here.
  return W().CheckSphere(position, radius, Filter(layerMask, q));
}

bool Physics::CheckBox(const glm::vec3& center, const glm::vec3& halfExtents, const glm::quat& orientation,
                       int layerMask, QueryTriggerInteraction q) {
  return W().CheckBox(center, halfExtents, orientation, Filter(layerMask, q));
}

// ---- contact filtering ----

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
  // The world takes references, so both pointers are tested before being dereferenced; a pair with
  // a null is silently ignored.
  if (a != nullptr && b != nullptr) W().IgnoreCollision(*a, *b, ignore);
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  // A null on either side answers false, matching IgnoreCollision, which records nothing for such
  // a pair.
  return a != nullptr && b != nullptr && W().GetIgnoreCollision(*a, *b);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  W().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  return W().GetIgnoreLayerCollision(layer1, layer2);
}

// ---- batches ----

RaycastBatch ScheduleRaycastBatch(std::span<const RaycastCommand> commands, std::span<RaycastHit> results,
                                  int minCommandsPerJob, int maxHits) {
  (void)minCommandsPerJob;  // one job: the batch runs on the completing thread
  RaycastBatch batch;
  batch.commands_ = commands;
  batch.results_ = results;
  // At least one slot per command: 0 would map every command to result 0, and a negative value
  // would turn huge when Complete converts it to an unsigned size.
  batch.maxHits_ = std::max(maxHits, 1);
  // A default-constructed batch counts as completed, so this must be cleared or Complete would
  // return without casting.
  batch.completed_ = false;
  return batch;
}

void RaycastBatch::Complete() {
  if (completed_) return;
  // Set before the casts, so a further call on this object returns at once. The flag belongs to
  // the object: a copy made before completion would cast the rays again.
  completed_ = true;
  // The world is looked up here, not at scheduling, so the rays see the scene as it is on
  // completion.
  PhysicsWorld& world = PhysicsWorld::Get();
  const std::size_t per = static_cast<std::size_t>(maxHits_);
  // The world's scratch list keeps its capacity from batch to batch.
  std::vector<RaycastHit>& hits = world.scratchHits();
  for (std::size_t i = 0; i < commands_.size(); ++i) {
    const RaycastCommand& c = commands_[i];
    // Each command owns a fixed block of slots. With maxHits 4 and 10 results, command 0 gets 0 to
    // 3, command 1 gets 4 to 7, command 2 starts at 8 and is cut to 2 slots, and command 3 would
    // start at 12, so the loop ends.
    const std::size_t first = i * per;
    if (first >= results_.size()) break;
    const std::size_t slots = std::min(per, results_.size() - first);
    // Clears what an earlier batch may have left in the buffer; a reader can then stop at the
    // first entry without a collider.
    for (std::size_t k = 0; k < slots; ++k) results_[first + k] = RaycastHit{};
    QueryFilter f = Filter(c.layerMask, c.hitTriggers);
    // One slot needs only a single hit, so the full list is not gathered. A block cut short by the
    // end of the results also lands here: with maxHits 4 and 9 results, command 2 has one slot.
    if (slots == 1) {
      world.Raycast(c.from, c.direction, c.distance, &results_[first], f);
      continue;
    }
    world.RaycastAll(c.from, c.direction, c.distance, hits, f);
    // Copies no more than this command's block, so a ray with many hits cannot spill into the next
    // command's slots.
    std::copy_n(hits.begin(), std::min(hits.size(), slots),
                results_.begin() + static_cast<std::ptrdiff_t>(first));
  }
}

}  // namespace tarn::engine
