// The key table, the keys known from earlier runs, and registering and marking a key.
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

using authcloudsave::IsBlank;
using authcloudsave::PreferenceCloudSyncService;
using engine::PlayerPrefs;
using VT = PreferenceCloudSyncValueType;

// Holds the rule table that decides how each fixed preference key is merged, and feeds it into the
// registration path that later marks rely on. RegisterDefaultKeys and live calls both end in
// AddKey, which records a key in registeredKeys for this run, in knownKeys across runs, and in
// syncConfig for the per-key sync. Marks go through MarkChangedInternal, which registers first and
// then stamps, saves or schedules depending on whether the first reconcile is over. The defaults
// must be registered before any mark, because a mark registers an unknown key as LatestWins and a
// later registration does not change that.
struct CloudKeyTables {
  std::vector<PreferenceCloudSyncKeyDefinition> defaults;
  // Each of these is a LatestWins row below, where the stamp decides the winner, so a default
  // written at start must not get a fresh stamp.
  std::vector<std::string> stampBeforeReconcile = {"SelectedCar", "Nickname", "HuntingDifficulty",
                                                   "HuntingDifficultyCounter", "ChasePolice"};

  CloudKeyTables() {
    using R = ConflictResolution;
    // A Merge row names its strategy and a LatestWins row leaves it empty. Rows carry no chunk, so
    // RegisterDefaultKeys puts them in the main one.
    const auto row = [this](std::string key, VT type, R resolution, std::string_view strategy = {}) {
      defaults.push_back({std::move(key), type, resolution, std::string(strategy)});
    };
    using C = CloudConflictResolverService;
    row("PlayerProgress", VT::String, R::Merge, C::PlayerProgressMerge);
    row("Money", VT::Int, R::Merge, C::DeltaMerge);
    row("Puzzle", VT::Int, R::Merge, C::DeltaMerge);
    row("Donate", VT::Int, R::Merge, C::LogicalOr);
    row("Nickname", VT::String, R::LatestWins);
    row("TelegaLink", VT::Int, R::Merge, C::LogicalOr);
    row("BuyCarData", VT::String, R::Merge, C::StringListUnion);
    row("SelectedCar", VT::String, R::LatestWins);
    row("CollectedStars", VT::Int, R::LatestWins);
    row("CareerSaveData", VT::String, R::Merge, C::CareerMax);
    row("CurrentEnergy", VT::Int, R::LatestWins);
    row("LastRestoreTime", VT::String, R::LatestWins);
    row("HuntingDifficulty", VT::Int, R::LatestWins);
    row("HuntingDifficultyCounter", VT::String, R::LatestWins);
    row("ChasePolice", VT::String, R::LatestWins);
    row("FirstChangeName", VT::Int, R::Merge, C::LogicalOr);
    row("CareerTutorial", VT::Int, R::Merge, C::LogicalOr);
    row("HuntTutorial", VT::Int, R::Merge, C::LogicalOr);
    row("Lexus", VT::Int, R::Merge, C::LogicalOr);
    row("1_Car", VT::String, R::Merge, C::DailyRewardMerge);
    // The achievement rows take their key names from the store that writes them, so a renamed
    // constant moves both sides together.
    row(std::string(AchievementProgressStore::TunedCarsKey), VT::String, R::Merge, C::StringListUnion);
    row(std::string(AchievementProgressStore::UnlockedKey), VT::String, R::Merge, C::StringListUnion);
    row(std::string(AchievementProgressStore::BackfillVersionKey), VT::Int, R::Merge, C::CounterMax);
  }
};

constexpr std::string_view kCarsOwnedKey = "AchievementCarsOwned";

}  // namespace

// ---- the key table ---------------------------------------------------------------

const std::vector<PreferenceCloudSyncKeyDefinition>& ProgressCloudSyncService::DefaultKeys() {
  return engine::Statics<CloudKeyTables>().defaults;
}

