// When to sync: the schedule, the retries and the first reconcile's time-out, and the
// developer's reset.
#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/device/Device.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/text/Utf8.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/cloud/ProgressCloudSyncServiceShared.h"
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
#include "game/player/cars/CarSelectedHandlerService.h"
#include "game/player/cars/CarsOpenController.h"
#include "game/player/energy/EnergyService.h"
#include "game/player/rewards/CurrencyService.h"
#include "game/remote/analytics/AdPresentation.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

using namespace cloud_sync_detail;

namespace {

using engine::PlayerPrefs;

}  // namespace

// ---- when to sync ------------------------------------------------------------------------------

double ProgressCloudSyncService::Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

// An attached store that is not yet initialised counts as absent, so callers keep the request in
// syncRequestedWhenCloudAvailable instead of starting a sync.
bool ProgressCloudSyncService::HasCloudSave() const {
  return cloudSave != nullptr && cloudSave->IsInitialized();
}

// Before the first connectivity check is complete the answer is false, so an unknown state never
// holds a sync back.
bool ProgressCloudSyncService::ConfirmedOffline() const {
  return internet != nullptr && internet->IsFirstCheckCompleted() && !internet->HasInternet();
}

void ProgressCloudSyncService::AttachCloudSave(ICloudSaveService* store, bool syncImmediately,
                                               std::string_view backend, std::string_view backendName) {
  cloudSave = store;
  const std::string userId = store != nullptr ? store->UserId().value_or(std::string()) : std::string();
  // The account check runs before the store reaches the per-key sync, so another account's keys
  // are wiped before anything can be uploaded. A missing store or user id is passed on as an empty
  // id.
  HandleUserChange(userId, backend.empty() ? std::string_view(userBackend) : backend);
  userChecked = true;
  if (!backendName.empty()) Status().backend = std::string(backendName);
  preferenceSync.Initialize(cloudSave, syncConfig.get());
  if (syncImmediately || syncRequestedWhenCloudAvailable) StartSync();
}

void ProgressCloudSyncService::CancelSchedule() {
  scheduledSyncRealtime = std::numeric_limits<double>::infinity();
  // A waiting routine is not stopped; it wakes, sees that its version is old and ends.
  ++scheduleVersion;
}

void ProgressCloudSyncService::StartSync() {
  // The request is dropped without being remembered. CancelDevReset asks again once the flag is
  // down.
  if (devResetInProgress) return;
  if (!HasCloudSave()) {
    syncRequestedWhenCloudAvailable = true;
    return;
  }
  // This sync covers whatever the schedule was waiting for, so leaving it in place would start a
  // second one.
  CancelSchedule();
  lastSyncStartRealtime = Now();
  // Lowered before the sync begins, so a mark made while it runs raises it again.
  syncRequestedWhenCloudAvailable = false;
  preferenceSync.Sync();
}

void ProgressCloudSyncService::RequestSync(float minIntervalSeconds) {
  if (!HasCloudSave()) {
    syncRequestedWhenCloudAvailable = true;
    return;
  }
  // The first sync must fetch the cloud's values, so neither the interval nor the lack of local
  // changes delays it.
  if (!cloudReconciled) {
    StartSync();
    return;
  }
  if (!HasPendingChanges()) return;
  // The interval counts from the last start, not the last finish. With 120 s asked and 50 s
  // passed, the rest is 70 s; with 30 s asked it is -20 and the sync starts now.
  const double rest = minIntervalSeconds - (Now() - lastSyncStartRealtime);
  if (rest > 0) {
    ScheduleSync(static_cast<float>(rest));
  } else {
    StartSync();
  }
}

void ProgressCloudSyncService::ScheduleSync(float delaySeconds) {
  const double target = Now() + delaySeconds;
  // Only an earlier time replaces the schedule. With a sync due at 100 s, a request for 130 s is
  // dropped, and one for 90 s takes over and makes the older waiter stale.
  if (scheduledSyncRealtime <= target) return;
  scheduledSyncRealtime = target;
  const int version = ++scheduleVersion;
  WaitThenSync(delaySeconds, version, alive).Forget();
}

engine::Task<> ProgressCloudSyncService::WaitThenSync(float delaySeconds, int version,
                                                      std::weak_ptr<bool> live) {
  const std::stop_token token = stopSource.get_token();
  if (delaySeconds > 0) {
    co_await engine::WaitForSecondsRealtime(delaySeconds, token);
  } else {
    // A zero delay still waits a frame, so several immediate writes in one frame share a single
    // sync.
    co_await engine::NextFrame(token);
  }
  const auto flag = live.lock();
  // The flag comes first, since the other tests read members of a service that may be gone.
  if (!flag || !*flag || disposed || version != scheduleVersion) co_return;
  // Must be cleared before ScheduleRetry, because ScheduleSync would see the past due time as
  // earlier than the retry and drop it.
  scheduledSyncRealtime = std::numeric_limits<double>::infinity();
  if (!HasCloudSave()) co_return;
  if (cloudReconciled && !HasPendingChanges()) co_return;
  if (ConfirmedOffline()) {
    ScheduleRetry();
    co_return;
  }
  StartSync();
}

// Successive calls give 30, 60, 120, 300 and then 300 s again. The index moves on even when an
// earlier sync is already scheduled and the retry is dropped.
void ProgressCloudSyncService::ScheduleRetry() {
  const std::size_t index =
      std::min<std::size_t>(static_cast<std::size_t>(retryIndex), RetryDelaysSeconds.size() - 1);
  ++retryIndex;
  ScheduleSync(RetryDelaysSeconds[index]);
}

engine::Task<> ProgressCloudSyncService::InitialReconcileTimeout(std::stop_token token,
                                                                 std::weak_ptr<bool> live) {
  co_await engine::WaitForSecondsRealtime(InitialReconcileTimeoutSeconds, token);
  const auto flag = live.lock();
  if (!flag || !*flag || disposed || initialReconcileDone) co_return;
  // An attached store is left to finish its own reconcile. Only initialReconcileDone is set:
  // writes are stamped from now on, while cloudReconciled stays as it is and a store attached
  // later still gets its first sync at once.
  if (cloudSave == nullptr) initialReconcileDone = true;
}

// ---- developer operations ---------------------------------------------------------------------

void ProgressCloudSyncService::BeginDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->devResetInProgress = true;
  // Removes the waiting sync; one already running is not stopped here.
  live->CancelSchedule();
}

void ProgressCloudSyncService::CancelDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->devResetInProgress = false;
  // The flag must be down first, or StartSync would return without doing anything.
  live->RequestSync(0);
}

void ProgressCloudSyncService::WipeLocalProgressForDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->WipeProgress();
  // The services reload after the wipe so they stop holding the wiped values, and the save comes
  // last to cover what both steps wrote.
  live->RehydrateGameState();
  PlayerPrefs::Save();
  engine::Debug::Log("[CloudSync] Local progress wiped for a developer reset.");
}

void ProgressCloudSyncService::ResetSyncStateAndResync() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->preferenceSync.ResetSyncState();
  // If no store is ready, StartSync only records the request, and this makes the later sync count
  // as a first one. initialReconcileDone is untouched, so code waiting on it is not held up again.
  live->cloudReconciled = false;
  live->StartSync();
}

void ProgressCloudSyncService::ReportDevStatus(std::string_view) {}

}  // namespace tarn
