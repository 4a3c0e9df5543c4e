/*
 * Starts the attribution client and works out, over several launches if needed, where the install
 * came from. InitTenjin connects the client, SendAttributionInfo opens a session and
 * RequestAttribution asks for the data. OnAttributionInfoResponse finalises a reply, plans a retry
 * or ends the session, while Tick, driven by the callback object, handles due retries, timeouts
 * and the return of the network. The pending record carries progress across launches until
 * FinalizeAttribution has handed over the result and set the done key, which stops further
 * requests. Replies from other threads are posted to the main thread's queue, because the session
 * state is not locked.
 */
#include "game/remote/analytics/TenjinProvider.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/remote/analytics/FirebaseInitializer.h"
#include "game/remote/analytics/TenjinEventGate.h"

namespace tarn {

namespace {

using engine::PlayerPrefs;
using platform::AttributionData;

// State of this process; only `_pending` is a copy of something stored. For the times that start
// at -1.0, a negative value means not set, so code tests for < 0.0 or >= 0.0 before using them.
// `_pausedAt` is in real time, while the request, retry and deadline times are in ActiveTime
// seconds, and the two must not be mixed.
struct TenjinState {
  bool _initStarted = false;
  bool _initCompleted = false;
  bool _attributionResponseSeen = false;
  std::optional<AttributionData> _partialAttributionInfo;
  AttributionPending _pending;
  bool _pendingLoaded = false;
  bool _attrSessionStarted = false;
  bool _attrSessionRequested = false;
  bool _attrSessionFinished = false;
  bool _attrRequestInFlight = false;
  int _attrRequestId = 0;
  int _attrRequestCallbacks = 0;
  double _attrRequestStartedAt = 0.0;
  double _attrFirstRequestAt = -1.0;
  int _attrRetryIndex = 0;
  double _attrRetryAt = -1.0;
  bool _attrWaitingForNetwork = false;
  std::optional<std::string> _attrLastReason;
  double _partialDeadline = -1.0;
  std::int64_t _partialWaitMs = 0;
  bool _attrTickerRunning = false;
  double _pausedAt = -1.0;
  double _backgroundSeconds = 0.0;
  std::atomic<bool> _attributionLogged{false};
  std::atomic<int> _attributionRequests{0};
  bool _gaidReadEarly = false;
  std::shared_ptr<engine::MainThreadQueue> _mainQueue;
  std::thread::id _mainThreadId;
  double _initStartedAt = 0.0;
  bool _infoReceived = false;
  engine::Ref<TenjinCallbackObject> _callbackObject;
  engine::Event<const AttributionData&> onInfo;
  engine::Event<> onInitialized, onInitializedFailed;
  std::shared_ptr<TenjinSettings> settings;
};

TenjinState& S() { return engine::Statics<TenjinState>(); }

void Log(const std::string& text) { engine::Debug::Log("[Tenjin] :: " + text); }
void Warn(const std::string& text) { engine::Debug::LogWarning("[Tenjin] :: " + text); }

bool NetworkReachable() {
  return engine::Network::internetReachability() != engine::NetworkReachability::NotReachable;
}

// The attribution entries whose values may be logged; every other one (ids above all)
// is shown as "<redacted>".
bool LoggableKey(std::string_view key) {
  return key == "ad_network" || key == "campaign_id" || key == "campaign_name" || key == "site_id" ||
         key == "creative_name";
}

std::string ToJsonText(const AttributionData& data) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, value] : data) object[key] = value;
  return object.dump();
}

// The kept entries: a JSON object of texts; throws when it cannot be read.
AttributionData FromJsonText(const std::string& text) {
  const nlohmann::json object = nlohmann::json::parse(text);
  if (!object.is_object()) throw std::runtime_error("not a JSON object");
  AttributionData data;
  // A value that is not a text is kept as its JSON form, so a number 5 comes back as "5".
  for (const auto& [key, value] : object.items())
    data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return data;
}

}  // namespace

// ---- the public face ----

bool TenjinProvider::IsOrganicUser() {
  return !PlayerPrefs::HasKey(OrganicKey) || PlayerPrefs::GetInt(OrganicKey, 1) == 1;
}

