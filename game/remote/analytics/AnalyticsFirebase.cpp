/*
 * Forwards the game's analytics events to the Firebase client and holds them in a bounded queue
 * until the availability check has ended. Subscribe connects Log to the analytics manager and asks
 * for the result of the check; Log sends at once or queues, and OnFirebaseChecked drains the queue
 * or discards it for the session. Send converts fields to client parameters and gives the screen
 * event its own path, with sampling and a different event name. All of these share one state
 * object, whose mutex covers just the queue and the unavailable flag.
 */
#include "game/remote/analytics/AnalyticsFirebase.h"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/device/Random.h"
#include "engine/text/Format.h"
#include "game/remote/RemoteConfig.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseInitializer.h"

namespace tarn {

namespace {

struct QueuedEvent {
  std::string event;
  std::optional<AnalyticsFields> fields;
};

struct AnalyticsFirebaseState {
  int screenViewReduceFactor = 1;
  bool collectScreenView = true;
  // Guards the queue and firebaseUnavailable; events are sent outside it.
  std::mutex pendingSync;
  std::deque<QueuedEvent> pendingEvents;
  bool firebaseUnavailable = false;
  std::atomic<bool> waitingForFirebase{false};
  engine::Subscription logSubscription;
};

AnalyticsFirebaseState& State() { return engine::Statics<AnalyticsFirebaseState>(); }

// False both before the check and after a failed one; Log tells the two apart by
// firebaseUnavailable.
bool ClientAvailable() { return FirebaseInitializer::IsChecked() && FirebaseInitializer::IsAvailable(); }

std::string TextOf(const AnalyticsFieldValue& value) {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(std::int64_t v) const { return std::to_string(v); }
    std::string operator()(float v) const { return engine::ToStringShortest(v); }
    std::string operator()(double v) const { return engine::ToStringShortest(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{}, value);
}

// Trimming comes first so that leading spaces do not use up the length limit.
std::string Clip(std::string_view text) {
  return Utf8Prefix(engine::Trim(text),
                    static_cast<std::size_t>(AnalyticsFirebase::param_value_length_limit));
}

}  // namespace

// Clears the queue and the check state, but keeps the sampling choice and the log subscription.
void AnalyticsFirebase::ResetState() {
  AnalyticsFirebaseState& state = State();
  {
    std::lock_guard lock(state.pendingSync);
    state.pendingEvents.clear();
    state.firebaseUnavailable = false;
  }
  state.waitingForFirebase = false;
}

void AnalyticsFirebase::Subscribe() {
  AnalyticsFirebaseState& state = State();
  engine::Debug::Log("Initialize Ormi Firebase Services");
  // Dropping the old subscription first keeps a repeated Subscribe from handling each event twice.
  state.logSubscription.Reset();
  state.logSubscription = AnalyticsManager::OnLogEvent().Subscribe(&AnalyticsFirebase::Log);

  RecomputeSampling();
  RemoteConfig::Update(&AnalyticsFirebase::RecomputeSampling);

  // exchange returns the previous value, so just the first caller registers the callback until
  // ResetState clears the flag.
  if (!state.waitingForFirebase.exchange(true))
    FirebaseInitializer::WhenChecked(&AnalyticsFirebase::OnFirebaseChecked);
}

// The current key wins, then the legacy key, then the locally set factor. The draw is made once
// here and holds for all screen views until the next recompute: with a factor of 4, one draw in
// four keeps them all and the other three drop them all.
void AnalyticsFirebase::RecomputeSampling() {
  AnalyticsFirebaseState& state = State();
  const int factor = RemoteConfig::GetInt(
      cutting_screen_view_key,
      RemoteConfig::GetInt(cutting_screen_view_legacy_key, state.screenViewReduceFactor));
  // One draw in `factor` (the same odds as drawing 1 from 1..factor).
  state.collectScreenView = factor <= 1 || engine::Random::Range(0, factor) == 0;
}

// Sets just the last fallback; a factor from remote configuration still takes precedence in the
// new draw.
void AnalyticsFirebase::ReduceScreenViewEventsByFactor(int factor) {
  State().screenViewReduceFactor = factor;
  RecomputeSampling();
}

bool AnalyticsFirebase::collectScreenView() { return State().collectScreenView; }
int AnalyticsFirebase::screenViewReduceFactor() { return State().screenViewReduceFactor; }

std::size_t AnalyticsFirebase::PendingCount() {
  AnalyticsFirebaseState& state = State();
  std::lock_guard lock(state.pendingSync);
  return state.pendingEvents.size();
}

void AnalyticsFirebase::Log(const std::string& event, const std::optional<AnalyticsFields>& fields) {
  if (ClientAvailable()) {
    // Older events go out before the new one, which keeps their order.
    SendQueue();
    Send(event, fields);
    return;
  }
  AnalyticsFirebaseState& state = State();
  {
    std::lock_guard lock(state.pendingSync);
    if (!state.firebaseUnavailable) {
      // A full queue gives up its oldest event, so the newest ones survive a long wait.
      if (state.pendingEvents.size() >= static_cast<std::size_t>(pending_events_limit))
        state.pendingEvents.pop_front();
      state.pendingEvents.push_back(QueuedEvent{event, fields});
    }
  }
  // The check may end between the first test and the push, after OnFirebaseChecked has already
  // drained the queue. Without this second test the event would stay there until another one is
  // logged.
  if (ClientAvailable()) SendQueue();
}

void AnalyticsFirebase::SendQueue() {
  AnalyticsFirebaseState& state = State();
  while (true) {
    // Each event is taken under the lock and sent outside it, so a Send that leads back to Log
    // does not block on the non-recursive mutex.
    QueuedEvent next;
    {
      std::lock_guard lock(state.pendingSync);
      if (state.pendingEvents.empty()) return;
      next = std::move(state.pendingEvents.front());
      state.pendingEvents.pop_front();
    }
    Send(next.event, next.fields);
  }
}

void AnalyticsFirebase::OnFirebaseChecked(bool available) {
  if (available) {
    SendQueue();
    return;
  }
  AnalyticsFirebaseState& state = State();
  std::size_t dropped = 0;
  {
    std::lock_guard lock(state.pendingSync);
    // The flag and the clearing share one lock: a concurrent Log either queues before it and is
    // counted as dropped, or sees the flag and queues nothing.
    state.firebaseUnavailable = true;
    dropped = state.pendingEvents.size();
    state.pendingEvents.clear();
  }
  engine::Debug::LogWarning(
      "Firebase is unavailable, analytics events are not sent in this session. Dropped: " +
      std::to_string(dropped));
}

// Numbers keep a numeric type, widened to 64-bit integer or double, and a missing value becomes 0.
// What remains is sent as clipped text, so true arrives as "True".
platform::AnalyticsParameter AnalyticsFirebase::Convert(const std::string& name,
                                                        const AnalyticsFieldValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return {name, std::int64_t{0}};
  if (const int* v = std::get_if<int>(&value)) return {name, std::int64_t{*v}};
  if (const std::int64_t* v = std::get_if<std::int64_t>(&value)) return {name, *v};
  if (const float* v = std::get_if<float>(&value)) return {name, static_cast<double>(*v)};
  if (const double* v = std::get_if<double>(&value)) return {name, *v};
  return {name, Clip(TextOf(value))};
}

std::string AnalyticsFirebase::ScreenName(const std::optional<AnalyticsFields>& fields) {
  std::string name;
  if (fields) {
    for (const auto& [key, value] : *fields) {
      // The first field with this name decides, even if its text is blank, in which case the
      // fallback name is used. A numeric value works too: 7 gives "7".
      if (key != default_field_name) continue;
      name = Clip(TextOf(value));
      break;
    }
  }
  if (!name.empty()) return name;
  engine::Debug::LogWarning("LogScreen without the \"message\" field, screen_view is sent as \"unknown\"");
  return std::string(fallback_screen_name);
}

void AnalyticsFirebase::Send(const std::string& event, const std::optional<AnalyticsFields>& fields) {
  // Exceptions end here, so one failing event does not stop SendQueue from sending the rest.
  try {
    const std::string name = Utf8Prefix(event, static_cast<std::size_t>(AnalyticsManager::event_name_limit));
    const std::shared_ptr<platform::IAnalyticsClient> client = FirebaseAnalytic::Client();
    if (!fields || fields->empty()) {
      client->LogEvent(name);
      return;
    }
    platform::AnalyticsParameters parameters;
    if (event != screen_event_name) {
      for (const auto& [key, value] : *fields) parameters.push_back(Convert(key, value));
      client->LogEvent(name, parameters);
      return;
    }
    // Sampling applies from this point on, so ordinary events, which returned above, are not
    // thinned out.
    if (!State().collectScreenView) return;
    parameters.emplace_back(std::string(FirebaseAnalytic::ScreenClassParam), FirebaseAnalytic::ScreenClass);
    parameters.emplace_back(std::string(FirebaseAnalytic::ScreenNameParam), ScreenName(fields));
    // The default field has already been sent as the screen name, so it is left out here.
    for (const auto& [key, value] : *fields)
      if (key != default_field_name) parameters.push_back(Convert(key, value));
    client->LogEvent(FirebaseAnalytic::ScreenViewEvent, parameters);
  } catch (const std::exception& e) {
    engine::Debug::LogException(e);
  }
}

}  // namespace tarn
