#include "engine/core/World.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GuiDrawer.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"

namespace tarn::engine {

namespace {
// An exception from one component's callback is logged and the others go on, as the
// engine does.
template <class Fn>
void Guarded(Component& c, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e, &c);
  }
}

// Applies the callable to the object and then to its whole subtree. Despite its name, self is not
// this function but the setter the World methods pass in.
void SetSceneRecursive(GameObject& go, int handle, auto& self) {
  self(go, handle);
  for (Transform* child : go.transform()->children()) SetSceneRecursive(*child->gameObject(), handle, self);
}
}  // namespace

World::World(Application& app) : app_(app) {}

World::~World() {
  // Whatever is left dies without callbacks: the application is going away.
  iterating_ = 0;
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  guiDrawers_.clear();
  attached_.clear();
  startable_.clear();
  startableLater_.clear();
  pendingWake_.clear();
  objects_.clear();
  pooled_.clear();
}

GameObject* World::CreateGameObject(std::string name) {
  std::unique_ptr<GameObject> go(new GameObject(std::move(name)));
  if (go->registry_ == nullptr) app_.registry().Add(*go, &app_);
  go->sceneHandle_ = app_.scenes().CreationTarget();
  auto transform = std::make_unique<Transform>();
  if (transform->registry_ == nullptr) app_.registry().Add(*transform, &app_);
  transform->gameObject_ = go.get();
  transform->typeNumber_ = detail::StateTypeId<Transform>() + 1;
  transform->contactCallbacks_ = detail::ContactCallbacksOf<Transform>();
  transform->frameCallbacks_ = detail::FrameCallbacksOf<Transform>();
  transform->awoken_ = true;
  transform->started_ = true;
  go->transform_ = transform.get();
  go->components_.push_back(std::move(transform));
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  return raw;
}

void World::Attach(GameObject& go, std::unique_ptr<Component> component) {
  Component& c = *component;
  go.components_.push_back(std::move(component));
  Register(go, c);
}

GameObject* World::ReusePooled(std::size_t typeNumber, std::string_view name, void (*renew)(Component&)) {
  auto it = std::find_if(pooled_.begin(), pooled_.end(),
                         [&](const auto& go) { return go->pooledType_ == typeNumber; });
  if (it == pooled_.end()) return nullptr;
  std::unique_ptr<GameObject> owned = std::move(*it);
  pooled_.erase(it);
  GameObject& go = *owned;
  // Registered again in the order Create and AddComponent register: the object, its
  // transform, its component; every instance id comes out as a new object's would.
  go.name_.assign(name);
  go.hideFlags_ = HideFlags::None;
  if (go.registry_ == nullptr) app_.registry().Add(go, &app_);
  go.sceneHandle_ = app_.scenes().CreationTarget();
  go.tag_.assign("Untagged");
  go.layer_ = 0;
  go.activeSelf_ = true;
  go.activeInHierarchy_ = true;
  go.destroyPending_ = false;
  go.destroyed_ = false;
  Transform* transform = go.transform_;
  transform->~Transform();
  new (transform) Transform();
  if (transform->registry_ == nullptr) app_.registry().Add(*transform, &app_);
  transform->gameObject_ = &go;
  transform->typeNumber_ = detail::StateTypeId<Transform>() + 1;
  transform->awoken_ = true;
  transform->started_ = true;
  Component& c = *go.components_[1];
  renew(c);
  c.typeNumber_ = typeNumber;
  objects_.push_back(std::move(owned));
  Register(go, c);
  return &go;
}