void TenjinProvider::SetOrganicUser(bool organic) { PlayerPrefs::SetInt(OrganicKey, organic ? 1 : 0); }

// The asset is cached once loaded. While it is missing, each call tries again and logs the error,
// and Client gives null, which callers have to check.
std::shared_ptr<TenjinSettings> TenjinProvider::Settings() {
  TenjinState& state = S();
  if (!state.settings) {
    state.settings = engine::Resources::Load<TenjinSettings>(TenjinSettings::AssetPath);
    if (!state.settings) engine::Debug::LogError("[Tenjin] :: TenjinSettings asset is missing");
  }
  return state.settings;
}

std::shared_ptr<platform::IAttributionClient> TenjinProvider::Client() {
  const std::shared_ptr<TenjinSettings> settings = Settings();
  return settings ? platform::AttributionClient::GetInstance(settings->androidKey) : nullptr;
}

engine::Event<const AttributionData&>& TenjinProvider::OnAttributionInfoRecieved() { return S().onInfo; }
bool TenjinProvider::IsAttributionInfoRecieved() { return S()._infoReceived; }
engine::Event<>& TenjinProvider::OnInitialized() { return S().onInitialized; }
engine::Event<>& TenjinProvider::OnInitializedFailed() { return S().onInitializedFailed; }

// Both overloads drop the event when user tracking is limited or the settings are missing.
void TenjinProvider::SendEvent(const std::string& name) {
  const std::shared_ptr<TenjinSettings> settings = Settings();
  if (settings == nullptr || settings->limitUserTracking) return;
  if (const auto client = Client()) client->SendEvent(name);
}

void TenjinProvider::SendEvent(const std::string& name, int value) {
  const std::shared_ptr<TenjinSettings> settings = Settings();
  if (settings == nullptr || settings->limitUserTracking) return;
  if (const auto client = Client()) client->SendEvent(name, std::to_string(value));
}

std::string TenjinProvider::GetAnalyticsInstallationId() {
  const auto client = Client();
  return client ? client->GetAnalyticsInstallationId() : std::string();
}

std::string TenjinProvider::GetCustomerUserId() {
  const auto client = Client();
  return client ? client->GetCustomerUserId() : std::string();
}

void TenjinProvider::SetCustomerUserId(const std::string& id) {
  if (const auto client = Client()) client->SetCustomerUserId(id);
}

void TenjinProvider::ConnectWithCustomerUserId(const std::string& id) {
  if (const auto client = Client()) {
    // The id is set first, so that the connection is made with it in place.
    client->SetCustomerUserId(id);
    client->Connect();
  }
}

// ---- time ----

double TenjinProvider::ActiveTime() {
  const TenjinState& state = S();
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  double background = state._backgroundSeconds;
  if (state._pausedAt >= 0.0) background += std::max(0.0, now - state._pausedAt);
  return now - background;
}

// Counts from the first request of this process, not of the install, and gives 0 before that
// request. A first request at 4.0 s of active time gives 8500 at 12.5 s.
std::int64_t TenjinProvider::WaitMs() {
  const TenjinState& state = S();
  if (state._attrFirstRequestAt < 0.0) return 0;
  return std::max<std::int64_t>(
      0, static_cast<std::int64_t>((ActiveTime() - state._attrFirstRequestAt) * 1000.0));
}

// The key's presence decides, not its value. It is stored, so it ends the attribution work for
// later launches as well.
bool TenjinProvider::IsDone() { return PlayerPrefs::HasKey(TenjinFirstOpenCompleteKey); }

// ---- the record ----

AttributionPending TenjinProvider::LoadPending() {
  const std::string text = PlayerPrefs::GetString(AttributionPendingKey, "");
  if (text.empty()) return {};
  try {
    return engine::JsonUtility::FromJson<AttributionPending>(text);
  } catch (const std::exception& e) {
    Warn(std::string("TenjinAttributionPending cannot be read, starting over: ") + e.what());
  }
  return {};
}

void TenjinProvider::SavePending() {
  // After completion the record has been deleted; saving here would bring it back.
  if (IsDone()) return;
  PlayerPrefs::SetString(AttributionPendingKey, engine::JsonUtility::ToJson(S()._pending));
  PlayerPrefs::Save();
}

