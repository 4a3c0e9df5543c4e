#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Task.h"
#include "game/base/IService.h"
#include "game/cloud/savedgame/CloudSaveError.h"
#include "game/cloud/savedgame/ICloudSaveService.h"
#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"

namespace tarn {

class CloudConflictResolverService;
class InternetConnectionCheckerService;

using authcloudsave::ConflictResolution;
using authcloudsave::PreferenceCloudSyncValueType;

// A registration or mark made while no service runs; an empty chunk is the main one.
struct PendingKey {
  PreferenceCloudSyncValueType ValueType = PreferenceCloudSyncValueType::String;
  std::string Chunk;
  bool operator==(const PendingKey&) const = default;
};

// One row of the game's cloud key table.
struct PreferenceCloudSyncKeyDefinition {
  std::string Key;
  PreferenceCloudSyncValueType ValueType = PreferenceCloudSyncValueType::String;
  ConflictResolution Resolution = ConflictResolution::LatestWins;
  std::string MergeStrategyId;  // empty: none
};

// Mirrors the synchronised preference keys into the cloud snapshot.
//
// Writers report their keys through the static calls right after each write, at any
// time: while no service is live the calls wait in two queues by key (a later call
// replaces the entry but keeps a queued chunk when it names none), and the service
// replays them when it is prepared, registrations first.
//
// The service decides when the per-key sync runs: at once for the first sync of a run,
// then on the triggers' minimum intervals (a write of an immediate key, an event save,
// a progress save, focus changes, connectivity returning, the 120 s follow-up while
// changes are pending) and after failures with growing delays. Writes made before the
// run's first reconcile keep their old stamps, so the cloud's newer values win them.
// It also guards which progress the device may trust: another account wipes the
// previous one's keys, a store restored onto another installation loses its sync
// metadata, and cloud values that arrive are reloaded into the services holding them.
class ProgressCloudSyncService : public IService {
  TARN_SERVICE_TYPE(ProgressCloudSyncService)

 public:
  using PendingKeyMap = std::map<std::string, PendingKey, std::less<>>;
  using SyncResult = authcloudsave::PreferenceCloudSyncResult;
  using CloudSaveError = authcloudsave::CloudSaveError;
  using ICloudSaveService = authcloudsave::ICloudSaveService;

  static constexpr std::string_view CloudSaveKey = "rovenhale_player_progress";
  static constexpr std::string_view LocalMetadataPrefix = "_rovenhale_cloud_progress_modified_at_";
  static constexpr std::string_view TleChunk = "tle";
  // Set to 1 once the player made progress after a reconcile.
  static constexpr std::string_view HasLocalProgressKey = "_rovenhale_has_local_progress";
  // The salted digest of the last account seen here (never the account id itself).
  static constexpr std::string_view LastCloudUserIdKey = "_rovenhale_cloud_user_id";
  static constexpr std::string_view LastCloudUserBackendKey = "_rovenhale_cloud_user_backend";
  static constexpr std::string_view FirebaseUserBackend = "firebase";
  static constexpr std::string_view PlayGamesUserBackend = "pgs";
  static constexpr std::string_view InstallTimeKey = "_rovenhale_install_time";
  static constexpr std::string_view KnownKeysKey = "_rovenhale_cloud_known_keys";
  static constexpr char KnownKeysSeparator = '\n';
  static constexpr float InitialReconcileTimeoutSeconds = 30;
  static constexpr float NormalSyncIntervalSeconds = 120;
  static constexpr float PrioritySyncDelaySeconds = 1;   // event save keys
  static constexpr float ImmediateSyncDelaySeconds = 0;  // immediate keys
  static constexpr float ResumePullMinIntervalSeconds = 30;
  static constexpr std::array<float, 4> RetryDelaysSeconds = {30, 60, 120, 300};

  ProgressCloudSyncService();
  ~ProgressCloudSyncService() override;

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static ProgressCloudSyncService* Instance();

