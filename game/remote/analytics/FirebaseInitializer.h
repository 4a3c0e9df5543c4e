#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/remoteconfig/ClientTask.h"
#include "platform/remoteconfig/HostedApp.h"

namespace tarn {

class IFirebaseStatusWrapper {
 public:
  using HandlerId = std::uint64_t;
  virtual ~IFirebaseStatusWrapper() = default;
  virtual bool IsFirebaseFullyInited() const = 0;
  // 0 for an empty handler (ignored).
  virtual HandlerId SubscribeOnFirebaseFullyInited(std::function<void()> handler) = 0;
  virtual void UnsubscribeOnFirebaseFullyInited(HandlerId id) = 0;
};

// Whether the hosted services are fully initialised: set once, on the main thread,
// one frame after a successful dependency check.
class FirebaseStatusWrapper : public IFirebaseStatusWrapper {
 public:
  // The one instance; its members forward to the static ones.
  static IFirebaseStatusWrapper& Instance();

  static bool IsFullyInited();
  // Before the flag is set the handler waits for it; afterwards it runs at once
  // (guarded).
  static HandlerId Subscribe(std::function<void()> handler);
  static void Unsubscribe(HandlerId id);
  // Callable from any thread with a current application; the flag changes next frame.
  static void SetFullyInited();
  static void ResetState();

  bool IsFirebaseFullyInited() const override { return IsFullyInited(); }
  HandlerId SubscribeOnFirebaseFullyInited(std::function<void()> handler) override {
    return Subscribe(std::move(handler));
  }
  void UnsubscribeOnFirebaseFullyInited(HandlerId id) override { Unsubscribe(id); }

 private:
  static void ApplyFullyInited();
};

// The one dependency check of the hosted services per session, with callbacks that run
// once it has ended.
class FirebaseInitializer {
 public:
  FirebaseInitializer() = delete;

  static bool IsChecked();
  static bool IsAvailable();

  // Starts the check the first time; every call returns the same task.
  static platform::ClientTask<platform::DependencyStatus> CheckDependencies();
  // After the check: runs `callback(IsAvailable())` at once on this thread. Before: runs
  // it on the main thread when the check ends (starting the check when needed).
  static void WhenChecked(std::function<void(bool available)> callback);
  // The start-up hook before the first scene.
  static void StartOnLoad();
  static void ResetState();

 private:
  using Completion = platform::ClientTaskSource<platform::DependencyStatus>;
  static void OnDependenciesChecked(const std::shared_ptr<Completion>& check,
                                    const platform::ClientTask<platform::DependencyStatus>& task);
};

}  // namespace tarn