// ---- start ----

void TenjinProvider::InitTenjin() {
  TenjinState& state = S();
  state._mainQueue = engine::Application::Require().mainThread();
  state._mainThreadId = std::this_thread::get_id();
  if (state._initStarted) {
    RepeatedInit();
    return;
  }
  try {
    state._initStarted = true;
    state._initStartedAt = engine::Time::realtimeSinceStartupAsDouble();
    FirebaseEventGate::Prepare();
    Log(engine::FormatString("Start of initialize. Time: {0}", engine::Time::realtimeSinceStartup()));
    // The object from an earlier failed start is used again, so there is just one driving Tick.
    if (!state._callbackObject) {
      engine::GameObject* go = engine::GameObject::Create(std::string(TenjinCallbackObject::ObjectName));
      engine::DontDestroyOnLoad(go);
      state._callbackObject = go->AddComponent<TenjinCallbackObject>();
    }
    const std::shared_ptr<TenjinSettings> settings = Settings();
    const auto client = Client();
    if (settings == nullptr || client == nullptr)
      throw std::runtime_error("no attribution client for the settings");
    // The store type and the consent choice are handed over before Connect, so they are in place
    // when the client connects. With limited tracking the consent platform's answer decides;
    // otherwise the user is opted in.
    client->SetAppStoreType(settings->appStoreType);
    if (settings->limitUserTracking) {
      Log(engine::FormatString("Consent status {0}.", client->OptInOutUsingCMP()));
    } else {
      client->OptIn();
      Log("Set OptIn.");
      if (!state._gaidReadEarly) CheckAdvertisingId();
    }
    client->Connect();
    state._initCompleted = true;
    // Listeners are called once and then dropped. They run before attribution starts, so one that
    // subscribes to the attribution event here also gets a result kept from an earlier launch,
    // which SendAttributionInfo delivers at once.
    state.onInitialized.Invoke();
    state.onInitialized.Clear();
    Log(engine::FormatString("Initialized. Time: {0}", engine::Time::realtimeSinceStartup()));
    if (settings->sendAttributionInfo) SendAttributionInfo();
  } catch (const std::exception& e) {
    // Clearing the flag lets the next InitTenjin run the full start again instead of RepeatedInit.
    state._initStarted = false;
    state._initCompleted = false;
    TenjinSdkInitTracker::Error(
        "init", "fail",
        e.what() + engine::FormatString(" (since_init={0:F2}s)",
                                        engine::Time::realtimeSinceStartupAsDouble() - state._initStartedAt));
    state.onInitializedFailed.Invoke();
    state.onInitializedFailed.Clear();
  }
}

// A diagnostic check: the result goes nowhere but the log, and a failed read does not stop the
// start. The flag is set first, so a second start after a failure does not read the id again. An
// id of nothing but zeros and hyphens is treated like an empty one.
void TenjinProvider::CheckAdvertisingId() {
  S()._gaidReadEarly = true;
  try {
    std::string id;
    try {
      id = platform::AdvertisingIdClient::GetAdvertisingId();
    } catch (const std::exception& e) {
      TenjinSdkInitTracker::Error("GAID", "fail", e.what());
      return;
    }
    // The id itself is never logged.
    const bool zero = std::all_of(id.begin(), id.end(), [](char c) { return c == '0' || c == '-'; });
    if (id.empty() || zero) Warn("[GAID] :: GAID is empty or reset by user!");
  } catch (const std::exception& e) {
    Warn(std::string("[GAID] :: Check failed, continue init: ") + e.what());
  }
}

// The consent status is read again even if the first start has not completed, but connecting and
// asking for attribution need a completed one. A failure in one step is reported without stopping
// the next.
void TenjinProvider::RepeatedInit() {
  TenjinState& state = S();
  const std::shared_ptr<TenjinSettings> settings = Settings();
  const auto client = Client();
  if (settings == nullptr || client == nullptr) return;
  if (settings->limitUserTracking) {
    try {
      Log(engine::FormatString("Consent status {0} (repeated init).", client->OptInOutUsingCMP()));
    } catch (const std::exception& e) {
      TenjinSdkInitTracker::Error("init", "cmp_retry_fail", e.what());
    }
  }
  if (!state._initCompleted) return;
  try {
    client->Connect();
  } catch (const std::exception& e) {
    TenjinSdkInitTracker::Error("init", "reconnect_fail", e.what());
  }
  // A retry time that is set means a request is already planned; asking now would cut its delay
  // short.
  if (settings->sendAttributionInfo && !IsDone() && NetworkReachable() && state._attrRetryAt < 0.0) {
    Log("Repeated init while attribution is pending: request attribution again.");
    SendAttributionInfo();
  }
}