void World::Register(GameObject& go, Component& c) {
  if (c.registry_ == nullptr) app_.registry().Add(c, &app_);
  c.gameObject_ = &go;
  attached_.push_back(&c);
  if (ComponentAs<IGuiDrawer>(c) != nullptr) guiDrawers_.push_back(&c);
  if (c.WantsFrameCallbacks()) {
    if ((c.frameCallbacks_ & kFixedUpdateCallback) != 0) fixedUpdaters_.push_back(&c);
    if ((c.frameCallbacks_ & kUpdateCallback) != 0) updaters_.push_back(&c);
    if ((c.frameCallbacks_ & kLateUpdateCallback) != 0) lateUpdaters_.push_back(&c);
  } else {
    c.started_ = true;
  }
  if (!go.activeInHierarchy_ || go.destroyed_) return;
  if (constructionDepth_ > 0) {
    pendingWake_.push_back(&c);
  } else {
    Wake(c);
  }
}

// Safe to repeat, since each step checks its own flag. Awake does not depend on enabled_: a
// disabled component on an active object gets Awake now and OnEnable once it is enabled.
void World::Wake(Component& c) {
  if (c.destroyed_ || c.destroyPending_) return;
  if (!c.awoken_) {
    // Set before the call, so an Awake that leads back here, for instance by enabling its own
    // component, does not run twice.
    c.awoken_ = true;
    Guarded(c, [&] { c.Awake(); });
  }
  EnableIfNeeded(c);
  QueueStart(c);
}

void World::QueueStart(Component& c) {
  // queuedToStart_ keeps a component from being listed twice.
  if (c.started_ || c.queuedToStart_ || !c.awoken_ || c.destroyed_ || !c.isActiveAndEnabled()) return;
  c.queuedToStart_ = true;
  const auto later = [](const Component* a, const Component* b) {
    return a->GetInstanceID() < b->GetInstanceID();
  };
  // The list stays sorted by instance ID. With the walk at index 2, a component that belongs at 3
  // is inserted and starts in this pass; one that belongs at 2 would push the current entry
  // forward to be visited again, so it goes to startableLater_.
  const auto at = std::upper_bound(startable_.begin(), startable_.end(), &c, later);
  const auto index = static_cast<std::size_t>(at - startable_.begin());
  // The walk has passed this place: the next pass starts it.
  if (startPassRunning_ && index <= startCursor_) {
    startableLater_.push_back(&c);
    return;
  }
  startable_.insert(at, &c);
}

void World::EnableIfNeeded(Component& c) {
  if (c.onEnableCalled_ || !c.enabled_ || c.destroyed_ || !c.gameObject_->activeInHierarchy_) return;
  // This flag pairs the callbacks: OnDisable runs only after an OnEnable, and neither repeats
  // until the other has run.
  c.onEnableCalled_ = true;
  Guarded(c, [&] { c.OnEnable(); });
}

void World::DisableIfNeeded(Component& c) {
  if (!c.onEnableCalled_) return;
  c.onEnableCalled_ = false;
  Guarded(c, [&] { c.OnDisable(); });
  // Stopping comes after OnDisable, so routines begun in that callback end as well.
  app_.scheduler().StopOwnedBy(&c);
}

void World::Activate(GameObject& go) {
  // Walked by index because an Awake may attach components and make the vector reallocate. Those
  // are woken by Attach already, and a second Wake does nothing.
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (constructionDepth_ > 0 && !c.awoken_) {
      pendingWake_.push_back(&c);
    } else {
      Wake(c);
    }
  }
}

void World::Deactivate(GameObject& go) {
  for (std::size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    DisableIfNeeded(c);
    // A deactivated object's routines stop even on components that were disabled.
    app_.scheduler().StopOwnedBy(&c);
  }
}

