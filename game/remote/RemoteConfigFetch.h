#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/device/Clock.h"
#include "game/remote/analytics/GuardedEvent.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn {

class RemoteConfigFetchRunner;

enum class RemoteConfigFetchStatus {
  NotStarted = 0,
  Initializing = 1,
  Fetching = 2,
  WaitingRetry = 3,
  WaitingNetwork = 4,
  Fetched = 5,
  GaveUp = 6,
  Unavailable = 7,
};

enum class RemoteConfigFetchOutcome {
  Success = 0,
  Failed = 1,
  Timeout = 2,
  Hung = 3,
  HungLateSuccess = 4,
  NoNetwork = 5,
  Unavailable = 6,
  GaveUp = 7,
};

std::string_view ToString(RemoteConfigFetchStatus status);
std::string_view ToString(RemoteConfigFetchOutcome outcome);

// How one fetch attempt (or the runner as a whole) ended.
class RemoteConfigFetchResult {
 public:
  RemoteConfigFetchResult(RemoteConfigFetchOutcome outcome, int attempt, std::int64_t durationMs,
                          bool wasInBackground, bool manual, bool activated, bool networkReachable,
                          std::optional<platform::LastFetchStatus> lastFetchStatus,
                          std::optional<engine::DateTime> fetchTimeUtc, std::string error, bool willRetry,
                          float retryDelaySeconds);

  RemoteConfigFetchOutcome Outcome;
  int Attempt;
  std::int64_t DurationMs;
  bool WasInBackground;
  bool Manual;
  bool Activated;
  bool NetworkReachable;
  std::optional<platform::LastFetchStatus> LastFetchStatus;
  std::optional<engine::DateTime> FetchTimeUtc;
  std::string Error;  // empty: none
  bool WillRetry;
  float RetryDelaySeconds;
  // Real time since the application started, when the result was made.
  std::int64_t SinceLaunchMs;

  bool IsSuccess() const {
    return Outcome == RemoteConfigFetchOutcome::Success ||
           Outcome == RemoteConfigFetchOutcome::HungLateSuccess;
  }
  // "Success attempt=1 ms=5000 status=Success fetchTime=2025-01-01 00:00:05Z", for logs.
  std::string ToString() const;
};

// The in-house fetch policy's facade: its constants, status, last result and result event.
class RemoteConfigFetch {
 public:
  RemoteConfigFetch() = delete;

  static constexpr int FetchTimeoutMs = 20000;
  static constexpr int MinimumFetchIntervalMs = 0;
  static constexpr double WatchdogSeconds = 25.0;
  static constexpr double StepWatchdogSeconds = 10.0;
  static constexpr int MaxAutomaticAttempts = 4;
  static constexpr int MaxHangs = 2;
  static constexpr double RestartAfterBackgroundSeconds = 60.0;
  static constexpr double NetworkPollSeconds = 3.0;
  static constexpr float retryDelays[] = {30.0F, 60.0F, 120.0F};

  // NotStarted reads Unavailable while no service is attached on a platform that is
  // not mobile.
  static RemoteConfigFetchStatus Status();
  static const std::optional<RemoteConfigFetchResult>& LastResult();
  static bool IsActivated();
  static GuardedEvent<const RemoteConfigFetchResult&>& Fetched();

  static engine::TimeSpan CacheExpiration() { return engine::TimeSpan::Zero(); }
  static std::vector<float> RetryDelaysSeconds() { return {std::begin(retryDelays), std::end(retryDelays)}; }
  static float GetRetryDelay(int index);

  // Starts the service (and so the runner) when it can; false when the fetch is
  // unavailable here.
  static bool EnsureStarted();
  static void ReportUnavailable(const std::string& error);
  // A fetch outside the automatic ones; nothing in the game asks for one.
  static bool RequestFetch();
  static bool IsNetworkReachable();

  static void Attach(RemoteConfigFetchRunner* runner);
  static void MarkServiceAttached();
  static void SetStatus(RemoteConfigFetchStatus value);
  static void SetActivated();
  static void Raise(const RemoteConfigFetchResult& result);
  static RemoteConfigFetchRunner* Runner();
  static void ResetState();
};

}  // namespace tarn
