// The physics world's pair filter: the 32 × 32 layer matrix, ignored collider pairs
// and the body rules (static and kinematic things pass through each other, a trigger
// reports bodies), applied by Bullet's broadphase, dispatcher and compound hooks.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

// Decides whether two Bullet objects, or two child shapes, may touch. Broadphase and dispatcher
// both ask ObjectsMayTouch, which applies the body and trigger rules first and leaves layers and
// ignored pairs to checks per collider. The setters below change the matrix or the pair set, then
// call CleanPairsOf on the colliders concerned, because Bullet asks the broadphase filter when a
// pair forms, not again while it lasts.
bool FilteringDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!world_->ObjectsMayTouch(a, b)) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  return world_->ObjectsMayTouch(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
}

namespace detail {
// A plain function has no world of its own, so it reaches one through the record. Untagged shapes
// pass, since the hook is shared by the whole process.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  const ColliderRecord* ra = TaggedRecord(a);
  const ColliderRecord* rb = TaggedRecord(b);
  if (ra == nullptr || rb == nullptr) return true;
  return ra->world->impl().CollidersAllowed(*ra, *rb);
}
}  // namespace detail

// ---- filtering ----

bool PhysicsWorld::Impl::ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
  struct Side {
    const BodyRecord* body = nullptr;
    const ColliderRecord* single = nullptr;
  };
  // A collider's own object may also belong to a body, so both fields can be set; a body's object
  // sets only body.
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
  // Objects without a record here stay under Bullet's own rules.
  if ((sa.body == nullptr && sa.single == nullptr) || (sb.body == nullptr && sb.single == nullptr))
    return true;
  // Colliders of one body never meet each other, triggers included.
  if (sa.body != nullptr && sa.body == sb.body) return false;
  if ((sa.body != nullptr && !sa.body->rb->detectCollisions_) ||
      (sb.body != nullptr && !sb.body->rb->detectCollisions_))
    return false;
  const bool triggerA = sa.single != nullptr && sa.single->trigger;
  const bool triggerB = sb.single != nullptr && sb.single->trigger;
  const bool dynamicA = sa.body != nullptr && !sa.body->rb->isKinematic_;
  const bool dynamicB = sb.body != nullptr && !sb.body->rb->isKinematic_;
  if (!triggerA && !triggerB) {
    // Example: a kinematic body against a static collider has both dynamic flags false and is
    // dropped, but against a static trigger it goes on to the layer checks.
    if (!dynamicA && !dynamicB) return false;  // static and kinematic things pass through each other
  } else if (sa.body == nullptr && sb.body == nullptr) {
    return false;  // a trigger reports only bodies (or colliders meeting it on a body)
  }
  if (sa.single != nullptr && sb.single != nullptr) return CollidersAllowed(*sa.single, *sb.single);
  if (sa.single != nullptr) return AnyChildAllowed(*sb.body, *sa.single);
  if (sb.single != nullptr) return AnyChildAllowed(*sa.body, *sb.single);
  // One permitted child keeps the whole body pair; ChildShapesMayTouch then sorts out the single
  // child pairs.
  for (const ColliderRecord* c : sa.body->solids)
    if (c->childIndex >= 0 && AnyChildAllowed(*sb.body, *c)) return true;
  return false;
}

// ---- the layer matrix and ignored pairs ----

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Debug::LogError("Layer numbers must be between 0 and 31.");
    return;
  }
  // Called in both orders to keep the matrix symmetric, so either row answers for a pair. Ignoring
  // 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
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
  // Rows store ignored layers, hence the inversion: an empty row gives -1, every layer.
  return static_cast<int>(~impl_->layerIgnore[static_cast<std::size_t>(layer)]);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // Ordered ids make the key independent of argument order: 9 and 4 give (4, 9) either way. The
  // braces make minmax return values, not references to temporaries.
  const std::pair<std::int64_t, std::int64_t> key = std::minmax({a.GetInstanceID(), b.GetInstanceID()});
  if (ignore) {
    impl_->ignoredPairs.insert({key.first, key.second});
  } else {
    impl_->ignoredPairs.erase({key.first, key.second});
  }
  // The pair is stored by id, so it can be set while a collider has no record.
  if (a.record() != nullptr) impl_->CleanPairsOf(*a.record());
  if (b.record() != nullptr) impl_->CleanPairsOf(*b.record());
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  const std::pair<std::int64_t, std::int64_t> key = std::minmax({a.GetInstanceID(), b.GetInstanceID()});
  return impl_->ignoredPairs.count({key.first, key.second}) > 0;
}

}  // namespace tarn::engine