// ---- the attribution session ----

void TenjinProvider::SendAttributionInfo() {
  TenjinState& state = S();
  state._mainQueue = engine::Application::Require().mainThread();
  state._mainThreadId = std::this_thread::get_id();
  if (IsDone()) return;
  try {
    if (!state._attrSessionStarted) {
      state._attrSessionStarted = true;
      if (!BeginAttributionSession()) return;
    }
    RequestAttribution("init");
  } catch (const std::exception& e) {
    TenjinSdkInitTracker::Error(TenjinSdkInitTracker::AttributionStage, "fail", e.what());
  }
}

// Decides whether this launch asks at all. A result kept earlier is finalised instead of being
// requested again; next come the limits on age and sessions; last, the report left by the previous
// launch is sent and a new session is counted. Returns true only when a request should follow.
bool TenjinProvider::BeginAttributionSession() {
  TenjinState& state = S();
  if (!state._pendingLoaded) {
    state._pending = LoadPending();
    state._pendingLoaded = true;
  }
  AttributionPending& p = state._pending;
  if (!p.partialJson.empty()) {
    try {
      AttributionData kept = FromJsonText(p.partialJson);
      if (!kept.empty()) {
        const std::string kind = p.partialKind.empty() ? std::string(AttrKindPartial) : p.partialKind;
        Log("Sending attribution info (" + kind + ") kept from the previous session.");
        // The session number and wait stored with the data are passed on, so the event describes
        // the launch in which the data arrived, not this one.
        FinalizeAttribution(std::move(kept), kind, p.partialSession, p.partialWaitMs);
        return false;
      }
    } catch (const std::exception& e) {
      Warn(std::string("Kept attribution info cannot be read: ") + e.what());
      p.partialJson.clear();
    }
  }
  const std::int64_t now = engine::Clock::UtcNow().ToUnixTimeSeconds();
  // More than 604799 whole seconds means at least 604800, which is 7 days of 86400 s. The age
  // counts from the first request ever made, and 0 means there has been none, so an install that
  // was offline until now is not too old.
  const bool tooOld = p.firstRequestUnix > 0 && now - p.firstRequestUnix > 604799;
  // `requestSessions` counts only launches that got as far as a request, so launches spent offline
  // do not use up the limit. `gaveUp` is stored, which makes the decision final for later launches
  // and keeps its report from being set again.
  if (!p.gaveUp && (tooOld || p.requestSessions >= MaxAttributionSessions)) {
    p.gaveUp = true;
    p.lastReason = std::string(ReasonGaveUp);
    p.report = std::string(ReasonGaveUp);
    p.reportSession = p.sessions;
    p.reportWaitMs = 0;
    SavePending();
  }
  SendAttributionReport();
  if (p.gaveUp) {
    state._attrSessionFinished = true;
    Log(engine::FormatString("Attribution is not requested anymore: no result in {0} sessions with requests.",
                             p.requestSessions));
    return false;
  }
  // The count goes up before the session-end reason is saved, because that reason is stored under
  // the new session's number.
  p.sessions += 1;
  SaveSessionEndReason();
  return true;
}

void TenjinProvider::EnsureTicker() { S()._attrTickerRunning = true; }