void World::SetActive(GameObject& go, bool active) {
  // Kept even under an inactive parent, where it has no effect yet: the object becomes active when
  // the parent does.
  go.activeSelf_ = active;
  const Transform* parent = go.transform_->parent();
  go.UpdateActiveInHierarchy(parent == nullptr || parent->gameObject()->activeInHierarchy_);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !destroyed_;
  if (now != activeInHierarchy_) {
    // Must change before the callbacks, because EnableIfNeeded reads it when deciding whether
    // OnEnable may run.
    activeInHierarchy_ = now;
    World& world = application()->world();
    if (now) {
      world.Activate(*this);
    } else {
      world.Deactivate(*this);
    }
  }
  // A copy, as the callbacks may re-parent children: on the stack when it fits (a pooled car
  // enabled again allocates nothing).
  const std::vector<Transform*>& live = transform_->children();
  constexpr std::size_t kOnStack = 16;
  if (live.size() <= kOnStack) {
    std::array<Transform*, kOnStack> children{};
    const std::size_t n = live.size();
    std::copy(live.begin(), live.end(), children.begin());
    // activeInHierarchy_ is read anew for each child, as a callback in an earlier child may have
    // switched this object.
    for (std::size_t i = 0; i < n; ++i)
      children[i]->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
    return;
  }
  const std::vector<Transform*> children = live;
  for (Transform* child : children) child->gameObject()->UpdateActiveInHierarchy(activeInHierarchy_);
}

void World::SetEnabled(Component& c, bool enabled) {
  c.enabled_ = enabled;
  if (enabled) {
    if (!c.gameObject_->activeInHierarchy_) return;
    if (constructionDepth_ > 0 && !c.awoken_) return;  // the batch wakes it
    Wake(c);
  } else {
    DisableIfNeeded(c);
  }
}

// Called once the transforms are linked. The subtree takes over the new parent's scene, while
// detaching to the root keeps the old one. The active state is then worked out again, so moving an
// active object under an inactive one disables its components.
void World::SetParent(Transform& child, Transform* parent) {
  GameObject& go = *child.gameObject();
  if (parent != nullptr) {
    const int handle = parent->gameObject()->sceneHandle_;
    auto assign = [](GameObject& g, int h) { g.sceneHandle_ = h; };
    SetSceneRecursive(go, handle, assign);
  }
  go.UpdateActiveInHierarchy(parent == nullptr || parent->gameObject()->activeInHierarchy_);
}

void World::BeginConstruction() { ++constructionDepth_; }

void World::EndConstruction() {
  // Only the outermost end wakes anything: after two begins, the first end brings the depth to 1
  // and returns. An end without a begin is ignored.
  if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
  // Awake and OnEnable per component, in creation order, once the batch is complete.
  for (std::size_t i = 0; i < pendingWake_.size(); ++i) {
    // Read by index, as an Awake that builds a batch of its own adds to this list and clears it
    // when that batch ends.
    Component* c = pendingWake_[i];
    // An object switched off during the batch is passed over here, and Activate wakes it later.
    if (c == nullptr || c->destroyed_ || !c->gameObject_->activeInHierarchy_) continue;
    Wake(*c);
  }
  pendingWake_.clear();
}

void World::Destroy(Object& obj, float delaySeconds) {
  if (delaySeconds > 0.0f) {
    // A delayed target is not marked, so it lives on normally until its time. At time 10 a delay
    // of 2.5 makes it due at 12.5, counted in scaled time.
    pendingDestroy_.push_back({Ref<Object>(&obj), app_.time().time + delaySeconds});
    return;
  }
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    if (go->destroyPending_ || go->destroyed_) return;
    MarkDestroy(*go);
  } else if (auto* c = dynamic_cast<Component*>(&obj)) {
    if (dynamic_cast<Transform*>(c) != nullptr) {
      Debug::LogError("Destroying the transform component is not permitted. Destroy the object instead.", c);
      return;
    }
    if (c->destroyPending_ || c->destroyed_) return;
    // Only marked here; the callbacks run in FlushDestroyed. Until then Wake and Deliver skip it,
    // and a repeated request is dropped.
    c->destroyPending_ = true;
  } else {
    return;  // assets owned elsewhere
  }
  pendingDestroy_.push_back({Ref<Object>(&obj), app_.time().time});
}

void World::MarkDestroy(GameObject& go) {
  go.destroyPending_ = true;
  for (auto& c : go.components_) c->destroyPending_ = true;
  for (Transform* child : go.transform_->children()) MarkDestroy(*child->gameObject());
}

