/*
 * Keeps the shared record of the configuration fetch: its status, last result, activation flag,
 * runner and result event. The runner writes here as it works, and the rest of the program reads
 * the record, subscribes to results or asks for a fetch. Starting goes through RemoteConfig, whose
 * real service creates the runner, which in turn attaches itself here. When no service attaches,
 * the fetch is reported as unavailable.
 */
#include "game/remote/RemoteConfigFetch.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/input/DeviceProfile.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"
#include "game/remote/RemoteConfig.h"
#include "game/remote/RemoteConfigFetchRunner.h"

namespace tarn {

std::string_view ToString(RemoteConfigFetchStatus status) {
  static constexpr engine::EnumName<RemoteConfigFetchStatus> kNames[] = {
      {RemoteConfigFetchStatus::NotStarted, "NotStarted"},
      {RemoteConfigFetchStatus::Initializing, "Initializing"},
      {RemoteConfigFetchStatus::Fetching, "Fetching"},
      {RemoteConfigFetchStatus::WaitingRetry, "WaitingRetry"},
      {RemoteConfigFetchStatus::WaitingNetwork, "WaitingNetwork"},
      {RemoteConfigFetchStatus::Fetched, "Fetched"},
      {RemoteConfigFetchStatus::GaveUp, "GaveUp"},
      {RemoteConfigFetchStatus::Unavailable, "Unavailable"},
  };
  return engine::EnumNameOr(status, kNames, "NotStarted");
}

std::string_view ToString(RemoteConfigFetchOutcome outcome) {
  static constexpr engine::EnumName<RemoteConfigFetchOutcome> kNames[] = {
      {RemoteConfigFetchOutcome::Success, "Success"},
      {RemoteConfigFetchOutcome::Failed, "Failed"},
      {RemoteConfigFetchOutcome::Timeout, "Timeout"},
      {RemoteConfigFetchOutcome::Hung, "Hung"},
      {RemoteConfigFetchOutcome::HungLateSuccess, "HungLateSuccess"},
      {RemoteConfigFetchOutcome::NoNetwork, "NoNetwork"},
      {RemoteConfigFetchOutcome::Unavailable, "Unavailable"},
      {RemoteConfigFetchOutcome::GaveUp, "GaveUp"},
  };
  return engine::EnumNameOr(outcome, kNames, "Failed");
}

// The launch time is read here and cut to whole milliseconds, so 5.4321 s after the start is kept
// as 5432. A result should therefore be built when the thing it reports happens.
RemoteConfigFetchResult::RemoteConfigFetchResult(RemoteConfigFetchOutcome outcome, int attempt,
                                                 std::int64_t durationMs, bool wasInBackground, bool manual,
                                                 bool activated, bool networkReachable,
                                                 std::optional<platform::LastFetchStatus> lastFetchStatus,
                                                 std::optional<engine::DateTime> fetchTimeUtc,
                                                 std::string error, bool willRetry, float retryDelaySeconds)
    : Outcome(outcome),
      Attempt(attempt),
      DurationMs(durationMs),
      WasInBackground(wasInBackground),
      Manual(manual),
      Activated(activated),
      NetworkReachable(networkReachable),
      LastFetchStatus(lastFetchStatus),
      FetchTimeUtc(fetchTimeUtc),
      Error(std::move(error)),
      WillRetry(willRetry),
      RetryDelaySeconds(retryDelaySeconds),
      SinceLaunchMs(static_cast<std::int64_t>(engine::Time::realtimeSinceStartupAsDouble() * 1000.0)) {}

// Optional parts appear just when they say something, which keeps a plain success short. A second
// attempt that was in the background and got canceled after 1200 ms reads "Failed attempt=2
// ms=1200 bg error=canceled" when the client gave no status or time. The error goes last because
// it is free text that may hold spaces.
std::string RemoteConfigFetchResult::ToString() const {
  std::string text(tarn::ToString(Outcome));
  text += " attempt=" + std::to_string(Attempt) + " ms=" + std::to_string(DurationMs);
  if (WasInBackground) text += " bg";
  if (Manual) text += " manual";
  if (Activated) text += " activated";
  if (!NetworkReachable) text += " offline";
  if (LastFetchStatus) text += " status=" + std::string(platform::ToString(*LastFetchStatus));
  if (FetchTimeUtc) text += " fetchTime=" + FetchTimeUtc->Format("u");
  if (WillRetry) text += " retry=" + engine::FormatString("{0}", RetryDelaySeconds) + "s";
  if (!Error.empty()) text += " error=" + Error;
  return text;
}

// ---- the facade ----

namespace {

struct FetchState {
  RemoteConfigFetchStatus status = RemoteConfigFetchStatus::NotStarted;
  std::optional<RemoteConfigFetchResult> lastResult;
  bool isActivated = false;
  // Set before the runner exists, since its creation can be put off to a later frame.
  bool serviceAttached = false;
  // Can be null while serviceAttached is true, so users of Runner() must check it.
  engine::Ref<RemoteConfigFetchRunner> runner;
  GuardedEvent<const RemoteConfigFetchResult&> fetched;
};

FetchState& State() { return engine::Statics<FetchState>(); }

}  // namespace

// Unavailable is computed for the reader here and not stored, so a later EnsureStarted still finds
// NotStarted and can make its own report.
RemoteConfigFetchStatus RemoteConfigFetch::Status() {
  const FetchState& state = State();
  if (state.status == RemoteConfigFetchStatus::NotStarted && !state.serviceAttached &&
      !engine::DeviceProfile::isMobilePlatform())
    return RemoteConfigFetchStatus::Unavailable;
  return state.status;
}

const std::optional<RemoteConfigFetchResult>& RemoteConfigFetch::LastResult() { return State().lastResult; }

bool RemoteConfigFetch::IsActivated() { return State().isActivated; }

GuardedEvent<const RemoteConfigFetchResult&>& RemoteConfigFetch::Fetched() { return State().fetched; }

// The index is clamped: 0 and below give 30 s, 1 gives 60 s, 2 and above give 120 s.
float RemoteConfigFetch::GetRetryDelay(int index) { return retryDelays[std::clamp(index, 0, 2)]; }

// Update() makes the service if there is none. On a mobile platform its constructor goes on to
// create the runner, which sets serviceAttached within the same call, so the flag tells afterwards
// whether a real service came up.
bool RemoteConfigFetch::EnsureStarted() {
  FetchState& state = State();
  if (state.status == RemoteConfigFetchStatus::Unavailable) return false;
  if (state.serviceAttached) return true;
  RemoteConfig::Update();
  // The status is read again because the start just made may already have ended as unavailable.
  if (state.serviceAttached && state.status != RemoteConfigFetchStatus::Unavailable) return true;
  engine::Debug::Log(std::string(RemoteConfigFetchRunner::log_prefix) + "unavailable on this platform");
  ReportUnavailable("not a mobile platform");
  return false;
}

// A repeated report is swallowed while the last result is already Unavailable, so listeners are
// not told twice in a row. Attempt 0 and duration 0 mark a result that belongs to no attempt.
void RemoteConfigFetch::ReportUnavailable(const std::string& error) {
  FetchState& state = State();
  if (state.lastResult && state.lastResult->Outcome == RemoteConfigFetchOutcome::Unavailable) return;
  state.status = RemoteConfigFetchStatus::Unavailable;
  Raise(RemoteConfigFetchResult(RemoteConfigFetchOutcome::Unavailable, 0, 0, false, false, false,
                                IsNetworkReachable(), std::nullopt, std::nullopt, error, false, 0.0F));
}

// False can mean that the fetch is unavailable, that the runner is not there yet, or that the
// runner refused.
bool RemoteConfigFetch::RequestFetch() {
  if (!EnsureStarted()) return false;
  RemoteConfigFetchRunner* runner = Runner();
  return runner != nullptr && runner->RequestFetch();
}

bool RemoteConfigFetch::IsNetworkReachable() {
  return engine::Network::internetReachability() != engine::NetworkReachability::NotReachable;
}

void RemoteConfigFetch::Attach(RemoteConfigFetchRunner* runner) {
  FetchState& state = State();
  state.serviceAttached = true;
  state.runner = runner;
  // Moves on from NotStarted alone, so attaching never overwrites a status that is further along,
  // such as Unavailable.
  if (state.status == RemoteConfigFetchStatus::NotStarted)
    state.status = RemoteConfigFetchStatus::Initializing;
}

// The part of Attach that needs no runner. It lets the status read Initializing while the runner's
// creation is still waiting for a later frame.
void RemoteConfigFetch::MarkServiceAttached() {
  FetchState& state = State();
  state.serviceAttached = true;
  if (state.status == RemoteConfigFetchStatus::NotStarted)
    state.status = RemoteConfigFetchStatus::Initializing;
}

void RemoteConfigFetch::SetStatus(RemoteConfigFetchStatus value) { State().status = value; }

void RemoteConfigFetch::SetActivated() { State().isActivated = true; }

// The result is stored before the handlers run, so a handler that reads LastResult() sees the one
// it was called with. A handler that throws is logged by the event and does not disturb the
// runner.
void RemoteConfigFetch::Raise(const RemoteConfigFetchResult& result) {
  FetchState& state = State();
  state.lastResult = result;
  state.fetched.Invoke(result);
}

RemoteConfigFetchRunner* RemoteConfigFetch::Runner() { return State().runner.Get(); }

// Drops the subscribers too, so a listener has to subscribe after the SubsystemRegistration hook
// that calls this.
void RemoteConfigFetch::ResetState() {
  FetchState& state = State();
  state.status = RemoteConfigFetchStatus::NotStarted;
  state.lastResult.reset();
  state.isActivated = false;
  state.serviceAttached = false;
  state.runner = nullptr;
  state.fetched.Clear();
}

}  // namespace tarn