// Starts one request, or notes why it cannot. A finished session or a request in flight ends the
// call, so the init, retry, network and resume triggers can overlap without doubling requests.
void TenjinProvider::RequestAttribution(std::string_view reason) {
  TenjinState& state = S();
  if (state._attrSessionFinished || IsDone()) return;
  const std::string why(reason);
  if (state._attrRequestInFlight) {
    Log("Attribution request (" + why + ") skipped: the previous request is in flight.");
    return;
  }
  // This request takes the place of a planned retry, which would otherwise fire as well.
  state._attrRetryAt = -1.0;
  if (!NetworkReachable()) {
    // Logged on entering the wait, not on each later attempt. Tick asks again once the network is
    // back, and since the counter below is not reached, waiting offline costs no request.
    if (!state._attrWaitingForNetwork) Log("Attribution request (" + why + ") waits for the network.");
    state._attrWaitingForNetwork = true;
    SaveSessionEndReason();
    EnsureTicker();
    return;
  }
  state._attrWaitingForNetwork = false;
  const int count = ++state._attributionRequests;
  if (count > MaxAttributionRequestsPerSession) {
    Log("Attribution request skipped: request limit for this session reached.");
    FinishAttributionSession(ReasonRequestLimit);
    return;
  }
  try {
    // The id, flag, counter and start time are set before the client is called, because a reply on
    // the main thread is handled at once, possibly before GetAttributionInfo returns, and is
    // checked against them.
    const int id = ++state._attrRequestId;
    state._attrRequestInFlight = true;
    state._attrRequestCallbacks = 0;
    state._attrRequestStartedAt = ActiveTime();
    if (state._attrFirstRequestAt < 0.0) state._attrFirstRequestAt = state._attrRequestStartedAt;
    AttributionPending& p = state._pending;
    if (p.firstRequestUnix == 0) p.firstRequestUnix = engine::Clock::UtcNow().ToUnixTimeSeconds();
    if (!state._attrSessionRequested) {
      state._attrSessionRequested = true;
      p.requestSessions += 1;
    }
    // Saved before the call, so that if the process dies while waiting, the next launch has a
    // reason to report.
    SaveSessionEndReason();
    EnsureTicker();
    Log(engine::FormatString("Start sending request to attribution info ({0}, request {1})...", why, id));
    const auto client = Client();
    if (client == nullptr) throw std::runtime_error("no attribution client");
    const std::shared_ptr<engine::MainThreadQueue> queue = state._mainQueue;
    const std::thread::id mainId = state._mainThreadId;
    engine::Application* app = engine::Application::Current();
    // A reply on the main thread of the same application is handled directly. Any other is posted
    // with its own copy of the data, as the reference may not outlive the callback.
    client->GetAttributionInfo([queue, mainId, app, id](const AttributionData& data) {
      if (std::this_thread::get_id() == mainId && engine::Application::Current() == app) {
        OnAttributionInfoResponse(data, id);
        return;
      }
      if (queue) queue->Post([data, id] { OnAttributionInfoResponse(data, id); });
    });
  } catch (const std::exception& e) {
    state._attrRequestInFlight = false;
    engine::Debug::LogError(std::string("[Tenjin] :: [attributionInfo] request failed: ") + e.what());
    FinishAttributionSession(ReasonException);
  }
}

void TenjinProvider::EndRequest() { S()._attrRequestInFlight = false; }

