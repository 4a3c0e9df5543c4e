/*
 * Runs the cloud synchronisation of the game's preferences: it sets up the key configuration,
 * reacts to sync results, focus, connection and scene events, and brings the in-memory game state
 * in line with the store afterwards. Prepare must run first; it publishes the instance, wires the
 * sync service and drains the keys queued before it existed. A sync that changed local values
 * leads to a full reload on the first reconcile or in the main menu, and elsewhere to a partial
 * one that OnSceneLoaded completes later. Dispose undoes the wiring, and the handlers check its
 * flag before starting new work.
 */
#include "game/cloud/ProgressCloudSyncService.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/text/Utf8.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/cloud/PlayerProgressMerge.h"
#include "game/cloud/StellanAchievementsService.h"
#include "game/cloud/achievements/AchievementProgressStore.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/core/boot/Loading.h"
#include "game/core/boot/MainSceneService.h"
#include "game/core/connectivity/InternetConnectionCheckerService.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/core/services/ServiceLocator.h"
#include "game/events/TleService.h"
#include "game/modes/CareerManagerService.h"
#include "game/player/ConstValue.h"
#include "game/player/GameContext.h"
#include "game/player/PlayerProgressService.h"
#include "game/player/PrefsWriteRule.h"
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

namespace {

using authcloudsave::PreferenceCloudSyncService;
using engine::PlayerPrefs;

// Holds the current service in the engine's statics; it does not own it.
struct CloudSyncInstance {
  ProgressCloudSyncService* instance = nullptr;
};

// One step of a reload: a failing service must not keep the others stale.
template <class Fn>
void Swallowed(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception&) {
  } catch (...) {
  }
}

template <class T>
T* Registered() {
  // Starting from null lets callers test the result, so a service that is not registered is simply
  // skipped.
  T* service = nullptr;
  ServiceLocator::TryGet(service);
  return service;
}

}  // namespace

ProgressCloudSyncService::ProgressCloudSyncService() = default;

// The timeout task started in Prepare runs detached and was given both the alive flag and the stop
// token, so both are signalled before the object goes away.
ProgressCloudSyncService::~ProgressCloudSyncService() {
  *alive = false;
  stopSource.request_stop();
  // The instance slot is looked up only while an application exists; during late shutdown it is
  // left alone.
  if (engine::Application::Current() == nullptr) return;
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  // Cleared only if it still points here, so destroying an old service does not unregister one
  // prepared after it.
  if (slot == this) slot = nullptr;
}

// Null until Prepare has run and again after Dispose, so callers must check it.
ProgressCloudSyncService* ProgressCloudSyncService::Instance() {
  return engine::Statics<CloudSyncInstance>().instance;
}

// ---- life cycle --------------------------------------------------------------------

void ProgressCloudSyncService::Prepare() {
  engine::Statics<CloudSyncInstance>().instance = this;
  disposed = false;
  syncConfig = std::make_unique<authcloudsave::PreferenceCloudSyncConfig>();
  syncConfig->SetRuntimeOptions(CloudSaveKey, LocalMetadataPrefix, false, true);
  // The keys known from earlier runs are loaded before this run's are registered, so the save at
  // the end of Prepare writes the combined set instead of replacing the old one.
  LoadKnownKeys();
  RegisterDefaultKeys();
  RegisterKeyFamilies(*syncConfig);
  // No cloud save is attached yet, so the sync service starts with the configuration alone. It
  // receives a raw pointer, and syncConfig must therefore outlive its use there.
  preferenceSync.Initialize(nullptr, syncConfig.get());
  // Needs the initialised sync service, because a restored store has its sync metadata cleared
  // through it.
  ResetSyncStateIfRestoredFromBackup();
  merger = std::make_unique<CloudConflictResolverService>();
  preferenceSync.SetMerger(merger.get());
  Subscribe();
  CaptureStartupValues();

  // The queues are taken whole first: with a live service no call queues again.
  const PendingKeyMap registered = std::exchange(PendingKeys(), {});
  const PendingKeyMap changed = std::exchange(PendingChangedKeys(), {});
  for (const auto& [key, pending] : registered)
    RegisterKeyInternal(key, pending.ValueType, ConflictResolution::LatestWins, {}, pending.Chunk);
  // Changes are marked after all queued registrations, so a key found in both queues is registered
  // before it is marked.
  for (const auto& [key, pending] : changed) MarkChangedInternal(key, pending.ValueType, pending.Chunk);

  // Raised only once the set is complete; ClearPreviousUserProgress does not save the known keys
  // before that.
  knownKeysLoaded = true;
  SaveKnownKeys();
  InitialReconcileTimeout(stopSource.get_token(), alive).Forget();
}