void World::DestroyImmediate(Object& obj) {
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    DestroyNow(*go);
  } else if (auto* c = dynamic_cast<Component*>(&obj)) {
    if (dynamic_cast<Transform*>(c) == nullptr) DestroyComponentNow(*c);
  }
  Compact();
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyPending_ = true;
  DisableIfNeeded(c);
  // A component that never had Awake gets no OnDestroy either.
  if (c.awoken_) Guarded(c, [&] { c.OnDestroy(); });
  app_.scheduler().StopOwnedBy(&c);
  c.destroyed_ = true;
  app_.registry().Remove(c);
  needsCompact_ = true;
  // A component destroyed alone leaves its object's list; the object's own
  // destruction frees its components together.
  GameObject& go = *c.gameObject_;
  if (!go.destroyed_) {
    auto it = std::find_if(go.components_.begin(), go.components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it != go.components_.end()) {
      // Kept alive in the graveyard, since a walk may still hold a pointer to it; Compact frees
      // it.
      graveyard_.push_back(std::move(*it));
      go.components_.erase(it);
    }
  }
}

void World::DestroyNow(GameObject& go) {
  if (go.destroyed_) return;
  go.destroyPending_ = true;
  // A copy, because each child takes itself out of this list as it is destroyed.
  const std::vector<Transform*> children = go.transform_->children();
  for (Transform* child : children) DestroyNow(*child->gameObject());
  // Runs from last to first, so the transform, added first, is still usable in the other
  // components' OnDestroy.
  for (std::size_t i = go.components_.size(); i-- > 0;) {
    Component& c = *go.components_[i];
    if (c.destroyed_) continue;
    c.destroyPending_ = true;
    DisableIfNeeded(c);
    if (c.awoken_ && dynamic_cast<Transform*>(&c) == nullptr) Guarded(c, [&] { c.OnDestroy(); });
    app_.scheduler().StopOwnedBy(&c);
    c.destroyed_ = true;
    app_.registry().Remove(c);
  }
  if (Transform* parent = go.transform_->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), go.transform_), siblings.end());
    go.transform_->parent_ = nullptr;
    // Cached world values were built on the parent that has just been unlinked.
    go.transform_->Invalidate();
  }
  go.destroyed_ = true;
  go.activeInHierarchy_ = false;
  app_.registry().Remove(go);
  needsCompact_ = true;
}

void World::DontDestroyOnLoad(GameObject& go) {
  if (go.transform_->parent() != nullptr) {
    Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.",
                      &go);
    return;
  }
  auto assign = [](GameObject& g, int h) { g.sceneHandle_ = h; };
  // The new handle no longer matches any loaded scene's, so DestroySceneObjects for the old scene
  // passes the subtree by.
  SetSceneRecursive(go, SceneSystem::kDontDestroyOnLoadHandle, assign);
}

void World::DestroySceneObjects(int sceneHandle) {
  // Roots are collected first, as callbacks may add to objects_ during destruction. Children need
  // no entry, since DestroyNow descends to them.
  std::vector<GameObject*> roots;
  for (const auto& go : objects_)
    if (!go->destroyed_ && go->sceneHandle_ == sceneHandle && go->transform_->parent() == nullptr)
      roots.push_back(go.get());
  for (GameObject* go : roots) DestroyNow(*go);
  Compact();
}

void World::DestroyAll() {
  std::vector<GameObject*> roots;
  for (const auto& go : objects_)
    if (!go->destroyed_ && go->transform_->parent() == nullptr) roots.push_back(go.get());
  for (GameObject* go : roots) DestroyNow(*go);
  pendingDestroy_.clear();
  Compact();
}