// Sorts a reply into four cases. No entries: wait for the request's next callback, and end the
// session after the last one. Nothing but the advertising id: retry. Other entries but no network,
// such as a campaign name alone: keep them and retry. A network that is not empty, such as
// "organic": finalise at once.
void TenjinProvider::OnAttributionInfoResponse(const AttributionData& data, int id) {
  TenjinState& state = S();
  if (IsDone()) {
    Log("Attribution info already sent, callback ignored.");
    return;
  }
  const bool empty = std::none_of(data.begin(), data.end(),
                                  [](const auto& entry) { return entry.first != AdvertisingIdKey; });
  const auto network = data.find(std::string(AdNetworkKey));
  const bool complete = !empty && network != data.end() && !network->second.empty();
  // One request can bring several callbacks, up to NativeAttemptsPerRequest. A reply that is no
  // longer current, for example after a timeout, still counts if it is complete and the session is
  // open; other late ones are ignored so they cannot disturb the newer request.
  const bool current = state._attrRequestInFlight && id == state._attrRequestId &&
                       state._attrRequestCallbacks < NativeAttemptsPerRequest;
  if (current) {
    ++state._attrRequestCallbacks;
  } else if (!(complete && !state._attrSessionFinished)) {
    Log(engine::FormatString("Attribution callback of finished request {0} ignored.", id));
    return;
  }
  const int n = state._attrRequestCallbacks;
  AttributionPending& p = state._pending;
  if (empty) {
    const std::string_view reason = data.empty() ? ReasonNoData : ReasonAdIdOnly;
    state._attrLastReason = std::string(reason);
    // Counted in the stored record, so the number sent later as `attr_attempts` adds up over
    // launches.
    p.emptyResponses += 1;
    p.lastReason = std::string(reason);
    p.reportWaitMs = WaitMs();
    SavePending();
    if (reason == ReasonNoData) {
      TenjinSdkInitTracker::Attempt(engine::FormatString("attempt_{0}", n));
      // True on the callback that brings n up to NativeAttemptsPerRequest; before that the request
      // stays in flight for the next one.
      if (n > NativeAttemptsPerRequest - 1) {
        EndRequest();
        FinishAttributionSession(reason);
      }
      return;
    }
    TenjinSdkInitTracker::Attempt(engine::FormatString("attempt_{0}_ad_id_only", n));
    EndRequest();
    ScheduleAttributionRetry();
    return;
  }
  for (const auto& [key, value] : data)
    Log("Attribution data: key [" + key + "], value [" +
        (LoggableKey(key) ? value : std::string("<redacted>")) + "]");
  state._attributionResponseSeen = true;
  if (!complete) {
    TenjinSdkInitTracker::Attempt(engine::FormatString("attempt_{0}_no_ad_network", n));
    KeepPartial(data);
    EndRequest();
    ScheduleAttributionRetry();
    return;
  }
  FinalizeAttribution(data, AttrKindFull, p.sessions, WaitMs());
}

// Keeps an incomplete result in memory for the fallback deadline and in the record for the next
// launch, without the advertising id.
void TenjinProvider::KeepPartial(const AttributionData& data) {
  TenjinState& state = S();
  AttributionData kept = data;
  kept.erase(std::string(AdvertisingIdKey));
  state._partialAttributionInfo = kept;
  state._partialWaitMs = WaitMs();
  // Only the first partial result sets the deadline. If it comes at 10 s, the deadline is 10 +
  // AttributionFallbackSeconds, and another at 15 s replaces the data but not the time, so
  // repeated partial replies cannot put off the sending.
  if (state._partialDeadline < 0.0) state._partialDeadline = ActiveTime() + AttributionFallbackSeconds;
  AttributionPending& p = state._pending;
  p.partialJson = ToJsonText(kept);
  p.partialKind = std::string(AttrKindPartial);
  p.partialSession = p.sessions;
  p.partialWaitMs = state._partialWaitMs;
  SavePending();
}

// Takes the next delay from the table. The index is not reset within a process, so each delay is
// used once, and running out of them ends the session. The request limit is checked here too, so
// that no retry is planned that RequestAttribution would refuse.
void TenjinProvider::ScheduleAttributionRetry() {
  TenjinState& state = S();
  if (state._attrSessionFinished || IsDone()) return;
  constexpr int delays = static_cast<int>(std::size(AttributionRetryDelays));
  if (state._attrRetryIndex >= delays) {
    FinishAttributionSession(state._attrLastReason.value_or(std::string(ReasonNoData)));
    return;
  }
  if (state._attributionRequests >= MaxAttributionRequestsPerSession) {
    FinishAttributionSession(ReasonRequestLimit);
    return;
  }
  const float delay = AttributionRetryDelays[state._attrRetryIndex++];
  state._attrRetryAt = ActiveTime() + delay;
  Log(engine::FormatString("Attribution is not final yet, next request in {0} s.", delay));
  EnsureTicker();
}