void ProgressCloudSyncService::Initialize() {}

void ProgressCloudSyncService::Dispose() {
  // A postponed save is written first, while the service is still intact.
  if (knownKeysSavePending) SaveKnownKeys();
  disposed = true;
  stopSource.request_stop();
  // The handlers capture `this`, so they are dropped before the members they use are torn down.
  subscriptions.clear();
  internet = nullptr;
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  if (slot == this) slot = nullptr;
  // A sync still in flight must find neither the configuration nor the cloud save:
  // its answer is dropped, and its pending file settles it on the next start.
  preferenceSync.Initialize(nullptr, nullptr);
  // Released only after the sync service has been given null in its place, otherwise it would hold
  // a dangling pointer.
  syncConfig.reset();
  cloudSave = nullptr;
  registeredKeys.clear();
}

void ProgressCloudSyncService::Subscribe() {
  subscriptions.push_back(
      preferenceSync.SyncCompleted.Subscribe([this](const SyncResult& r) { OnSyncCompleted(r); }));
  subscriptions.push_back(
      preferenceSync.SyncFailed.Subscribe([this](const CloudSaveError& e) { OnSyncFailed(e); }));
  subscriptions.push_back(engine::SceneManager::sceneLoaded().Subscribe(
      [this](engine::Scene, engine::LoadSceneMode) { OnSceneLoaded(); }));
  subscriptions.push_back(engine::Application::Require().focusChanged.Subscribe(
      [this](bool hasFocus) { OnFocusChanged(hasFocus); }));
  // The connection checker is optional. Without it only the restored-connection trigger is
  // missing.
  internet = Registered<InternetConnectionCheckerService>();
  if (internet != nullptr)
    subscriptions.push_back(internet->OnConnectionRestored().Subscribe([this] { OnConnectionRestored(); }));
}

void ProgressCloudSyncService::CaptureStartupValues() {
  startupValues.clear();
  const std::vector<std::string>& stamped = StampBeforeReconcileKeys();
  for (const PreferenceCloudSyncKeyDefinition& row : DefaultKeys()) {
    if (std::find(stamped.begin(), stamped.end(), row.Key) == stamped.end()) continue;
    // A key missing from the device gets no entry, so that a default value is not mistaken for one
    // the player had at start-up.
    if (!PlayerPrefs::HasKey(row.Key)) continue;
    startupValues.insert_or_assign(row.Key, PreferenceCloudSyncService::ReadLocal(row.Key, row.ValueType));
  }
}

// ---- outcomes and triggers ------------------------------------------------------------------

void ProgressCloudSyncService::OnSyncCompleted(const SyncResult& result) {
  // Worked out before cloudReconciled is set on the next line, which would otherwise make it false
  // on each call.
  const bool firstReconcile = !cloudReconciled && cloudSave != nullptr;
  cloudReconciled = true;
  retryIndex = 0;
  initialReconcileDone = true;
  engine::Debug::Log(
      engine::FormatString("[CloudSync] reconcile completed. uploaded={0} ", result.UploadedToCloud) +
      engine::FormatString("downloaded={0} merged={1} firstReconcile={2}", result.DownloadedFromCloud,
                           result.Merged, firstReconcile));
  // Uploads alone leave the local store as it was, so a result of uploaded=3, downloaded=0,
  // merged=0 needs no reload.
  if (result.DownloadedFromCloud > 0 || result.Merged > 0) {
    if (firstReconcile || Loading::IsMainMenu()) {
      ApplyCloudProgress();
    } else {
      RehydrateInOtherScene();
    }
  }
  // Covers changes still pending after this sync, such as those made while it was running.
  if (HasPendingChanges()) ScheduleSync(NormalSyncIntervalSeconds);
  // Comes last, so listeners find the reloaded values.
  SyncCompleted.Invoke(result);
}