  // ---- the cloud key table ----
  static const std::vector<PreferenceCloudSyncKeyDefinition>& DefaultKeys();
  // Table keys whose start-up value decides whether an early write is stamped.
  static const std::vector<std::string>& StampBeforeReconcileKeys();
  // Values that stay on the device when another account is wiped in.
  static bool IsKeptOnAccountChange(std::string_view key);
  // Kept keys, "BuyCarData" and every key ending in "Buy": synchronised at once.
  static bool IsImmediateSyncKey(std::string_view key);
  // Configured in the "tle" chunk.
  bool IsTleKey(std::string_view key) const;
  // Configured as Merge in a chunk other than "main".
  bool IsMergedOutsideMain(std::string_view key) const;

  // ---- static calls for every subsystem ----
  // A sync at once (shutdown asks for one).
  static void FlushNow();
  // A sync at once while the application goes to the background.
  static void FlushOnBackground();
  // A sync at most every 120 s.
  static void SyncNow();

  // Registers a key for synchronisation in `chunk` (empty: the main chunk). Blank
  // keys are ignored.
  static void RegisterKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                          std::string_view chunk = {});
  // Registers the key as above and marks it written, so the next sync commits it.
  static void MarkChanged(std::string_view key, PreferenceCloudSyncValueType valueType,
                          std::string_view chunk = {});
  // MarkChanged of a text, int or float preference in the main chunk.
  static void MarkStringChanged(std::string_view key);
  static void MarkIntChanged(std::string_view key);
  static void MarkFloatChanged(std::string_view key);

  // Whether sign-in produced its answer and the first reconcile with the cloud is
  // over; true while no service runs, so nothing waits on them then.
  static bool IsUserChecked();
  static bool IsInitialReconcileDone();
  // The store's HasLocalProgressKey is 1.
  static bool HasLocalProgress();

  // "car_" and the car key with every character but an ASCII letter or digit as '_'
  // (one per UTF-16 unit), cut to 52 characters; empty for an empty key.
  static std::string CarChunk(std::string_view carId);
  // The key families the game names as it goes (a car's tuning values and bought
  // parts in the car's chunk, a map's purchase) and the bookkeeping keys no cloud
  // record may set: registered at start, before any download.
  static void RegisterKeyFamilies(authcloudsave::PreferenceCloudSyncConfig& config);

  // Registrations and marks made while no service was live, by key.
  static PendingKeyMap& PendingKeys();
  static PendingKeyMap& PendingChangedKeys();

  // ---- for the cloud save start-up (live service only) ----
  // Checks the account, attaches the store and syncs when asked to or when a sync
  // was requested meanwhile. An empty back end: the one recorded last.
  static void Attach(ICloudSaveService* cloudSave, bool syncImmediately, std::string_view userBackend,
                     std::string_view backendName);
  static void NotifyUserSignedIn(std::string_view userId, std::string_view userBackend);
  // Nothing is to wait for a cloud that will not come.
  static void NotifyCloudUnavailable();

  // ---- status for a developer display (nothing in the game reads it) ----
  static engine::Event<>& StatusChanged();
  static const std::string& StatusUserId();
  static const std::string& StatusText();
  static const std::string& StatusBackend();
  static void SetStatus(std::optional<std::string> text, std::optional<std::string> userId = std::nullopt);

  // ---- developer operations (nothing in normal play calls them) ----
  static void BeginDevReset();
  static void CancelDevReset();
  static void WipeLocalProgressForDevReset();
  static void ResetSyncStateAndResync();
  static void ReportDevStatus(std::string_view text);

  bool HasCloudSave() const;
  bool SyncInProgress() const { return preferenceSync.SyncInProgress(); }
  // Unsent changes: the per-key sync has dirty chunks.
  bool HasPendingChanges() const { return preferenceSync.HasPendingChanges(); }
  // When the next scheduled sync is due (seconds since start; +infinity: none).
  double ScheduledSyncRealtime() const { return scheduledSyncRealtime; }
  const authcloudsave::PreferenceCloudSyncService& PreferenceSync() const { return preferenceSync; }
  const authcloudsave::PreferenceCloudSyncConfig* SyncConfig() const { return syncConfig.get(); }
  const std::set<std::string, std::less<>>& KnownKeys() const { return knownKeys; }