// Takes at most one action per call, in order of importance: the partial deadline, the request
// timeout, a due retry, then the return of the network. It stands still during a pause and
// switches itself off once the session is finished.
void TenjinProvider::Tick() {
  TenjinState& state = S();
  if (!state._attrTickerRunning || state._pausedAt >= 0.0) return;
  if (state._attrSessionFinished || IsDone()) {
    state._attrTickerRunning = false;
    return;
  }
  const double now = ActiveTime();
  // Checked before the timeout, so the kept data goes out even while a request is in flight;
  // finalising also ends that request.
  if (state._partialDeadline >= 0.0 && now >= state._partialDeadline) {
    state._partialDeadline = -1.0;
    if (state._partialAttributionInfo) {
      Warn("No ad_network in attribution info after timeout, sending what was received.");
      FinalizeAttribution(*state._partialAttributionInfo, AttrKindPartial, state._pending.sessions,
                          state._partialWaitMs);
    }
    return;
  }
  if (state._attrRequestInFlight && now - state._attrRequestStartedAt >= AttributionRequestTimeoutSeconds) {
    Warn(engine::FormatString("No final attribution response in {0} s.", AttributionRequestTimeoutSeconds));
    EndRequest();
    if (NetworkReachable()) {
      if (!state._attrLastReason) state._attrLastReason = std::string(ReasonNoData);
      ScheduleAttributionRetry();
    } else {
      // Losing the network is not counted as a failed attempt: no retry delay is used, and the
      // request is repeated when the connection returns.
      state._attrWaitingForNetwork = true;
      SaveSessionEndReason();
    }
    return;
  }
  if (state._attrRetryAt >= 0.0 && now >= state._attrRetryAt) {
    RequestAttribution("retry");
    return;
  }
  if (state._attrWaitingForNetwork && NetworkReachable()) RequestAttribution("network");
}

void TenjinProvider::OnPause(bool paused) {
  TenjinState& state = S();
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  if (paused) {
    // A repeated pause call keeps the first time, so the whole pause is counted.
    if (state._pausedAt < 0.0) state._pausedAt = now;
    SaveSessionEndReason();
    return;
  }
  if (state._pausedAt < 0.0) return;
  const double pause = std::max(0.0, now - state._pausedAt);
  state._backgroundSeconds += pause;
  // Must be cleared together with the addition above and before ActiveTime is used below;
  // otherwise a 30 s pause would be subtracted twice.
  state._pausedAt = -1.0;
  if (const auto client = Client(); client && state._initCompleted) client->Connect();
  if (!state._attrSessionStarted || state._attrSessionFinished || IsDone()) return;
  const bool retryWaiting = state._attrRetryAt >= 0.0 && ActiveTime() < state._attrRetryAt;
  // A short pause leaves the planned retry as it is. After a long one, or with no retry still
  // waiting, attribution is asked for right away; a request still in flight makes
  // RequestAttribution skip it.
  if (retryWaiting && pause < AttributionResumeRequestSeconds) return;
  RequestAttribution("resume");
}

// Stores a provisional report in advance, as the process may be ended in the background without
// notice. The next launch sends it, unless FinishAttributionSession has replaced it with the real
// reason or FinalizeAttribution has cleared it.
void TenjinProvider::SaveSessionEndReason() {
  TenjinState& state = S();
  AttributionPending& p = state._pending;
  if (!state._attrSessionStarted || state._attrSessionFinished || IsDone() || p.gaveUp) return;
  p.report = std::string(state._attrWaitingForNetwork ? ReasonNoNetwork : ReasonSessionEnded);
  p.reportSession = p.sessions;
  p.reportWaitMs = WaitMs();
  SavePending();
}

// Ends this process's session without a result. The finished flag is not stored, so the next
// launch may try again within the limits, and a partial result in the record is left for it.
void TenjinProvider::FinishAttributionSession(std::string_view reason) {
  TenjinState& state = S();
  if (IsDone() || state._attrSessionFinished) return;
  state._attrSessionFinished = true;
  state._attrRequestInFlight = false;
  state._attrRetryAt = -1.0;
  state._attrWaitingForNetwork = false;
  AttributionPending& p = state._pending;
  p.lastReason = std::string(reason);
  p.report = std::string(reason);
  p.reportSession = p.sessions;
  p.reportWaitMs = WaitMs();
  SavePending();
  SendAttributionReport();
}

