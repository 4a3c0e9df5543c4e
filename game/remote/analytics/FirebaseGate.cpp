/*
 * Turns one dependency check answer into three flags and three callback lists held in a single
 * static state. StartCheck hands OnResult to FirebaseInitializer, while StartWatchdog waits beside
 * it and calls MarkChecked(false) if no verdict exists when its time is up. Whichever comes first
 * sets IsChecked and runs the checked callbacks, once. The real answer may still follow a timeout,
 * and then OnResult serves the other two lists alone. There is no lock, so everything here relies
 * on running on one thread.
 */
#include "game/remote/analytics/FirebaseGate.h"

#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/text/Format.h"
#include "game/base/DebugLogger.h"
#include "game/core/services/ActiveTime.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/GuardedEvent.h"

namespace tarn {

namespace {

struct FirebaseGateState {
  DebugLogger Logger{std::string(FirebaseGate::LoggerName)};
  std::vector<std::function<void(bool)>> CheckedCallbacks;
  std::vector<std::function<void(bool)>> ResultCallbacks;
  std::vector<std::function<void()>> AvailableCallbacks;
  bool _started = false;
  bool watchdogStarted = false;
  bool IsChecked = false;
  bool IsAvailable = false;
  bool IsResultReceived = false;
};

FirebaseGateState& State() { return engine::Statics<FirebaseGateState>(); }

// Emptied before the first callback runs, so one that registers again is handled by
// the flags as they are now, never run twice from the old list.
template <class Fn, class... Args>
void RunAndClear(std::vector<Fn>& list, Args... args) {
  std::vector<Fn> copy;
  copy.swap(list);
  for (Fn& callback : copy) RunGuarded([&] { callback(args...); });
}

}  // namespace

bool FirebaseGate::IsChecked() { return State().IsChecked; }
bool FirebaseGate::IsAvailable() { return State().IsAvailable; }
bool FirebaseGate::IsResultReceived() { return State().IsResultReceived; }

void FirebaseGate::StartCheck() {
  FirebaseGateState& state = State();
  if (state._started) return;
  // Set before registering, because the initializer calls back at once when its check has already
  // ended.
  state._started = true;
  FirebaseInitializer::WhenChecked(
      [](bool available) { OnResult(available, available ? "Available" : "unavailable"); });
}

void FirebaseGate::StartWatchdog() {
  FirebaseGateState& state = State();
  if (state.watchdogStarted) return;
  state.watchdogStarted = true;
  RunWatchdog().Forget();
}

engine::Task<> FirebaseGate::RunWatchdog() {
  // The wait ends on a verdict or on the timeout, so the flag is read again below to tell which.
  co_await ActiveTime::WaitUntil([] { return IsChecked(); }, CheckTimeoutSeconds);
  if (IsChecked()) co_return;
  State().Logger.Error(
      engine::FormatString("No dependency check result in {0}s, continuing without Firebase until it arrives",
                           CheckTimeoutSeconds));
  // IsResultReceived stays false here, which is how a later OnResult still gets through.
  MarkChecked(false);
}

void FirebaseGate::MarkChecked(bool available) {
  FirebaseGateState& state = State();
  // Both flags are set before the callbacks run, so a callback that reads them or registers
  // another one sees the verdict.
  state.IsAvailable = available;
  state.IsChecked = true;
  RunAndClear(state.CheckedCallbacks, available);
}

void FirebaseGate::OnResult(bool available, const std::string& status) {
  FirebaseGateState& state = State();
  if (state.IsResultReceived) return;
  state.IsResultReceived = true;

  // Must be read before MarkChecked sets the flag below; true at this point means the watchdog
  // decided first.
  const bool afterTimeout = state.IsChecked;
  if (available) {
    state.Logger.Log("Firebase is available: " + status + (afterTimeout ? " (after the timeout)" : ""));
  } else {
    state.Logger.Error("Firebase is unavailable: " + status);
  }

  if (afterTimeout) {
    // A late "no" only confirms the timeout's verdict, so the checked callbacks hear nothing new
    // and the available ones keep waiting.
    if (!available) {
      RunAndClear(state.ResultCallbacks, false);
      return;
    }
    // With no answer after 15 seconds the checked callbacks got false; if true arrives at 20, they
    // are not called again, but the result callbacks get true and the available ones run.
    state.IsAvailable = true;
    RunAndClear(state.ResultCallbacks, true);
  } else {
    MarkChecked(available);
    RunAndClear(state.ResultCallbacks, available);
    if (!available) return;
  }
  RunAndClear(state.AvailableCallbacks);
}

void FirebaseGate::WhenChecked(std::function<void(bool available)> callback) {
  if (!callback) return;
  FirebaseGateState& state = State();
  if (state.IsChecked) {
    RunGuarded([&] { callback(state.IsAvailable); });
    return;
  }
  state.CheckedCallbacks.push_back(std::move(callback));
}

void FirebaseGate::WhenResultReceived(std::function<void(bool available)> callback) {
  if (!callback) return;
  FirebaseGateState& state = State();
  if (state.IsResultReceived) {
    // Once the result is in, IsAvailable equals it on both paths of OnResult, so no separate value
    // is kept.
    RunGuarded([&] { callback(state.IsAvailable); });
    return;
  }
  state.ResultCallbacks.push_back(std::move(callback));
}

void FirebaseGate::WhenAvailable(std::function<void()> callback) {
  if (!callback) return;
  FirebaseGateState& state = State();
  if (state.IsAvailable) {
    RunGuarded(callback);
    return;
  }
  state.AvailableCallbacks.push_back(std::move(callback));
}

}  // namespace tarn