const std::vector<std::string>& ProgressCloudSyncService::StampBeforeReconcileKeys() {
  return engine::Statics<CloudKeyTables>().stampBeforeReconcile;
}

// Both keys are flags merged with LogicalOr in the table. Adding a key here also makes it an
// immediate key, since IsImmediateSyncKey starts with this test.
bool ProgressCloudSyncService::IsKeptOnAccountChange(std::string_view key) {
  return key == "Donate" || key == "Lexus";
}

// "BuyCarData" needs its own test because the suffix rule looks only at the end: "DesertBuy"
// matches it, "BuyCarData" does not.
bool ProgressCloudSyncService::IsImmediateSyncKey(std::string_view key) {
  return IsKeptOnAccountChange(key) || key == "BuyCarData" || key.ends_with("Buy");
}

// The answer comes from the configured chunk and not from the key's name, so a key has to be
// registered before it is asked about; without a configuration it is false.
bool ProgressCloudSyncService::IsTleKey(std::string_view key) const {
  const authcloudsave::PreferenceCloudSyncKey* configured = syncConfig ? syncConfig->TryGetKey(key) : nullptr;
  return configured != nullptr && configured->chunk == TleChunk;
}

bool ProgressCloudSyncService::IsMergedOutsideMain(std::string_view key) const {
  const authcloudsave::PreferenceCloudSyncKey* configured = syncConfig ? syncConfig->TryGetKey(key) : nullptr;
  // An empty chunk counts as main, so a key configured without one gives false here.
  return configured != nullptr && configured->resolution == ConflictResolution::Merge &&
         !configured->chunk.empty() && configured->chunk != kMainChunk;
}

void ProgressCloudSyncService::RegisterDefaultKeys() {
  for (const PreferenceCloudSyncKeyDefinition& row : DefaultKeys())
    AddKey(row.Key, row.ValueType, row.Resolution, row.MergeStrategyId, {});
  // A count of cars owned is a level, not a sum of gains: two devices each going from
  // 3 to 5 cars own 5, not 7.
  for (const std::string& key : AchievementProgressStore::AllCloudKeys()) {
    AddKey(key, VT::Int, ConflictResolution::Merge,
           key == kCarsOwnedKey ? CloudConflictResolverService::CounterMax
                                : CloudConflictResolverService::DeltaMerge,
           {});
  }
  // These are the only default keys given a chunk. Being Merge keys in "tle", they satisfy both
  // IsTleKey and IsMergedOutsideMain, which gives them the one-second delay after the first
  // reconcile and MarkForSync before it.
  for (const TLEType type : {TLEType::Halloween, TLEType::SakuraSpirit, TLEType::Christmas,
                             TLEType::RetroWave, TLEType::MiamiHeatwave})
    AddKey(TleService::EventSaveKey(type), VT::String, ConflictResolution::Merge,
           CloudConflictResolverService::TleDataMerge, TleChunk);
}

// ---- known keys ----------------------------------------------------------------------

void ProgressCloudSyncService::LoadKnownKeys() {
  const std::string stored = PlayerPrefs::GetString(KnownKeysKey, "");
  for (const std::string& part : engine::Split(stored, KnownKeysSeparator))
    if (!IsBlank(part)) knownKeys.insert(part);
}

void ProgressCloudSyncService::SaveKnownKeys() {
  // Cleared first, so a save posted earlier finds nothing left to do when it runs.
  knownKeysSavePending = false;
  std::string text;
  for (const std::string& key : knownKeys) {
    if (!text.empty()) text += KnownKeysSeparator;
    text += key;
  }
  // The whole stored list is replaced by the set in memory, which is why AddKey posts no save
  // until the stored keys are loaded.
  PlayerPrefs::SetString(KnownKeysKey, text);
}

