#include "engine/core/Scheduler.h"

#include <map>
#include <memory_resource>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"

namespace tarn::engine {

namespace {

enum class Phase { Fixed, Frame, EndOfFrame };

Phase PhaseOf(detail::WaitKind kind) {
  switch (kind) {
    case detail::WaitKind::FixedStep:
      return Phase::Fixed;
    case detail::WaitKind::EndOfFrame:
      return Phase::EndOfFrame;
    default:
      return Phase::Frame;
  }
}

// What Time::time() reads: the fixed clock inside a fixed step.
float GameTime(const TimeState& t) { return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time); }

// A frame the scheduler owns: a routine or a forgotten task.
struct Root {
  Root(std::coroutine_handle<> frame, const Component* owner, std::string name)
      : frame(frame), owner(owner), name(std::move(name)) {}
  Root(Root&& other) noexcept
      : frame(std::exchange(other.frame, {})), owner(other.owner), name(std::move(other.name)) {}
  Root& operator=(Root&&) = delete;
  ~Root() {
    if (frame) frame.destroy();
  }
  std::coroutine_handle<> frame;
  const Component* owner;
  std::string name;
};

}  // namespace

struct Scheduler::Impl {
  Impl(Application& app, Scheduler& self) : app(app), self(self) {}

  Application& app;
  Scheduler& self;
  // The maps' nodes come from here and go back here, so a routine started and ended
  // every few frames (a gear change) costs no heap traffic once the pool has grown.
  // Declared before the maps: it must outlive them.
  std::pmr::unsynchronized_pool_resource nodes;
  // Keyed by registration order, which is the order of resumption.
  std::pmr::map<std::uint64_t, detail::WaitNode*> waits{&nodes};
  std::uint64_t nextWaitId = 1;
  std::pmr::map<std::uint64_t, Root> roots{&nodes};
  std::uint64_t nextRootId = 1;
  // Roots stopped while a coroutine runs: destroying them then could destroy the
  // running frame, so they go once the scheduler has control again.
  std::vector<Root> doomed;
  std::vector<Root> stopping;  // Stop's list, empty between calls
  int resuming = 0;

  void Register(detail::WaitNode& node) {
    const TimeState& t = app.time();
    node.scheduler = &self;
    node.id = nextWaitId++;
    node.frame = t.frameCount;
    node.start =
        node.kind == detail::WaitKind::SecondsRealtime ? static_cast<float>(t.unscaledTime) : GameTime(t);
    waits.emplace(node.id, &node);
  }

  bool Due(detail::WaitNode& node) const {
    const TimeState& t = app.time();
    const bool laterFrame = t.frameCount != node.frame;
    switch (node.kind) {
      case detail::WaitKind::FixedStep:
      case detail::WaitKind::EndOfFrame:
        return true;
      case detail::WaitKind::NextFrame:
        return laterFrame;
      case detail::WaitKind::Seconds:
        return laterFrame && GameTime(t) - node.start >= node.seconds;
      case detail::WaitKind::SecondsRealtime:
        return laterFrame && static_cast<float>(t.unscaledTime) - node.start >= node.seconds;
      case detail::WaitKind::Until:
        return laterFrame && node.predicate();
      case detail::WaitKind::While:
        return laterFrame && !node.predicate();
    }
    return false;
  }

  // Whether the waiting coroutine belongs to a routine that was stopped and waits
  // for its destruction.
  bool Stopped(const detail::WaitNode& node) const {
    const detail::PromiseBase* p = node.promise;
    if (p == nullptr) return false;
    while (p->parent != nullptr) p = p->parent;
    return p->owner == &self && roots.find(p->rootId) == roots.end();
  }

  // Resumes, in registration order, the waits of `phase` that are due; waits that
  // were registered during the pass wait for the next one. A stopped token resumes
  // a wait of any phase, with the cancellation.
  void RunPass(Phase phase) {
    const std::uint64_t cutoff = nextWaitId;
    std::uint64_t key = 0;
    for (;;) {
      auto it = waits.lower_bound(key);
      if (it == waits.end() || it->first >= cutoff) break;
      key = it->first + 1;
      // Counted as running even while only the predicate runs: it may stop routines.
      ++resuming;
      Step(*it->second, phase);
      if (--resuming == 0) FlushDoomed();
    }
  }

  void Step(detail::WaitNode& node, Phase phase) {
    if (Stopped(node)) return;
    const bool cancel = node.token.stop_requested();
    bool resume = cancel;
    if (!resume && PhaseOf(node.kind) == phase) {
      try {
        resume = Due(node);
      } catch (...) {
        node.error = std::current_exception();
        resume = true;
      }
      if (Stopped(node)) return;
    }
    if (!resume) return;
    waits.erase(node.id);
    node.scheduler = nullptr;
    node.canceled = cancel;
    node.handle.resume();
  }

