#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Task.h"

namespace tarn {

// Whether the analytics client may be called. The hosted services' dependency check can
// take long or never answer, so the gate turns it into three flags that only ever go
// from false to true, with callbacks waiting on each, and a watchdog that declares the
// client unavailable after 15 seconds of active time (a late positive answer still
// makes it available). Main thread only.
class FirebaseGate {
 public:
  FirebaseGate() = delete;

  static constexpr float CheckTimeoutSeconds = 15.0F;
  static constexpr std::string_view LoggerName = "FirebaseGate";

  // Start-up hook before the first scene: listens for the dependency check, once.
  static void StartCheck();
  // Start-up hook after the first scene has loaded: starts the watchdog and returns.
  static void StartWatchdog();

  // A verdict exists: the real result, or the watchdog's "unavailable".
  static bool IsChecked();
  static bool IsAvailable();
  // The real result of the dependency check has arrived.
  static bool IsResultReceived();

  // Each runs the callback now when its flag is set (with IsAvailable where it takes
  // one), otherwise once it is; an empty callback is ignored. A callback that throws is
  // logged and the others still run.
  static void WhenChecked(std::function<void(bool available)> callback);
  static void WhenResultReceived(std::function<void(bool available)> callback);
  static void WhenAvailable(std::function<void()> callback);

  // The dependency check's answer; only the first call counts.
  static void OnResult(bool available, const std::string& status);

 private:
  static void MarkChecked(bool available);
  static engine::Task<> RunWatchdog();
};

}  // namespace tarn
