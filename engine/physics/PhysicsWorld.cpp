// The physics world's facade: the world object, its hook into the fixed step, the
// step callbacks and one step in order. The parts live beside it: PhysicsWorldFilter
// (pair filter and layer matrix), PhysicsWorldRecords (colliders and bodies),
// PhysicsWorldJoints, PhysicsWorldStep (sync, inputs, read-back, contacts) and
// PhysicsWorldQueries.

#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMemory.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace tarn::engine {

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
  gCompoundChildShapePairCallback = &detail::ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &detail::ChildShapesMayTouch;
  gContactAddedCallback = &detail::OnContactAdded;
  // The contact dispatch's lists sized for a busy road at once: a crash into the traffic
  // that touches more than ever before does not grow them in the middle of play.
  constexpr std::size_t kPoints = 512;
  constexpr std::size_t kPairs = 256;
  points.reserve(kPoints);
  touching.reserve(kPairs);
  nextTouching.reserve(kPairs);
  contactEvents.reserve(kPairs);
  contactReceivers.reserve(16);
  receiverComponents.reserve(16);
  contactPoints.reserve(64);
  // The queries' scratch lists likewise: a ray along a busy road finds dozens of boxes.
  constexpr std::size_t kCandidates = 256;
  scratchObjects.reserve(kCandidates);
  scratchRecords.reserve(kCandidates);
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

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {
  // Names the pools' unit, so a program with a world always links them in.
  (void)detail::BulletMemoryPooled();
  scratchHits_.reserve(64);
}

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

}  // namespace tarn::engine
