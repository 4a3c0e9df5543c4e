/*
 * Collects actions from other threads under a lock and runs them in one step of the frame loop.
 * Adding through the facade installs that step first if it is not there yet. The step holds its
 * own share of the queue, as does whoever took the handle, so neither has to look up the current
 * application's state to use it.
 */
#include "game/remote/NextFrameCall.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/remote/RemoteConfig.h"
#include "game/remote/RemoteConfigFetch.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/GuardedEvent.h"

namespace tarn {

namespace {

struct NextFrameCallState {
  std::shared_ptr<NextFrameCall::Queue> queue = std::make_shared<NextFrameCall::Queue>();
  engine::Subscription step;
};

NextFrameCallState& State() { return engine::Statics<NextFrameCallState>(); }

}  // namespace

void NextFrameCall::Queue::Add(std::function<void()> action) {
  if (!action) {
    engine::Debug::LogError("NextFrameCall Please remove call to empty Action");
    return;
  }
  std::lock_guard lock(Sync);
  pending.push_back(std::move(action));
}

// Swaps the lists under the lock but runs them outside it, so an action can call Add without
// blocking on the mutex. With A and B queued and A adding C, this drain runs A and B and the next
// one runs C.
void NextFrameCall::Queue::Drain() {
  {
    std::lock_guard lock(Sync);
    if (pending.empty()) return;
    pending.swap(running);
  }
  for (std::size_t i = 0; i < running.size(); ++i) RunGuarded(running[i]);
  running.clear();
}

std::size_t NextFrameCall::Queue::PendingCount() const {
  std::lock_guard lock(Sync);
  return pending.size();
}

void NextFrameCall::Queue::Clear() {
  std::lock_guard lock(Sync);
  pending.clear();
  running.clear();
}

void NextFrameCall::Add(std::function<void()> action) {
  // The start-up hooks normally install the drain; a queue used without them still runs.
  Install();
  State().queue->Add(std::move(action));
}

void NextFrameCall::Drain() { State().queue->Drain(); }

void NextFrameCall::Install() {
  NextFrameCallState& state = State();
  if (state.step) return;
  state.step = engine::Application::Require().AddFrameStep([queue = state.queue] { queue->Drain(); });
}

void NextFrameCall::InstallOnSubsystemRegistration() {
  // Actions left from an earlier run are dropped before the drain can reach them.
  State().queue->Clear();
  Install();
}

std::shared_ptr<NextFrameCall::Queue> NextFrameCall::Handle() { return State().queue; }

void NextFrameCall::InstallHooks(engine::Application& app) {
  using engine::StartupStage;
  app.AddStartupHook(StartupStage::SubsystemRegistration, [] {
    // The states are reset before the BeforeSceneLoad hook starts the initializer, which would
    // otherwise begin on old results.
    RemoteConfigFetch::ResetState();
    RemoteConfig::ResetState();
    FirebaseInitializer::ResetState();
    FirebaseStatusWrapper::ResetState();
    InstallOnSubsystemRegistration();
  });
  app.AddStartupHook(StartupStage::BeforeSceneLoad, [] {
    FirebaseInitializer::StartOnLoad();
    Install();
  });
  app.AddStartupHook(StartupStage::AfterSceneLoad, [] { Install(); });
}

}  // namespace tarn