  // Where the sync requests arrive: at once before the run's first reconcile, else
  // when changes are pending and `minIntervalSeconds` have passed since the last
  // sync start (scheduled for then when they have not).
  virtual void RequestSync(float minIntervalSeconds);

  // ---- account change, backup restore and state reload ----
  void HandleUserChange(std::string_view userId, std::string_view userBackend);
  void ClearPreviousUserProgress();
  void ResetSyncStateIfRestoredFromBackup();
  // The application's first-install time in Unix ms; 0 when it cannot be read.
  static std::int64_t GetFirstInstallTime();
  void RehydrateGameState();
  void RehydrateCurrency();

  engine::Event<const SyncResult&> SyncCompleted;
  engine::Event<const CloudSaveError&> SyncFailed;
  engine::Event<> CloudProgressApplied;

  DebugLogger Logger = IService::Create<ProgressCloudSyncService>();

 protected:
  // Where live registrations and marks, and the replay of the queued ones, arrive. A
  // key registered before keeps its value type, resolution and strategy, and gains a
  // chunk only when it has none; a mark registers the key as LatestWins in `chunk`
  // and stamps it. Empty chunk: "main".
  virtual void RegisterKeyInternal(std::string_view key, PreferenceCloudSyncValueType valueType,
                                   ConflictResolution resolution, std::string_view strategy,
                                   std::string_view chunk);
  virtual void MarkChangedInternal(std::string_view key, PreferenceCloudSyncValueType valueType,
                                   std::string_view chunk);

 private:
  void AddKey(std::string_view key, PreferenceCloudSyncValueType valueType, ConflictResolution resolution,
              std::string_view strategy, std::string_view chunk);
  void RegisterDefaultKeys();
  void LoadKnownKeys();
  void SaveKnownKeys();
  void ScheduleKnownKeysSave();
  void Subscribe();
  void CaptureStartupValues();

  void AttachCloudSave(ICloudSaveService* cloudSave, bool syncImmediately, std::string_view userBackend,
                       std::string_view backendName);
  void StartSync();
  void ScheduleSync(float delaySeconds);
  void ScheduleRetry();
  void CancelSchedule();
  engine::Task<> WaitThenSync(float delaySeconds, int version, std::weak_ptr<bool> alive);
  engine::Task<> InitialReconcileTimeout(std::stop_token token, std::weak_ptr<bool> alive);
  bool ConfirmedOffline() const;
  static double Now();

  void OnSyncCompleted(const SyncResult& result);
  void OnSyncFailed(const CloudSaveError& error);
  void OnFocusChanged(bool hasFocus);
  void OnConnectionRestored();
  void OnSceneLoaded();
  void ApplyCloudProgress();
  void WipeProgress();
  void RehydrateInOtherScene();
  // The player-progress record outside the menu: the merged copy with the unsaved
  // in-memory gains added, reloaded into the running quests.
  static void RehydrateProgressKeepingUnsavedGains();

  std::unique_ptr<CloudConflictResolverService> merger;
  authcloudsave::PreferenceCloudSyncService preferenceSync;
  std::map<std::string, PreferenceCloudSyncValueType, std::less<>> registeredKeys;
  std::set<std::string, std::less<>> knownKeys;
  std::map<std::string, std::string, std::less<>> startupValues;
  std::unique_ptr<authcloudsave::PreferenceCloudSyncConfig> syncConfig;
  ICloudSaveService* cloudSave = nullptr;
  bool syncRequestedWhenCloudAvailable = false;
  bool initialReconcileDone = false;
  bool cloudReconciled = false;
  bool knownKeysLoaded = false;
  bool knownKeysSavePending = false;
  bool userChecked = false;
  bool disposed = false;
  bool devResetInProgress = false;
  bool rehydrateInMenuPending = false;
  bool focusLostToAd = false;
  InternetConnectionCheckerService* internet = nullptr;
  std::string userBackend;
  double lastSyncStartRealtime = -std::numeric_limits<double>::infinity();
  double scheduledSyncRealtime = std::numeric_limits<double>::infinity();
  int scheduleVersion = 0;
  int retryIndex = 0;

  std::vector<engine::Subscription> subscriptions;
  std::stop_source stopSource;
  // Routines and posted calls that outlive the service find it gone through this.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace tarn