void ProgressCloudSyncService::OnSyncFailed(const CloudSaveError& error) {
  engine::Debug::LogWarning("[CloudSync] sync failed: " + error.Message() + " " +
                            error.RawMessage().value_or(std::string()));
  // A failure also ends the wait for the first reconcile, so being offline does not hold it open.
  // cloudReconciled stays false, which is why a retry is scheduled even with no pending changes.
  initialReconcileDone = true;
  if (cloudSave != nullptr && (!cloudReconciled || HasPendingChanges())) ScheduleRetry();
  SyncFailed.Invoke(error);
}

void ProgressCloudSyncService::OnFocusChanged(bool hasFocus) {
  if (!hasFocus) {
    // Focus lost to an advertisement is remembered, so that coming back from it is not treated as
    // a resume and starts no sync.
    focusLostToAd = AdPresentation::IsShowing();
    return;
  }
  if (focusLostToAd || disposed || devResetInProgress || !HasCloudSave() || !cloudReconciled ||
      SyncInProgress())
    return;
  // The interval counts from the start of the last sync, not from the loss of focus, so switching
  // back and forth quickly does not start one each time.
  if (Now() - lastSyncStartRealtime < ResumePullMinIntervalSeconds) return;
  StartSync();
}

void ProgressCloudSyncService::OnConnectionRestored() {
  if (disposed) return;
  // The retry sequence starts over, since earlier failures say little about the restored
  // connection.
  retryIndex = 0;
  if (cloudSave != nullptr && (!cloudReconciled || HasPendingChanges())) RequestSync(0);
}

void ProgressCloudSyncService::OnSceneLoaded() {
  if (!rehydrateInMenuPending || disposed) return;
  // Returning here leaves the pending flag set, so the reload is tried again at the next scene
  // load until the main menu and its service are there.
  if (Registered<MainSceneService>() == nullptr || !Loading::IsMainMenu()) return;
  rehydrateInMenuPending = false;
  ApplyCloudProgress();
}

void ProgressCloudSyncService::ApplyCloudProgress() {
  // The reload precedes the event, so listeners read the restored state rather than the old one.
  RehydrateGameState();
  CloudProgressApplied.Invoke();
}

// ---- account change, backup restore and reload ---------------------------------------------------

void ProgressCloudSyncService::HandleUserChange(std::string_view userId, std::string_view backend) {
  // An empty ID changes nothing, so progress stays while no user is known. Otherwise there are
  // four cases: the same user and back end return early, a first user is just recorded with the
  // progress kept, another user wipes it, and the same user on another back end resets only the
  // sync state.
  if (userId.empty()) return;
  const std::string newBackend = backend.empty() ? std::string(FirebaseUserBackend) : std::string(backend);
  userBackend = newBackend;
  // Only the digest of the user ID is stored and compared, not the ID itself.
  const std::string digest = authcloudsave::CloudUserDigest(userId);
  const std::string storedId = PlayerPrefs::GetString(LastCloudUserIdKey, "");
  const std::string storedBackend = PlayerPrefs::GetString(LastCloudUserBackendKey, FirebaseUserBackend);
  if (storedId == digest && storedBackend == newBackend) return;
  if (!storedId.empty() && storedId != digest) {
    // Another account, whatever its back end: the previous player's progress must
    // neither stay on the device nor go up into this account's cloud.
    WipeProgress();
    initialReconcileDone = false;
    // The wipe clears the store but not the running services, which would still hold the previous
    // player's values and could save them again.
    RehydrateGameState();
  } else if (!storedId.empty()) {
    preferenceSync.ResetSyncState();
    engine::Debug::Log("[CloudSync] Cloud user id moved from " + storedBackend + " to " + newBackend +
                       ", progress kept.");
  }
  // The new owner is recorded last, once the previous player's progress has been dealt with.
  PlayerPrefs::SetString(LastCloudUserIdKey, digest);
  PlayerPrefs::SetString(LastCloudUserBackendKey, newBackend);
  PlayerPrefs::Save();
}