void World::FlushDestroyed(double now) {
  // Destruction can schedule more destruction (OnDestroy destroying another object).
  for (int pass = 0; pass < 16 && !pendingDestroy_.empty(); ++pass) {
    std::vector<Object*>& due = dueScratch_;
    std::vector<PendingDestroy>& later = laterScratch_;
    due.clear();
    later.clear();
    for (auto& p : pendingDestroy_) {
      Object* target = p.target.Get();
      if (target == nullptr) continue;
      // With now at 12, an entry due at 11.5 is destroyed and one due at 12.5 waits. Entries whose
      // target is already gone have been dropped above.
      if (p.due <= now) {
        due.push_back(target);
      } else {
        later.push_back(p);
      }
    }
    // Swapped before any callback runs, so a Destroy called from OnDestroy lands in the live queue
    // and is looked at in the next pass. After 16 passes the rest waits for the next flush.
    pendingDestroy_.swap(later);
    if (due.empty()) break;
    // Taken out while destroying: an OnDestroy that flushes again gets a list of its own.
    std::vector<Object*> dueNow;
    dueNow.swap(due);
    for (Object* target : dueNow) {
      // An earlier entry may have taken this one with it, such as an object listed before its own
      // component.
      if (!Ref<Object>(target)) continue;
      if (auto* go = dynamic_cast<GameObject*>(target)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyComponentNow(*c);
      }
    }
    dueNow.swap(dueScratch_);
  }
  Compact();
}

void World::Compact() {
  if (iterating_ > 0 || !needsCompact_) return;
  needsCompact_ = false;
  std::erase_if(fixedUpdaters_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(updaters_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(lateUpdaters_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(attached_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(guiDrawers_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(startable_, [](const Component* c) { return c->destroyed_; });
  std::erase_if(startableLater_, [](const Component* c) { return c->destroyed_; });
  pendingWake_.erase(std::remove_if(pendingWake_.begin(), pendingWake_.end(),
                                    [](Component* c) { return c == nullptr || c->destroyed_; }),
                     pendingWake_.end());
  // A pooled object that still has just its transform and its component waits for reuse.
  constexpr std::size_t kMaxPooled = 64;
  for (auto& go : objects_) {
    if (!go->destroyed_ || go->pooledType_ == 0 || pooled_.size() >= kMaxPooled) continue;
    if (go->components_.size() == 2 && go->components_[1]->typeNumber_ == go->pooledType_)
      pooled_.push_back(std::move(go));
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const auto& go) { return go == nullptr || go->destroyed_; }),
                 objects_.end());
  graveyard_.clear();
}

template <class Fn>
void World::ForEachBehaviour(std::vector<Component*>& list, Fn&& fn) {
  // In a large scene a pass reads each component and its object long after the last pass
  // pushed them out of the nearer caches, each miss waiting on the one before: both are
  // asked for a few components ahead (the object once its component has arrived). The
  // component's flags lie a line or two past its start, where the call's table is.
  constexpr std::size_t kComponentsAhead = 8;
  constexpr std::size_t kObjectsAhead = 4;
  ++iterating_;
  // Components added meanwhile wait for the next pass; the list grows only at its end.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kComponentsAhead < n) {
      const Component* ahead = list[i + kComponentsAhead];
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->enabled_);
    }
    if (i + kObjectsAhead < n)
      if (const GameObject* go = list[i + kObjectsAhead]->gameObject_)
        __builtin_prefetch(&go->activeInHierarchy_);
    Component* c = list[i];
    if (c->destroyed_ || !c->started_ || !c->isActiveAndEnabled()) continue;
    Guarded(*c, [&] { fn(*c); });
  }
  --iterating_;
  Compact();
}