  // Takes the matching roots out first: destroying a frame runs destructors that
  // may start or stop routines themselves.
  // The list is kept between calls (a routine stopped every few frames costs no heap
  // traffic); a stop from one of those destructors finds it taken and uses its own.
  template <class Match>
  void Stop(Match&& match) {
    std::vector<Root> stopped = std::move(stopping);
    stopped.clear();
    for (auto it = roots.begin(); it != roots.end();) {
      if (match(it->first, it->second)) {
        stopped.push_back(std::move(it->second));
        it = roots.erase(it);
      } else {
        ++it;
      }
    }
    if (resuming > 0) {
      for (Root& r : stopped) doomed.push_back(std::move(r));
    }
    stopped.clear();
    stopping = std::move(stopped);
  }

  void FlushDoomed() {
    while (!doomed.empty()) {
      std::vector<Root> batch = std::move(doomed);
      doomed.clear();
      batch.clear();
    }
  }

  std::uint64_t Adopt(std::coroutine_handle<> frame, detail::PromiseBase& promise, const Component* owner,
                      std::string&& name) {
    const std::uint64_t id = nextRootId++;
    if (frame.done()) {
      detail::ReportUnobserved(promise, owner);
      frame.destroy();
      return id;
    }
    promise.owner = &self;
    promise.rootId = id;
    roots.emplace(std::piecewise_construct, std::forward_as_tuple(id),
                  std::forward_as_tuple(frame, owner, std::move(name)));
    return id;
  }

  void Finished(detail::PromiseBase& promise) {
    auto it = roots.find(promise.rootId);
    if (it == roots.end()) return;      // stopped meanwhile; whoever took it frees it
    Root done = std::move(it->second);  // out first: a log handler may stop routines
    roots.erase(it);
    detail::ReportUnobserved(promise, done.owner);
  }
};

Scheduler::Scheduler(Application& app) : impl_(std::make_unique<Impl>(app, *this)) {}

Scheduler::~Scheduler() {
  Impl& s = *impl_;
  // Destroying a frame may create or forget others; keep going until none is left.
  while (!s.roots.empty() || !s.doomed.empty()) {
    s.FlushDoomed();
    std::pmr::map<std::uint64_t, Root> all = std::move(s.roots);
    s.roots.clear();
    all.clear();
  }
  // Tasks held elsewhere may outlive the application: their waits must not call back.
  for (auto& [id, node] : s.waits) node->scheduler = nullptr;
  s.waits.clear();
}

void Scheduler::RunFixedStep() { impl_->RunPass(Phase::Fixed); }
void Scheduler::RunFrame() { impl_->RunPass(Phase::Frame); }
void Scheduler::RunEndOfFrame() { impl_->RunPass(Phase::EndOfFrame); }

void Scheduler::StopOwnedBy(const Component* owner) {
  if (owner == nullptr) return;
  impl_->Stop([owner](std::uint64_t, const Root& r) { return r.owner == owner; });
}

std::size_t Scheduler::Suspended() const { return impl_->waits.size(); }

// ---- the hooks Task.h calls ----

namespace detail {

void RegisterWait(WaitNode& node) { Application::Require().scheduler().impl().Register(node); }

void UnregisterWait(WaitNode& node) noexcept {
  if (node.scheduler == nullptr) return;
  node.scheduler->impl().waits.erase(node.id);
  node.scheduler = nullptr;
}

void RootFinished(PromiseBase& promise) noexcept { promise.owner->impl().Finished(promise); }

void Adopt(std::coroutine_handle<> frame, PromiseBase& promise) {
  Application* app = Application::Current();
  if (app == nullptr) {
    if (frame.done()) {
      ReportUnobserved(promise, nullptr);
      frame.destroy();
    } else {
      promise.selfOwned = true;
    }
    return;
  }
  app->scheduler().impl().Adopt(frame, promise, nullptr, {});
}

}  // namespace detail

// ---- routines ----

Coroutine StartCoroutine(Component& owner, Task<> routine) {
  return StartCoroutine(owner, {}, std::move(routine));
}

Coroutine StartCoroutine(Component& owner, std::string name, Task<> routine) {
  auto frame = detail::TaskAccess::Release(routine);
  if (!frame) return {};
  const GameObject* go = owner.gameObject();
  if (go == nullptr || !go->activeInHierarchy()) {
    frame.destroy();
    Debug::LogError("Coroutine couldn't be started because the the game object '" +
                        (go != nullptr ? go->name() : owner.name()) + "' is inactive!",
                    &owner);
    return {};
  }
  return Coroutine(
      owner.application()->scheduler().impl().Adopt(frame, frame.promise(), &owner, std::move(name)));
}

void StopCoroutine(Component& owner, const Coroutine& routine) {
  if (!routine) return;
  owner.application()->scheduler().impl().Stop(
      [&](std::uint64_t id, const Root& r) { return id == routine.id() && r.owner == &owner; });
}

void StopCoroutine(Component& owner, std::string_view name) {
  if (name.empty()) return;  // unnamed routines are stopped through their handle
  owner.application()->scheduler().impl().Stop(
      [&](std::uint64_t, const Root& r) { return r.owner == &owner && r.name == name; });
}

void StopAllCoroutines(Component& owner) { owner.application()->scheduler().StopOwnedBy(&owner); }

}  // namespace tarn::engine