void ProgressCloudSyncService::WipeProgress() {
  ClearPreviousUserProgress();
  // These were captured from the previous player's store and must not be used for the new account.
  startupValues.clear();
  preferenceSync.ResetSyncState();
  PlayerPrefs::DeleteKey(HasLocalProgressKey);
  // Makes the next completed sync count as a first reconcile, which reloads the whole game state
  // in whatever scene it arrives.
  cloudReconciled = false;
  syncRequestedWhenCloudAvailable = false;
}

void ProgressCloudSyncService::ClearPreviousUserProgress() {
  bool added = false;
  // The insert stands on the left of || on purpose: the other way round, the first new key would
  // short-circuit the rest and they would never be added, and so never cleared.
  for (const auto& [key, type] : registeredKeys) added = knownKeys.insert(key).second || added;
  // Goes through the known keys rather than the registered ones, so keys stored by earlier runs
  // but not registered in this one are cleared too.
  for (const std::string& key : knownKeys) preferenceSync.ClearLocalKey(key, IsKeptOnAccountChange(key));
  if (added && knownKeysLoaded) SaveKnownKeys();
  PlayerPrefs::Save();
}

std::int64_t ProgressCloudSyncService::GetFirstInstallTime() {
  try {
    return engine::PackageInfo::Query().firstInstallTime;
  } catch (...) {
    // Zero stands for "unknown"; the restore check then does nothing instead of taking it for a
    // new installation.
    return 0;
  }
}

void ProgressCloudSyncService::ResetSyncStateIfRestoredFromBackup() {
  const std::int64_t installTime = GetFirstInstallTime();
  if (installTime <= 0) return;
  const std::string text = std::to_string(installTime);
  const std::string stored = PlayerPrefs::GetString(InstallTimeKey, "");
  if (stored == text) return;
  // With nothing stored yet, the time is only recorded. A stored "5000" against a current "7000"
  // means the store came from another installation, and the metadata is reset.
  if (!stored.empty()) {
    // Without stamps the device's values lose to the cloud's, and without the
    // progress flag the start-up waits for the first reconcile.
    preferenceSync.ClearLocalSyncMetadata();
    PlayerPrefs::DeleteKey(HasLocalProgressKey);
    engine::Debug::Log(
        "[CloudSync] Preference store restored from another installation, sync metadata reset.");
  }
  PlayerPrefs::SetString(InstallTimeKey, text);
  PlayerPrefs::Save();
}

// Each service reloads in its own guarded step and is skipped when absent. The parameters go
// before the currency, the same order RehydrateCurrency uses.
void ProgressCloudSyncService::RehydrateGameState() {
  Swallowed([] {
    if (Registered<AdditionalParamsService>() != nullptr) AdditionalParamsService::ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* currency = Registered<CurrencyService>()) currency->ReloadFromParams();
  });
  Swallowed([] {
    if (auto* energy = Registered<EnergyService>()) energy->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* selected = Registered<CarSelectedHandlerService>()) selected->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* cars = CarsOpenController::Instance()) cars->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* tunings = CarTuningsHelper::Instance()) tunings->LoadAllCarsTuning();
  });
  Swallowed([] {
    // The progress service is asked for only when a game context exists.
    if (GameContext::Instance() == nullptr) return;
    if (auto* progress = GameContext::PlayerProgressService()) progress->ReloadFromPrefs();
  });
  // The career model would otherwise save its stale record over the restored one.
  Swallowed([] {
    if (auto* career = Registered<CareerManagerService>()) career->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* achievements = StellanAchievementsService::Instance()) achievements->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* events = Registered<TleService>()) events->ReloadFromPrefs();
  });
  engine::Debug::Log("[CloudSync] In-memory game state rehydrated from the restored preference store.");
}

