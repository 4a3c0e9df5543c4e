/*
 * Holds analytics events back until Firebase is fully initialised, then passes them on in the
 * order they came. SendEvent queues an event or, once the gate is open, sends what is still queued
 * and then the event itself; Open, run at once or by the Firebase status subscription, empties the
 * queue. Values are converted just before sending, so the queue holds them in their original
 * types. The failure tracker writes to the local log first and sends failures through the same
 * gate, so those from before Firebase is ready can be reported too.
 */
#include "game/remote/analytics/TenjinEventGate.h"

#include <exception>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/text/Format.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/TenjinProvider.h"

namespace tarn {

namespace {

struct QueuedEvent {
  std::string name;
  TenjinParams params;
};

// `lock` guards `queue` and `open` together: an event is either queued before the gate opens, and
// so found by Open's flush, or it sees the gate open and is sent directly.
struct EventGateState {
  std::mutex lock;
  std::deque<QueuedEvent> queue;
  bool open = false;
  bool subscribed = false;
};

EventGateState& Gate() { return engine::Statics<EventGateState>(); }

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

// Takes the id only if its task has already completed and does not wait for it, so an early
// failure is sent with "unknown" instead of holding up the caller.
std::string SessionId() {
  try {
    const auto task = FirebaseAnalytic::Client()->GetSessionIdAsync();
    if (task.valid() && task.IsCompletedSuccessfully()) return std::to_string(task.Result());
  } catch (const std::exception&) {
    // As the engine's analytics session cannot be read.
  }
  return "unknown";
}

}  // namespace

// An empty variant becomes 0 and a float widens to double. Texts are trimmed before the cut, so
// blanks around them do not use up the limit, which counts bytes: 120 bytes with 10 outer blanks
// become 110, then 100.
platform::AnalyticsParameters FirebaseParameterHelper::Convert(const TenjinParams& params) {
  platform::AnalyticsParameters converted;
  converted.reserve(params.size());
  for (const auto& [name, value] : params) {
    if (std::holds_alternative<std::monostate>(value)) {
      converted.emplace_back(name, 0);
    } else if (const int* i = std::get_if<int>(&value)) {
      converted.emplace_back(name, *i);
    } else if (const std::int64_t* l = std::get_if<std::int64_t>(&value)) {
      converted.emplace_back(name, static_cast<int>(*l));
    } else if (const float* f = std::get_if<float>(&value)) {
      converted.emplace_back(name, static_cast<double>(*f));
    } else if (const double* d = std::get_if<double>(&value)) {
      converted.emplace_back(name, *d);
    } else {
      std::string text = Trimmed(std::get<std::string>(value));
      if (text.size() > ParamValueLengthLimit) text.resize(ParamValueLengthLimit);
      converted.emplace_back(name, std::move(text));
    }
  }
  return converted;
}

// SendEvent comes through here too, so the first event subscribes if nothing called Prepare
// earlier. `subscribed` keeps later calls from adding a second subscription.
void FirebaseEventGate::Prepare() {
  EventGateState& gate = Gate();
  if (gate.subscribed) return;
  gate.subscribed = true;
  if (FirebaseStatusWrapper::IsFullyInited()) {
    Open();
    return;
  }
  FirebaseStatusWrapper::Subscribe([] { Open(); });
}

void FirebaseEventGate::Open() {
  {
    std::lock_guard guard(Gate().lock);
    Gate().open = true;
  }
  Flush();
}

std::size_t FirebaseEventGate::QueuedCount() {
  std::lock_guard guard(Gate().lock);
  return Gate().queue.size();
}

// Swaps the queue out under the lock and sends after releasing it. The mutex is not recursive, so
// a client that led back into SendEvent during a send would otherwise block on itself.
void FirebaseEventGate::Flush() {
  std::deque<QueuedEvent> queued;
  {
    std::lock_guard guard(Gate().lock);
    queued.swap(Gate().queue);
  }
  for (const QueuedEvent& event : queued) LogEvent(event.name, event.params);
}

void FirebaseEventGate::SendEvent(const std::string& name, const TenjinParams& params) {
  Prepare();
  EventGateState& gate = Gate();
  bool open = false;
  {
    std::lock_guard guard(gate.lock);
    open = gate.open;
    if (!open) {
      // A full queue gives up its oldest event: with 50 waiting, the 51st pushes out the first.
      if (gate.queue.size() >= MaxQueuedEvents) gate.queue.pop_front();
      gate.queue.push_back({name, params});
    }
  }
  if (!open) {
    engine::Debug::Log("[Tenjin] :: Firebase is not ready yet, event '" + name + "' queued.");
    return;
  }
  // Anything still queued goes first, to keep the order.
  Flush();
  LogEvent(name, params);
}

// An exception ends here as a warning and the event is not queued again, so one failing event does
// not keep Flush from sending the rest.
void FirebaseEventGate::LogEvent(const std::string& name, const TenjinParams& params) {
  try {
    const auto client = FirebaseAnalytic::Client();
    if (params.empty()) {
      client->LogEvent(name);
    } else {
      client->LogEvent(name, FirebaseParameterHelper::Convert(params));
    }
  } catch (const std::exception& e) {
    engine::Debug::LogWarning("[Tenjin] :: Firebase event '" + name + "' was not sent: " + e.what());
  }
}

void TenjinSdkInitTracker::Error(std::string_view stage, std::string_view status,
                                 const std::string& message) {
  engine::Debug::LogError("[Tenjin] :: [" + std::string(stage) + "] " + std::string(status) + ": " + message);
  Send(stage, status, message, {});
}

void TenjinSdkInitTracker::Warning(std::string_view stage, std::string_view status,
                                   const std::string& message) {
  engine::Debug::LogWarning("[Tenjin] :: [" + std::string(stage) + "] " + std::string(status) + ": " +
                            message);
  Send(stage, status, message, {});
}

void TenjinSdkInitTracker::Attempt(const std::string& note) {
  engine::Debug::Log("[Tenjin] :: [attributionInfo] attempt_fail: " + note);
}

void TenjinSdkInitTracker::FinalFail(const std::string& reason, int attempts, std::int64_t waitMs,
                                     int session) {
  engine::Debug::LogWarning(
      "[Tenjin] :: [attributionInfo] final_fail: " + reason + " " +
      engine::FormatString("(attempts={0}, wait_ms={1}, session={2})", attempts, waitMs, session));
  Send(AttributionStage, FinalFailStatus, reason,
       {{"attr_attempts", attempts}, {"attr_wait_ms", waitMs}, {"attr_session", session}});
}

void TenjinSdkInitTracker::Send(std::string_view stage, std::string_view status, const std::string& message,
                                const TenjinParams& extra) {
  // Single failed attempts stay in the log; the final failure stands for them in analytics.
  if (status == AttemptStatus) return;
  try {
    TenjinParams params{{"sdk_version", std::string(TenjinProvider::Version)},
                        {"stage_name", std::string(stage)},
                        {"stage_status", std::string(status)},
                        {"platform", std::string("Android")},
                        {"session_id", SessionId()},
                        {"message", message}};
    params.insert(params.end(), extra.begin(), extra.end());
    FirebaseEventGate::SendEvent(std::string(ErrorEventName), params);
  } catch (const std::exception& e) {
    engine::Debug::LogWarning(std::string("[Tenjin] :: Tenjin_error was not sent: ") + e.what());
  }
}

}  // namespace tarn
