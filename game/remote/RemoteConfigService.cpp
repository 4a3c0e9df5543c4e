/*
 * Settles which configuration values a session starts with: server values when a fetch brings
 * usable ones in time, otherwise those saved by an earlier launch, otherwise the defaults. Prepare
 * loads the saved values and creates the stop source, so it has to run before Initialize, which
 * starts a time budget and a fetch routine side by side. Whichever of them gets a verdict first
 * leads to AfterFirebaseCheck, which waits for an optional restore gate, sets the shared isDone
 * flag and raises OnComplete. Before that flag is set, fetched values go into the live sections
 * and the saved copy; afterwards only the saved copy changes.
 */
#include "game/remote/RemoteConfigService.h"

#include <exception>
#include <utility>

#include "engine/core/Application.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/EnumNames.h"
#include "engine/text/Format.h"
#include "game/core/data/RuntimeOptions.h"
#include "game/core/services/ActiveTime.h"
#include "game/core/services/ServiceResources.h"
#include "game/remote/RemoteConfigFetch.h"
#include "game/remote/RemoteItem.h"
#include "game/remote/analytics/FirebaseAnalytic.h"
#include "game/remote/analytics/FirebaseGate.h"
#include "platform/remoteconfig/RemoteConfigClient.h"

namespace tarn {

std::string_view ToString(RemoteValuesSource source) {
  static constexpr engine::EnumName<RemoteValuesSource> kNames[] = {
      {RemoteValuesSource::None, "None"},
      {RemoteValuesSource::Server, "Server"},
      {RemoteValuesSource::Cache, "Cache"},
      {RemoteValuesSource::Defaults, "Defaults"},
  };
  return engine::EnumNameOr(source, kNames, "None");
}

namespace {

constexpr std::string_view kTag = "<color=Green>FBRemote</color> ";

// The class's static members, per application.
struct RemoteConfigServiceStatics {
  GuardedEvent<> onComplete;
  RemoteConfigService::RestoreGate initialRestoreGate;
  // Only compared as an address and never dereferenced, so it may outlive its object.
  const void* gateOwner = nullptr;
  bool isDone = false;
  RemoteValuesSource startupSource = RemoteValuesSource::None;
};

RemoteConfigServiceStatics& Statics() { return engine::Statics<RemoteConfigServiceStatics>(); }

}  // namespace

RemoteConfigService::RemoteConfigService() = default;
RemoteConfigService::~RemoteConfigService() = default;

GuardedEvent<>& RemoteConfigService::OnComplete() { return Statics().onComplete; }
RemoteConfigService::RestoreGate& RemoteConfigService::InitialRestoreGate() {
  return Statics().initialRestoreGate;
}

// A later publisher replaces the gate of an earlier one.
void RemoteConfigService::PublishInitialRestoreGate(const void* owner, RestoreGate gate) {
  RemoteConfigServiceStatics& statics = Statics();
  statics.initialRestoreGate = std::move(gate);
  statics.gateOwner = owner;
}

void RemoteConfigService::WithdrawInitialRestoreGate(const void* owner) {
  RemoteConfigServiceStatics& statics = Statics();
  // Only the latest publisher can take the gate back. If A publishes, then B, a withdrawal by A
  // finds B as the owner and leaves B's gate in place.
  if (statics.gateOwner != owner || !statics.initialRestoreGate) return;
  statics.initialRestoreGate = nullptr;
  statics.gateOwner = nullptr;
}
bool RemoteConfigService::IsDone() { return Statics().isDone; }
RemoteValuesSource RemoteConfigService::StartupSource() { return Statics().startupSource; }

// ---- life cycle ----

void RemoteConfigService::Prepare() {
  // These statics outlast a service object. Without the reset, a new service would find isDone
  // already true and its completion would return at once.
  RemoteConfigServiceStatics& statics = Statics();
  statics.isDone = false;
  statics.startupSource = RemoteValuesSource::None;
  _gateStarted = false;
  _serverValuesApplied = false;
  _cts = std::make_unique<std::stop_source>();
  if (ServiceResources* resources = ServiceResources::Instance()) _configData = resources->ConfigData;
  if (!_configData) Logger.Log("No remote config data: every section reader falls back to its local data");
  UseSavedConfigsOrDefault();
}

void RemoteConfigService::Initialize() {
  const std::stop_token token = _cts->get_token();
  // The two routines need no order between them: whichever completes second finds isDone or
  // _gateStarted set and changes nothing in the completion.
  Keep(RunStartupBudgetAsync(token));
  Keep(RunFetchLoopAsync(token));
}

void RemoteConfigService::Dispose() {
  // After this the reset _cts makes SubscribeFetch return early, and the cleared _alive flag stops
  // the availability callback that still holds a raw this. Token copies inside the routines stay
  // valid, because they share the stop state.
  UnsubscribeFetch();
  if (_cts) {
    _cts->request_stop();
    _cts.reset();
  }
  *_alive = false;
}

void RemoteConfigService::Keep(engine::Task<> routine) {
  // Finished routines are dropped whenever a new one arrives, so the list doesn't grow with
  // repeated completions. A routine that calls this while it is still running is not complete and
  // therefore stays.
  std::erase_if(_routines, [](const engine::Task<>& task) { return task.IsCompleted(); });
  if (!routine.IsCompleted()) _routines.push_back(std::move(routine));
}

// ---- sections ----

void RemoteConfigService::UseSavedConfigsOrDefault() {
  // Recomputed on every pass. One saved key among the items is enough for the startup source to
  // count as Cache, even if the others use their defaults.
  _hasCachedValues = false;
  if (_configData) {
    for (const auto& item : _configData->RemoteItems) {
      if (!item) continue;
      std::string text;
      if (engine::PlayerPrefs::HasKey(item->ParamName())) {
        text = engine::PlayerPrefs::GetString(item->ParamName());
        _hasCachedValues = true;
        Logger.Log(std::string(kTag) + "ConfigsFrom: FromLocalFiles");
      } else {
        Logger.Log(std::string(kTag) + "ConfigsFrom: DefaultConfigs");
      }
      // Reached on both paths; with no saved key the item receives the empty string.
      item->ParseDataFromJsonOrUseDefault(text);
    }
  }
  CheckParams();
}

void RemoteConfigService::CheckParams() {
  _configs.clear();
  if (_configData) _configs = _configData->GetAllConfigs();
}

// ---- the two start-up routines ----

engine::Task<> RemoteConfigService::RunStartupBudgetAsync(std::stop_token token) {
  const bool completed = co_await ActiveTime::WaitUntil([] { return RemoteConfigService::IsDone(); },
                                                        StartupBudgetSeconds, token);
  // Running out of time doesn't end the fetch subscription. A success that arrives later is still
  // applied if the gate is holding completion back, or else stored for the next launch.
  if (completed) co_return;
  Logger.Error(engine::FormatString("No remote config in {0}s, continuing with cached or default values",
                                    static_cast<int>(StartupBudgetSeconds)));
  ContinueWhitDefaultValues();
}

engine::Task<> RemoteConfigService::RunFetchLoopAsync(std::stop_token token) {
  co_await engine::NextFrame(token);
  co_await ActiveTime::WaitUntil([] { return FirebaseGate::IsChecked(); }, FirebaseWaitSeconds, token);
  // The result of the wait is ignored on purpose: a timeout and a finished check with a negative
  // answer both take the path below.
  if (FirebaseGate::IsAvailable()) {
    SubscribeFetch();
    co_return;
  }
  Logger.Error("Firebase is unavailable, using cached or default remote config values");
  ReportFetchError();
  ContinueWhitDefaultValues();
  // A service that becomes available later still fills the cache for the next launch.
  FirebaseGate::WhenAvailable([this, alive = std::weak_ptr<bool>(_alive)] {
    // The weak pointer covers a destroyed service and the bool a disposed one that still exists.
    // Both are tested before this is touched.
    if (auto flag = alive.lock(); flag && *flag) SubscribeFetch();
  });
}

// ---- fetch results ----

void RemoteConfigService::SubscribeFetch() {
  // Stops a second subscription and also a late availability callback after disposal.
  if (_isFetchSubscribed || !_cts || _cts->stop_requested()) return;
  _isFetchSubscribed = true;
  // Subscribing comes before EnsureStarted so that a result published during the start is not
  // missed.
  _fetchedSubscription = RemoteConfigFetch::Fetched().Subscribe(
      [this](const RemoteConfigFetchResult& result) { HandleFetched(result); });

  if (!RemoteConfigFetch::EnsureStarted()) {
    Logger.Error(engine::FormatString("Remote config fetch is unavailable: {0}",
                                      ToString(RemoteConfigFetch::Status())));
    UnsubscribeFetch();
    ReportFetchError();
    ContinueWhitDefaultValues();
    return;
  }
  if (!_isFetchSubscribed) return;  // a result during the start already ended the subscription
  // A fetch activated before this subscription may raise no further event, so its values are read
  // directly.
  if (RemoteConfigFetch::IsActivated()) {
    ApplyFromDefaultClient();
    return;
  }
  // A failure published earlier is replayed by hand, so startup needn't wait for the next attempt
  // or the budget.
  const auto& last = RemoteConfigFetch::LastResult();
  if (last && !last->IsSuccess()) HandleFetched(*last);
}

void RemoteConfigService::UnsubscribeFetch() {
  _fetchedSubscription.Reset();
  _isFetchSubscribed = false;
}

void RemoteConfigService::HandleFetched(const RemoteConfigFetchResult& result) {
  Logger.Log("Remote config fetch: " + result.ToString());
  if (result.IsSuccess()) {
    ApplyFromDefaultClient();
    return;
  }
  // A failed attempt lets startup go on but keeps the subscription, so a successful retry can
  // still deliver values. Only the two final outcomes below end it.
  ReportFetchError();
  ContinueWhitDefaultValues();
  if (result.Outcome == RemoteConfigFetchOutcome::Unavailable ||
      result.Outcome == RemoteConfigFetchOutcome::GaveUp) {
    // With no configuration source there is no server to reach: stopping is expected.
    const std::string stopped =
        engine::FormatString("Remote config fetch stopped: {0}", ToString(result.Outcome));
    if (RuntimeOptions::Current().remoteConfig.empty()) {
      Logger.Warning(stopped);
    } else {
      Logger.Error(stopped);
    }
    UnsubscribeFetch();
  }
}

void RemoteConfigService::ApplyFromDefaultClient() {
  std::shared_ptr<platform::IRemoteConfigClient> client;
  try {
    // A throw leaves client null and so joins the path to the cached or default values.
    client = platform::RemoteConfigClient::DefaultInstance();
  } catch (const std::exception& e) {
    Logger.Error(std::string("Remote config client is unavailable: ") + e.what());
  }
  if (client)
    ApplyFetchedValues(*client);
  else
    ContinueWhitDefaultValues();
}

void RemoteConfigService::ApplyFetchedValues(platform::IRemoteConfigClient& client) {
  // Once startup is done the sections stay as they are for the session, and new values go only to
  // the saved copy.
  if (IsDone()) {
    StoreForNextLaunch(client);
    return;
  }
  Logger.Log("GetRemoteConfigValues start");
  std::vector<std::string> missing;
  int usable = 0;
  bool cacheChanged = false;
  if (_configData) {
    for (const auto& item : _configData->RemoteItems) {
      if (!item) continue;
      // One unreadable parameter must not cost the others.
      try {
        const std::string value = client.GetValue(item->ParamName()).StringValue();
        if (item->IsValidValue(value)) {
          item->ParseDataFromJsonOrUseDefault(value);
          // The write stands left of the || because short-circuiting would otherwise skip it for
          // every item after the first change.
          cacheChanged = WriteNewParams(item->ParamName(), value) || cacheChanged;
          ++usable;
        } else {
          // Only an empty value counts as removed from the server. A non-empty one that fails the
          // rule leaves its older saved copy alone.
          if (value.empty()) missing.push_back(item->ParamName());
          // The server's own text goes in, so a value that fails the rule is named in
          // the log; the section falls back to its default for this session either way.
          item->ParseDataFromJsonOrUseDefault(value);
        }
      } catch (const std::exception&) {
      }
    }
  }
  CheckParams();
  Logger.Log(engine::FormatString("GetRemoteConfigValues end, server values: {0}", usable));

  if (usable > 0) {
    // Saved values are cleared only when the answer held something usable. With 3 usable and 2
    // empty values the 2 saved keys go; with 0 usable and 5 empty the cache stays whole.
    const bool removed = ClearRemovedParams(missing);
    if (cacheChanged || removed) engine::PlayerPrefs::Save();
    StartCompletion(true);
  } else {
    Logger.Error("Fetch returned no usable values, using cached or default values");
    // The loop above may have overwritten sections with defaults, so this path reads the saved
    // values again.
    ContinueWhitDefaultValues();
  }
}

void RemoteConfigService::StoreForNextLaunch(platform::IRemoteConfigClient& client) {
  std::vector<std::string> missing;
  int stored = 0;
  if (_configData) {
    for (const auto& item : _configData->RemoteItems) {
      if (!item) continue;
      try {
        const std::string value = client.GetValue(item->ParamName()).StringValue();
        if (item->IsValidValue(value)) {
          // Written without parsing the item, which keeps the running session unchanged.
          engine::PlayerPrefs::SetString(item->ParamName(), value);
          ++stored;
        } else if (value.empty()) {
          missing.push_back(item->ParamName());
        }
      } catch (const std::exception&) {
      }
    }
  }
  // The same rule as in ApplyFetchedValues: an answer without a single usable value must not empty
  // the cache.
  if (stored > 0) ClearRemovedParams(missing);
  engine::PlayerPrefs::Save();
  Logger.Log(
      engine::FormatString("{0}late fetch succeeded, {1} values stored for the next launch", kTag, stored));
}

bool RemoteConfigService::WriteNewParams(const std::string& name, const std::string& value) {
  // A key that doesn't exist yet counts as a change even for an empty value.
  if (engine::PlayerPrefs::HasKey(name) && engine::PlayerPrefs::GetString(name) == value) return false;
  engine::PlayerPrefs::SetString(name, value);
  return true;
}

bool RemoteConfigService::ClearRemovedParams(const std::vector<std::string>& missing) {
  bool removed = false;
  for (const std::string& name : missing) {
    if (!engine::PlayerPrefs::HasKey(name)) continue;
    engine::PlayerPrefs::DeleteKey(name);
    Logger.Log(std::string(kTag) + name + " is gone from the server, cached value removed");
    removed = true;
  }
  return removed;
}

void RemoteConfigService::ContinueWhitDefaultValues() {
  // While the gate is still running isDone is false, so the sections are reloaded here, but
  // _gateStarted then prevents a second completion.
  if (IsDone()) return;
  UseSavedConfigsOrDefault();
  StartCompletion(false);
}

void RemoteConfigService::CompleteStartup() {
  if (IsDone()) return;
  Logger.Error("Startup forced to complete with cached or default values");
  ContinueWhitDefaultValues();
}

void RemoteConfigService::ReportFetchError() {
  // Several failures, such as a missing service followed by a failed late start, count as one
  // analytics report.
  if (_fetchErrorReported) return;
  _fetchErrorReported = true;
  FirebaseAnalytic::ErrorFetchRemote();
}

// ---- completion ----

void RemoteConfigService::StartCompletion(bool isSuccess) { Keep(AfterFirebaseCheck(isSuccess)); }

engine::Task<> RemoteConfigService::AfterFirebaseCheck(bool isSuccess) {
  // Recorded before the early return so that a success arriving during the gate still counts. If
  // the budget starts completion with false and a fetch succeeds while the gate runs, this second
  // call only sets the flag, and the first then reports Server instead of Cache.
  if (isSuccess) _serverValuesApplied = true;
  if (IsDone() || _gateStarted) co_return;
  // Set before the wait, because other calls can come in while the gate is suspended.
  _gateStarted = true;

  // Copied: the cloud service may take the gate back while it runs.
  if (RestoreGate gate = InitialRestoreGate()) {
    try {
      co_await gate();
    } catch (const engine::OperationCanceledException& e) {
      // A cancelled gate is a failing one: completion must not wait on it for ever. A
      // disposed service completes nothing.
      if (!*_alive) co_return;
      Logger.Error(std::string("Initial restore gate failed: ") + e.what());
    } catch (const std::exception& e) {
      Logger.Error(std::string("Initial restore gate failed: ") + e.what());
    }
  }

  RemoteConfigServiceStatics& statics = Statics();
  // The flag and the source are both set before OnComplete is raised, so its handlers read the
  // final state. A gate that failed with an ordinary exception also arrives here.
  statics.isDone = true;
  statics.startupSource = isSuccess || _serverValuesApplied ? RemoteValuesSource::Server
                          : _hasCachedValues                ? RemoteValuesSource::Cache
                                                            : RemoteValuesSource::Defaults;

  const RemoteValuesSource source = statics.startupSource;
  // Captures the source by value and not the service, since the callback may run long after this
  // routine has ended.
  FirebaseGate::WhenAvailable([source] {
    const std::string_view value = source == RemoteValuesSource::Server  ? RcSourceServer
                                   : source == RemoteValuesSource::Cache ? RcSourceCache
                                                                         : RcSourceDefaults;
    if (FirebaseAnalytic::TrySetUserProperty(std::string(RcSourceUserProperty), std::string(value)))
      IService::Create<RemoteConfigService>().Log("User property rc_source = " + std::string(value));
  });

  statics.onComplete.Invoke();
  Logger.Log(engine::FormatString("{0}{1}, source: {2}", kTag, isSuccess ? "succeeded" : "failed",
                                  ToString(source)));
}

}  // namespace tarn
