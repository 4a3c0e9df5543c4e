/*
 * Runs the hosted services' dependency check and publishes its outcome as flags, a shared task,
 * one-time callbacks and a separate "fully inited" signal. CheckDependencies starts the platform
 * call, whose continuation posts OnDependenciesChecked to the main thread; that sets the flags,
 * completes the task and then runs the pending callbacks. Success also goes to
 * FirebaseStatusWrapper, which raises its own flag through NextFrameCall. The two classes keep
 * separate static states, each with its own mutex, and run handlers only after releasing it, so a
 * handler may call back in.
 */
#include "game/remote/analytics/FirebaseInitializer.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/remote/NextFrameCall.h"
#include "game/remote/analytics/GuardedEvent.h"

namespace tarn {

using platform::ClientTask;
using platform::DependencyStatus;

// ---- FirebaseStatusWrapper ----

namespace {

struct StatusWrapperState {
  FirebaseStatusWrapper instance;
  // Guards the handler list, the ids and every change of the flag; the flag is atomic so that
  // IsFullyInited can read it without the lock.
  std::mutex Sync;
  std::atomic<bool> isFirebaseFullyInited{false};
  std::vector<std::pair<IFirebaseStatusWrapper::HandlerId, std::function<void()>>> onFirebaseFullyInited;
  // Incremented before use, so the first id is 1 and 0 stays free for ignored handlers. ResetState
  // does not rewind it, so an old id cannot match a newer subscription.
  IFirebaseStatusWrapper::HandlerId nextId = 0;
};

StatusWrapperState& Wrapper() { return engine::Statics<StatusWrapperState>(); }

}  // namespace

IFirebaseStatusWrapper& FirebaseStatusWrapper::Instance() { return Wrapper().instance; }

bool FirebaseStatusWrapper::IsFullyInited() { return Wrapper().isFirebaseFullyInited.load(); }

FirebaseStatusWrapper::HandlerId FirebaseStatusWrapper::Subscribe(std::function<void()> handler) {
  if (!handler) return 0;
  StatusWrapperState& state = Wrapper();
  HandlerId id = 0;
  {
    std::lock_guard lock(state.Sync);
    id = ++state.nextId;
    // Tested under the lock ApplyFullyInited holds while it raises the flag and takes the list. A
    // handler therefore either lands in the list in time or runs below, and is never lost or run
    // twice.
    if (!state.isFirebaseFullyInited.load()) {
      state.onFirebaseFullyInited.emplace_back(id, std::move(handler));
      return id;
    }
  }
  // This handler was never listed, so passing its id to Unsubscribe later removes nothing.
  RunGuarded(handler);
  return id;
}

void FirebaseStatusWrapper::Unsubscribe(HandlerId id) {
  StatusWrapperState& state = Wrapper();
  std::lock_guard lock(state.Sync);
  auto& handlers = state.onFirebaseFullyInited;
  // An id of 0 or of a handler that has already run matches nothing. A handler that
  // ApplyFullyInited has already moved out of the list still runs.
  std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

void FirebaseStatusWrapper::SetFullyInited() { NextFrameCall::Add(&FirebaseStatusWrapper::ApplyFullyInited); }

void FirebaseStatusWrapper::ApplyFullyInited() {
  StatusWrapperState& state = Wrapper();
  std::vector<std::pair<HandlerId, std::function<void()>>> handlers;
  {
    std::lock_guard lock(state.Sync);
    // SetFullyInited may queue this more than once; only the first call raises the flag and runs
    // the handlers.
    if (state.isFirebaseFullyInited.load()) return;
    state.isFirebaseFullyInited.store(true);
    handlers.swap(state.onFirebaseFullyInited);
  }
  engine::Debug::Log("Firebase services are fully initialized");
  for (auto& [id, handler] : handlers) RunGuarded(handler);
}

void FirebaseStatusWrapper::ResetState() {
  StatusWrapperState& state = Wrapper();
  std::lock_guard lock(state.Sync);
  state.isFirebaseFullyInited.store(false);
  state.onFirebaseFullyInited.clear();
}

// ---- FirebaseInitializer ----

namespace {

struct InitializerState {
  std::mutex sync;
  std::vector<std::function<void(bool)>> pendingCallbacks;
  // Also the identity of the current check: OnDependenciesChecked compares against it to drop an
  // answer that belongs to a check ResetState has discarded.
  std::shared_ptr<platform::ClientTaskSource<DependencyStatus>> dependencyCheck;
  std::atomic<bool> isChecked{false};
  std::atomic<bool> isAvailable{false};
};

InitializerState& Initializer() { return engine::Statics<InitializerState>(); }

}  // namespace

bool FirebaseInitializer::IsChecked() { return Initializer().isChecked.load(); }
bool FirebaseInitializer::IsAvailable() { return Initializer().isAvailable.load(); }

ClientTask<DependencyStatus> FirebaseInitializer::CheckDependencies() {
  InitializerState& state = Initializer();
  std::shared_ptr<Completion> check;
  {
    std::lock_guard lock(state.sync);
    if (state.dependencyCheck) return state.dependencyCheck->Task();
    check = std::make_shared<Completion>();
    // Stored before the platform is called, so callers arriving meanwhile share this check. The
    // lock is released first because the failure path below takes it again and std::mutex is not
    // recursive.
    state.dependencyCheck = check;
  }

  ClientTask<DependencyStatus> task;
  try {
    task = platform::HostedApp::CheckAndFixDependenciesAsync();
    if (!task.valid()) throw std::runtime_error("the dependency check returned no task");
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("Firebase dependency check failed to start: ") + e.what());
    // A failed start goes through the normal ending, so the flags are set and waiting callbacks
    // get false. It happens inside this call, and the returned task is already complete.
    OnDependenciesChecked(check, platform::CompletedTask(DependencyStatus::UnavailableOther));
    return check->Task();
  }
  // The answer may come on any thread; the check ends on the main thread.
  task.ContinueWith([mainThread = engine::Application::Require().mainThread(), check](const auto& ended) {
    // Holding `check` keeps the source alive even if ResetState drops it before the posted call
    // runs.
    mainThread->Post([check, ended] { OnDependenciesChecked(check, ended); });
  });
  return check->Task();
}

void FirebaseInitializer::OnDependenciesChecked(const std::shared_ptr<Completion>& check,
                                                const ClientTask<DependencyStatus>& task) {
  InitializerState& state = Initializer();
  {
    std::lock_guard lock(state.sync);
    // Ignores an answer for a check that is no longer current, and a second answer once the check
    // has ended.
    if (check != state.dependencyCheck || state.isChecked.load()) return;
  }

  bool available = false;
  const bool endedNormally = task.IsCompletedSuccessfully();
  // Result() is read only after a normal end; a canceled or faulted task counts as
  // UnavailableOther.
  const DependencyStatus status = endedNormally ? task.Result() : DependencyStatus::UnavailableOther;
  if (!endedNormally || status != DependencyStatus::Available) {
    const std::string reason = task.IsCanceled()  ? std::string("canceled")
                               : task.IsFaulted() ? platform::InnermostMessage(task.Exception())
                                                  : std::string(platform::ToString(status));
    engine::Debug::LogWarning(
        "Firebase dependencies are unavailable, Firebase is not used in this session: " + reason);
  } else {
    try {
      // An Available status is not enough: the default app instance must exist too. A null
      // instance or an exception while getting it leaves `available` false.
      if (platform::HostedApp::DefaultInstance()) {
        available = true;
      } else {
        engine::Debug::LogWarning(
            "Firebase is not used in this session: the default app instance is missing");
      }
    } catch (const std::exception& e) {
      engine::Debug::LogException(e);
      engine::Debug::LogWarning(
          std::string("Firebase is not used in this session: getting the default app instance failed: ") +
          e.what());
    }
  }

  // Stored before isChecked, so a thread that sees the check as ended also reads the final
  // availability.
  state.isAvailable.store(available);
  state.isChecked.store(true);

  // Keeps the task in step with IsAvailable: when the dependencies are Available but the app
  // instance is missing, the task still reports UnavailableOther.
  DependencyStatus result = DependencyStatus::UnavailableOther;
  if (available) {
    FirebaseStatusWrapper::SetFullyInited();
    result = DependencyStatus::Available;
  } else if (endedNormally && status != DependencyStatus::Available) {
    result = status;
  }
  // Completed after the flags are set, so code continuing from the task finds them final.
  check->TrySetResult(result);

  std::vector<std::function<void(bool)>> callbacks;
  {
    std::lock_guard lock(state.sync);
    // Taken after isChecked is set. WhenChecked tests the flag and appends under this same lock,
    // so a callback is either in the list now or sees the flag and runs directly.
    callbacks.swap(state.pendingCallbacks);
  }
  for (auto& callback : callbacks) RunGuarded([&] { callback(available); });
}

void FirebaseInitializer::WhenChecked(std::function<void(bool available)> callback) {
  if (!callback) return;
  InitializerState& state = Initializer();
  {
    std::unique_lock lock(state.sync);
    if (!state.isChecked.load()) {
      state.pendingCallbacks.push_back(std::move(callback));
      // CheckDependencies locks the same mutex, so holding it here would deadlock. The callback is
      // queued first because a failed start ends the check inside that call.
      lock.unlock();
      CheckDependencies();
      return;
    }
  }
  callback(state.isAvailable.load());
}

void FirebaseInitializer::StartOnLoad() { CheckDependencies(); }

void FirebaseInitializer::ResetState() {
  InitializerState& state = Initializer();
  {
    std::lock_guard lock(state.sync);
    // With the pointer gone, an answer still on its way no longer matches, and the next
    // CheckDependencies starts a new check.
    state.dependencyCheck.reset();
    state.pendingCallbacks.clear();
  }
  state.isChecked.store(false);
  state.isAvailable.store(false);
}

}  // namespace tarn