// Joins many new keys into one write: the first posts the save, and the others only join the set
// that the posted call will write.
void ProgressCloudSyncService::ScheduleKnownKeysSave() {
  if (knownKeysSavePending) return;
  knownKeysSavePending = true;
  const std::weak_ptr<bool> weak = alive;
  engine::Application::Require().mainThread()->Post([this, weak] {
    const auto live = weak.lock();
    // The weak flag is tested before any member is read, because the posted call may run after the
    // service is destroyed.
    if (live && *live && knownKeysSavePending && !disposed) SaveKnownKeys();
  });
}

// ---- registering and marking -------------------------------------------------------------

void ProgressCloudSyncService::AddKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                      ConflictResolution resolution, std::string_view strategy,
                                      std::string_view chunk) {
  // Without a configuration nothing is recorded, not even in registeredKeys, so the same key can
  // still be registered in full later.
  if (IsBlank(key) || !syncConfig) return;
  const auto known = registeredKeys.find(key);
  if (known != registeredKeys.end()) {
    // Only a missing chunk is filled in; the configured rules stay.
    if (!chunk.empty())
      syncConfig->TryAddRuntimeKey(key, known->second, true, true, resolution, strategy, chunk);
    return;
  }
  registeredKeys.emplace(std::string(key), valueType);
  syncConfig->TryAddRuntimeKey(key, valueType, true, true, resolution, strategy, chunk);
  // A save is posted only for a key that no earlier run had stored. Before the load each key would
  // look new, and saving then would overwrite the stored list with a partial one.
  if (knownKeys.emplace(key).second && knownKeysLoaded) ScheduleKnownKeysSave();
}

void ProgressCloudSyncService::RegisterKeyInternal(std::string_view key,
                                                   PreferenceCloudSyncValueType valueType,
                                                   ConflictResolution resolution, std::string_view strategy,
                                                   std::string_view chunk) {
  AddKey(key, valueType, resolution, strategy, chunk);
}

void ProgressCloudSyncService::MarkChangedInternal(std::string_view key,
                                                   PreferenceCloudSyncValueType valueType,
                                                   std::string_view chunk) {
  if (IsBlank(key) || !syncConfig) return;
  // Registration comes before the chunk tests below, so a key first seen in this call is already
  // configured when they look it up. LatestWins applies only to such a new key: "Money" keeps its
  // DeltaMerge.
  AddKey(key, valueType, ConflictResolution::LatestWins, {}, chunk);
  const bool immediate = IsImmediateSyncKey(key);
  // Remembers the write for AttachCloudSave, which then syncs even when it was not asked to.
  // StartSync clears it once a sync really begins.
  syncRequestedWhenCloudAvailable = true;
  if (initialReconcileDone) {
    // The flag is written once and only after the first reconcile, so default values written
    // during start-up do not count as progress.
    if (!PlayerPrefs::HasKey(HasLocalProgressKey)) PlayerPrefs::SetInt(HasLocalProgressKey, 1);
    preferenceSync.MarkChanged(key);
    if (immediate) {
      // The preferences are saved before the sync is scheduled, so the local copy does not depend
      // on the upload. Keys that are neither immediate nor in "tle" get no schedule here and wait
      // for another trigger.
      PlayerPrefs::Save();
      ScheduleSync(ImmediateSyncDelaySeconds);
    } else if (IsTleKey(key)) {
      ScheduleSync(PrioritySyncDelaySeconds);
    }
    return;
  }
  // Before the run's first reconcile a write is stamped only when it changed a value
  // the player set before this start; start-up defaults keep their old stamps.
  const auto startup = startupValues.find(key);
  // The store is read now, so the caller must write before it marks. If "Nickname" was "Ann" at
  // start, writing "Bob" marks it changed, while writing "Ann" again does not.
  if (startup != startupValues.end() &&
      PreferenceCloudSyncService::ReadLocal(key, valueType) != startup->second) {
    preferenceSync.MarkChanged(key);
  } else if (IsMergedOutsideMain(key)) {
    preferenceSync.MarkForSync(key);
  }
  // No sync is scheduled on this path: the request flag set above lets the attach start one.
  if (immediate) PlayerPrefs::Save();
}

}  // namespace tarn