void TenjinProvider::FinalizeAttribution(AttributionData data, std::string_view kind, int session,
                                         std::int64_t waitMs) {
  TenjinState& state = S();
  // Lets one result through per process, so a late full reply after a sent partial one changes
  // nothing.
  if (state._attributionLogged.exchange(true)) return;
  state._partialAttributionInfo.reset();
  state._partialDeadline = -1.0;
  state._attrSessionFinished = true;
  state._attrRequestInFlight = false;
  state._attrRetryAt = -1.0;
  state._attrWaitingForNetwork = false;

  data.erase(std::string(AdvertisingIdKey));
  const auto network = data.find(std::string(AdNetworkKey));
  // Without a network the stored organic status stays as it was.
  if (network != data.end()) SetOrganicUser(network->second == "organic");

  TenjinParams params;
  for (const auto& [key, value] : data) params.emplace_back(key, value);
  AttributionPending& p = state._pending;
  params.emplace_back("attr_attempts", p.emptyResponses);
  params.emplace_back("attr_wait_ms", waitMs);
  params.emplace_back("attr_session", session);
  params.emplace_back("attr_kind", std::string(kind));
  // A result makes the provisional session-end report obsolete; left in place, it could be sent as
  // a failure on the next launch.
  p.report.clear();
  if (kind == AttrKindFull) p.partialJson.clear();
  SavePending();

  const std::string kindText(kind);
  const std::optional<std::string> adNetwork =
      network != data.end() ? std::optional<std::string>(network->second) : std::nullopt;
  const std::string kept = ToJsonText(data);
  // Everything is captured by value, so the check may answer after this method has returned.
  FirebaseInitializer::WhenChecked([params, kindText, adNetwork, kept, session, waitMs](bool available) {
    if (IsDone()) return;
    AttributionPending& pending = S()._pending;
    if (!available) {
      // The record's partial fields also hold a full result here, with `partialKind` telling which
      // it is. BeginAttributionSession finalises it on the next launch, as the done key is not
      // set.
      pending.partialJson = kept;
      pending.partialKind = kindText;
      pending.partialSession = session;
      pending.partialWaitMs = waitMs;
      SavePending();
      Warn("Firebase is unavailable in this session, attribution info will be sent on the next launch.");
      return;
    }
    FirebaseEventGate::SendEvent(std::string(AttributionEventName), params);
    // The done key is set after the event is handed over, and the record is removed with it; from
    // here on SavePending does nothing.
    PlayerPrefs::SetInt(TenjinFirstOpenCompleteKey, 1);
    PlayerPrefs::DeleteKey(AttributionPendingKey);
    PlayerPrefs::Save();
    Log("Sending attribution info is complete.");
    if (adNetwork) {
      FirebaseEventGate::SendEvent(*adNetwork == "organic" ? "OrganicUser" : "NotOrganicUser",
                                   {{std::string(AdNetworkKey), *adNetwork}});
    }
  });
  state._infoReceived = true;
  state.onInfo.Invoke(data);
}

// Sends the stored failure reason, if there is one. When Firebase is unavailable the report stays
// in the record for the next launch.
void TenjinProvider::SendAttributionReport() {
  const AttributionPending& p = S()._pending;
  if (p.report.empty()) return;
  const std::string reason = p.report;
  const int session = p.reportSession;
  FirebaseInitializer::WhenChecked([reason, session](bool available) {
    if (!available) {
      Warn("Firebase is unavailable in this session, attribution result '" + reason +
           "' will be sent on the next launch.");
      return;
    }
    AttributionPending& pending = S()._pending;
    TenjinSdkInitTracker::FinalFail(reason, pending.emptyResponses, pending.reportWaitMs,
                                    pending.reportSession);
    // The report may have been replaced by a newer one while the check was running; it is cleared
    // only if it is still the one taken at the start.
    if (pending.report == reason && pending.reportSession == session) {
      pending.report.clear();
      SavePending();
    }
  });
}

// ---- the callback object ----

void TenjinCallbackObject::Update() {
  // Unscaled time keeps the ticks coming when the game's time scale is zero. The timer restarts
  // from zero without carrying the excess over, so ticks are at least AttributionTickSeconds
  // apart.
  _tickTimer += engine::Time::unscaledDeltaTime();
  if (_tickTimer < TenjinProvider::AttributionTickSeconds) return;
  _tickTimer = 0.0F;
  TenjinProvider::Tick();
}

void TenjinCallbackObject::OnApplicationPause(bool paused) { TenjinProvider::OnPause(paused); }

}  // namespace tarn