void ProgressCloudSyncService::RehydrateCurrency() {
  Swallowed([this] {
    const int storedMoney = PlayerPrefs::GetInt(ConstValue::_money);
    const int storedPuzzle = PlayerPrefs::GetInt(ConstValue::_puzzle);
    const int oldMoney = AdditionalParamsService::Money();
    // Both balances must match for the reload to be skipped; a change in just one is enough to
    // trigger it.
    if (storedMoney == oldMoney && storedPuzzle == AdditionalParamsService::Puzzle()) return;
    if (Registered<AdditionalParamsService>() != nullptr) AdditionalParamsService::ReloadFromPrefs();
    if (auto* currency = Registered<CurrencyService>()) currency->ReloadFromParams();
    engine::Debug::Log(engine::FormatString("[CloudSync] Reloaded currency after sync. money {0} -> {1}",
                                            oldMoney, AdditionalParamsService::Money()));
  });
}

void ProgressCloudSyncService::RehydrateProgressKeepingUnsavedGains() {
  if (GameContext::Instance() == nullptr) return;
  PlayerProgressService* service = GameContext::PlayerProgressService();
  if (service == nullptr || !service->Progress) return;
  const std::string key(PlayerProgressService::PREFS_KEY);
  const std::string inMemory = engine::JsonUtility::ToJson(*service->Progress);
  // The record is serialised again and compared with the text last stored; a difference means the
  // run holds gains that have not been saved.
  if (inMemory != service->LastStoredText()) {
    // Gains made since the last save (an event room's pick-ups) are not in the merged
    // record yet: they join it as one more side over what was last stored.
    authcloudsave::PreferenceCloudSyncConflict conflict;
    conflict.Key = key;
    conflict.LocalValue = inMemory;
    // The store already holds the synchronised copy and plays the cloud's part, with the last
    // stored text as the base. A score of 10 last stored, 13 in memory and 15 in the store gives
    // 13 + 15 - 10 = 18, so no gain is lost or counted twice.
    conflict.CloudValue = PlayerPrefs::GetString(key, "");
    conflict.CloudModifiedAtUtcMs = 1;  // the merged copy's launch counters stand
    // With no earlier text there is no base, and the merge keeps the larger of each counter
    // instead of adding them.
    conflict.HasBaseValue = !service->LastStoredText().empty();
    conflict.BaseValue = service->LastStoredText();
    const authcloudsave::PreferenceCloudSyncMergeOutcome merged = MergePlayerProgress(conflict);
    if (!merged.Handled || !merged.Value) {
      // Newest-wins as before: the scene change saves the in-memory record.
      engine::Debug::LogWarning(
          "[CloudSync] PlayerProgress could not take up the run's gains; kept in memory");
      // Leaves without reloading, because a reload would replace the unsaved gains with the stored
      // record.
      return;
    }
    // Must be written before the reload below, which takes the record from the store.
    PrefsWriteRule::WriteString(key, *merged.Value, {.synchronised = true});
  }
  service->ReloadFromPrefs();
}

void ProgressCloudSyncService::RehydrateInOtherScene() {
  // The scene's own screens hold what they show; only the wallet, the garage's cars,
  // the event saves and the quest record change under them now, the rest once the
  // menu loads. The quest record must: the scene change back to the menu saves it
  // before the menu reloads anything, over the merged copy.
  RehydrateCurrency();
  Swallowed([] { RehydrateProgressKeepingUnsavedGains(); });
  Swallowed([] {
    if (auto* cars = CarsOpenController::Instance()) cars->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* events = Registered<TleService>()) events->ReloadFromPrefs();
  });
  // Leaves the full reload to OnSceneLoaded, which clears this flag once the main menu is up.
  rehydrateInMenuPending = true;
}

}  // namespace tarn