// One forward walk in creation order: a component created, woken or enabled by a
// Start further down the list starts in this pass, one further up in the next.
void World::RunStarts() {
  // A Start that ticks the application leaves the list to the pass already walking it.
  if (startable_.empty() || startPassRunning_) return;
  startPassRunning_ = true;
  ++iterating_;
  // The size is read on every step because a Start can insert entries ahead of the cursor.
  for (startCursor_ = 0; startCursor_ < startable_.size(); ++startCursor_) {
    Component* c = startable_[startCursor_];
    // Cleared before the checks, so a component skipped for being disabled can be queued again
    // when it is enabled.
    c->queuedToStart_ = false;
    if (c->destroyed_ || c->started_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    Guarded(*c, [&] { c->Start(); });
  }
  startPassRunning_ = false;
  --iterating_;
  // The walk reached every entry: each one started or stopped being startable.
  startable_.clear();
  for (Component* c : startableLater_) {  // no pass runs now, so none is added meanwhile
    c->queuedToStart_ = false;
    // With the pass over, this inserts into startable_ for the next RunStarts; the flag had to be
    // cleared first or the call would return at once.
    QueueStart(*c);
  }
  startableLater_.clear();
  Compact();
}

void World::RunFixedUpdate() {
  ForEachBehaviour(fixedUpdaters_, [](Component& c) { c.FixedUpdate(); });
}
void World::RunUpdate() {
  ForEachBehaviour(updaters_, [](Component& c) { c.Update(); });
}
void World::RunLateUpdate() {
  ForEachBehaviour(lateUpdaters_, [](Component& c) { c.LateUpdate(); });
}

void World::RunGui() {
  const auto drawing = [](const Component* c) {
    return !c->destroyed_ && c->started_ && c->isActiveAndEnabled();
  };
  if (std::none_of(guiDrawers_.begin(), guiDrawers_.end(), drawing)) return;
  ++iterating_;
  // Drawers are walked twice, with guiPhase_ at 0 and then 1. Outside the walk it is -1 and
  // guiDrawer_ is null.
  for (int phase = 0; phase < 2; ++phase) {
    guiPhase_ = phase;
    // Drawers added during the pass wait for the next one.
    const std::size_t n = guiDrawers_.size();
    for (std::size_t i = 0; i < n; ++i) {
      Component* c = guiDrawers_[i];
      // Checked again for each drawer, as an earlier OnGUI may have disabled or destroyed it.
      if (!drawing(c)) continue;
      ++guiCalls_;
      guiDrawer_ = c;
      Guarded(*c, [&] { ComponentAs<IGuiDrawer>(*c)->OnGUI(); });
    }
  }
  guiPhase_ = -1;
  guiDrawer_ = nullptr;
  --iterating_;
  Compact();
}

void World::ForEachActive(const std::function<void(Component&)>& fn) {
  ++iterating_;
  const std::size_t n = attached_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = attached_[i];
    // Asks for Awake but not Start, so it also reaches components still waiting in the start
    // queue.
    if (c->destroyed_ || !c->awoken_ || !c->isActiveAndEnabled()) continue;
    Guarded(*c, [&] { fn(*c); });
  }
  --iterating_;
  Compact();
}

void World::DeliverMessage(GameObject& go, std::string_view method, bool toChildren) {
  // A handler may add components or destroy objects at once: nothing is freed until the
  // delivery is over.
  struct Walk {
    World& world;
    // Tied to scope, so the count drops even when an exception leaves a handler; handlers are not
    // wrapped in Guarded.
    explicit Walk(World& w) : world(w) { ++world.iterating_; }
    ~Walk() {
      --world.iterating_;
      world.Compact();
    }
  } walk(*this);
  Deliver(go, method, toChildren);
}

void World::Deliver(GameObject& go, std::string_view method, bool toChildren) {
  // A message to children skips inactive subtrees, while one sent to a single object reaches it
  // even when inactive.
  if (go.destroyed_ || (toChildren && !go.activeInHierarchy_)) return;
  // Components added meanwhile miss this message; ones destroyed meanwhile are skipped.
  const std::size_t n = go.components_.size();
  // The second limit matters when a handler destroys a component at once, which shortens the list.
  for (std::size_t i = 0; i < n && i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (!c.destroyPending_) c.HandleMessage(method);
  }
  if (!toChildren) return;
  const std::vector<Transform*> children = go.transform_->children();
  for (Transform* child : children) Deliver(*child->gameObject(), method, true);
}

// Inactive objects and those only marked for destruction are included; destroyed ones awaiting
// Compact are not.
std::vector<GameObject*> World::AllGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& go : objects_)
    if (!go->destroyed_) out.push_back(go.get());
  return out;
}

}  // namespace tarn::engine
