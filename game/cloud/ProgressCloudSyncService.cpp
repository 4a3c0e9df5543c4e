#include "game/cloud/ProgressCloudSyncService.h"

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

namespace {

using authcloudsave::IsBlank;
using authcloudsave::PreferenceCloudSyncService;
using engine::PlayerPrefs;
using VT = PreferenceCloudSyncValueType;

struct CloudSyncInstance {
  ProgressCloudSyncService* instance = nullptr;
};

struct CloudSyncQueues {
  ProgressCloudSyncService::PendingKeyMap registered;
  ProgressCloudSyncService::PendingKeyMap changed;
};

struct CloudSyncStatus {
  engine::Event<> changed;
  std::string userId;
  std::string text = "Waiting for sign-in...";
  std::string backend;
};

struct CloudKeyTables {
  std::vector<PreferenceCloudSyncKeyDefinition> defaults;
  std::vector<std::string> stampBeforeReconcile = {"SelectedCar", "Nickname", "HuntingDifficulty",
                                                   "HuntingDifficultyCounter", "ChasePolice"};

  CloudKeyTables() {
    using R = ConflictResolution;
    const auto row = [this](std::string key, VT type, R resolution, std::string_view strategy = {}) {
      defaults.push_back({std::move(key), type, resolution, std::string(strategy)});
    };
    using C = CloudConflictResolverService;
    row("PlayerProgress", VT::String, R::LatestWins);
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
    row(std::string(AchievementProgressStore::TunedCarsKey), VT::String, R::Merge, C::StringListUnion);
    row(std::string(AchievementProgressStore::UnlockedKey), VT::String, R::Merge, C::StringListUnion);
    row(std::string(AchievementProgressStore::BackfillVersionKey), VT::Int, R::Merge, C::CounterMax);
  }
};

CloudSyncStatus& Status() { return engine::Statics<CloudSyncStatus>(); }

constexpr std::string_view kCarChunkPrefix = "car_";
constexpr std::size_t kMaxCarChunkLength = 52;
constexpr std::string_view kCarsOwnedKey = "AchievementCarsOwned";
constexpr std::string_view kMainChunk = "main";

bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

void Queue(ProgressCloudSyncService::PendingKeyMap& queue, std::string_view key,
           PreferenceCloudSyncValueType valueType, std::string_view chunk) {
  auto it = queue.find(key);
  if (it == queue.end()) {
    queue.emplace(std::string(key), PendingKey{valueType, std::string(chunk)});
    return;
  }
  it->second.ValueType = valueType;
  if (!chunk.empty()) it->second.Chunk = std::string(chunk);
}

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
  T* service = nullptr;
  ServiceLocator::TryGet(service);
  return service;
}

}  // namespace

ProgressCloudSyncService::ProgressCloudSyncService() = default;

ProgressCloudSyncService::~ProgressCloudSyncService() {
  *alive = false;
  stopSource.request_stop();
  if (engine::Application::Current() == nullptr) return;
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  if (slot == this) slot = nullptr;
}

ProgressCloudSyncService* ProgressCloudSyncService::Instance() {
  return engine::Statics<CloudSyncInstance>().instance;
}

// ---- the key table ---------------------------------------------------------------

const std::vector<PreferenceCloudSyncKeyDefinition>& ProgressCloudSyncService::DefaultKeys() {
  return engine::Statics<CloudKeyTables>().defaults;
}

const std::vector<std::string>& ProgressCloudSyncService::StampBeforeReconcileKeys() {
  return engine::Statics<CloudKeyTables>().stampBeforeReconcile;
}

bool ProgressCloudSyncService::IsKeptOnAccountChange(std::string_view key) {
  return key == "Donate" || key == "Lexus";
}

bool ProgressCloudSyncService::IsImmediateSyncKey(std::string_view key) {
  return IsKeptOnAccountChange(key) || key == "BuyCarData" || key.ends_with("Buy");
}

bool ProgressCloudSyncService::IsTleKey(std::string_view key) const {
  const authcloudsave::PreferenceCloudSyncKey* configured = syncConfig ? syncConfig->TryGetKey(key) : nullptr;
  return configured != nullptr && configured->chunk == TleChunk;
}

bool ProgressCloudSyncService::IsMergedOutsideMain(std::string_view key) const {
  const authcloudsave::PreferenceCloudSyncKey* configured = syncConfig ? syncConfig->TryGetKey(key) : nullptr;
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
  for (const TLEType type : {TLEType::Halloween, TLEType::SakuraSpirit, TLEType::Christmas,
                             TLEType::RetroWave, TLEType::MiamiHeatwave})
    AddKey(TleService::EventSaveKey(type), VT::String, ConflictResolution::Merge,
           CloudConflictResolverService::TleDataMerge, TleChunk);
}

// ---- life cycle --------------------------------------------------------------------

void ProgressCloudSyncService::Prepare() {
  engine::Statics<CloudSyncInstance>().instance = this;
  disposed = false;
  syncConfig = std::make_unique<authcloudsave::PreferenceCloudSyncConfig>();
  syncConfig->SetRuntimeOptions(CloudSaveKey, LocalMetadataPrefix, false, true);
  LoadKnownKeys();
  RegisterDefaultKeys();
  RegisterKeyFamilies(*syncConfig);
  preferenceSync.Initialize(nullptr, syncConfig.get());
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
  for (const auto& [key, pending] : changed) MarkChangedInternal(key, pending.ValueType, pending.Chunk);

  knownKeysLoaded = true;
  SaveKnownKeys();
  InitialReconcileTimeout(stopSource.get_token(), alive).Forget();
}

void ProgressCloudSyncService::Initialize() {}

void ProgressCloudSyncService::Dispose() {
  if (knownKeysSavePending) SaveKnownKeys();
  disposed = true;
  stopSource.request_stop();
  subscriptions.clear();
  internet = nullptr;
  auto& slot = engine::Statics<CloudSyncInstance>().instance;
  if (slot == this) slot = nullptr;
  // A sync still in flight must find neither the configuration nor the cloud save:
  // its answer is dropped, and its pending file settles it on the next start.
  preferenceSync.Initialize(nullptr, nullptr);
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
  internet = Registered<InternetConnectionCheckerService>();
  if (internet != nullptr)
    subscriptions.push_back(internet->OnConnectionRestored().Subscribe([this] { OnConnectionRestored(); }));
}

void ProgressCloudSyncService::CaptureStartupValues() {
  startupValues.clear();
  const std::vector<std::string>& stamped = StampBeforeReconcileKeys();
  for (const PreferenceCloudSyncKeyDefinition& row : DefaultKeys()) {
    if (std::find(stamped.begin(), stamped.end(), row.Key) == stamped.end()) continue;
    if (!PlayerPrefs::HasKey(row.Key)) continue;
    startupValues.insert_or_assign(row.Key, PreferenceCloudSyncService::ReadLocal(row.Key, row.ValueType));
  }
}

// ---- known keys ----------------------------------------------------------------------

void ProgressCloudSyncService::LoadKnownKeys() {
  const std::string stored = PlayerPrefs::GetString(KnownKeysKey, "");
  for (const std::string& part : engine::Split(stored, KnownKeysSeparator))
    if (!IsBlank(part)) knownKeys.insert(part);
}

void ProgressCloudSyncService::SaveKnownKeys() {
  knownKeysSavePending = false;
  std::string text;
  for (const std::string& key : knownKeys) {
    if (!text.empty()) text += KnownKeysSeparator;
    text += key;
  }
  PlayerPrefs::SetString(KnownKeysKey, text);
}

void ProgressCloudSyncService::ScheduleKnownKeysSave() {
  if (knownKeysSavePending) return;
  knownKeysSavePending = true;
  const std::weak_ptr<bool> weak = alive;
  engine::Application::Require().mainThread()->Post([this, weak] {
    const auto live = weak.lock();
    if (live && *live && knownKeysSavePending && !disposed) SaveKnownKeys();
  });
}

// ---- registering and marking -------------------------------------------------------------

void ProgressCloudSyncService::AddKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                      ConflictResolution resolution, std::string_view strategy,
                                      std::string_view chunk) {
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
  AddKey(key, valueType, ConflictResolution::LatestWins, {}, chunk);
  const bool immediate = IsImmediateSyncKey(key);
  syncRequestedWhenCloudAvailable = true;
  if (initialReconcileDone) {
    if (!PlayerPrefs::HasKey(HasLocalProgressKey)) PlayerPrefs::SetInt(HasLocalProgressKey, 1);
    preferenceSync.MarkChanged(key);
    if (immediate) {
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
  if (startup != startupValues.end() &&
      PreferenceCloudSyncService::ReadLocal(key, valueType) != startup->second) {
    preferenceSync.MarkChanged(key);
  } else if (IsMergedOutsideMain(key)) {
    preferenceSync.MarkForSync(key);
  }
  if (immediate) PlayerPrefs::Save();
}

// ---- static calls ------------------------------------------------------------------------------

void ProgressCloudSyncService::FlushNow() {
  if (auto* live = Instance()) live->RequestSync(0);
}

void ProgressCloudSyncService::FlushOnBackground() {
  if (auto* live = Instance()) live->RequestSync(0);
}

void ProgressCloudSyncService::SyncNow() {
  if (auto* live = Instance()) live->RequestSync(NormalSyncIntervalSeconds);
}

ProgressCloudSyncService::PendingKeyMap& ProgressCloudSyncService::PendingKeys() {
  return engine::Statics<CloudSyncQueues>().registered;
}

ProgressCloudSyncService::PendingKeyMap& ProgressCloudSyncService::PendingChangedKeys() {
  return engine::Statics<CloudSyncQueues>().changed;
}

void ProgressCloudSyncService::RegisterKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key)) return;
  if (auto* live = Instance()) {
    live->RegisterKeyInternal(key, valueType, ConflictResolution::LatestWins, {}, chunk);
    return;
  }
  Queue(PendingKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkChanged(std::string_view key, PreferenceCloudSyncValueType valueType,
                                           std::string_view chunk) {
  if (IsBlank(key)) return;
  if (auto* live = Instance()) {
    live->MarkChangedInternal(key, valueType, chunk);
    return;
  }
  Queue(PendingChangedKeys(), key, valueType, chunk);
}

void ProgressCloudSyncService::MarkStringChanged(std::string_view key) { MarkChanged(key, VT::String); }
void ProgressCloudSyncService::MarkIntChanged(std::string_view key) { MarkChanged(key, VT::Int); }
void ProgressCloudSyncService::MarkFloatChanged(std::string_view key) { MarkChanged(key, VT::Float); }

bool ProgressCloudSyncService::IsUserChecked() {
  const auto* live = Instance();
  return live == nullptr || live->userChecked;
}

bool ProgressCloudSyncService::IsInitialReconcileDone() {
  const auto* live = Instance();
  return live == nullptr || live->initialReconcileDone;
}

bool ProgressCloudSyncService::HasLocalProgress() { return PlayerPrefs::GetInt(HasLocalProgressKey) == 1; }

std::string ProgressCloudSyncService::CarChunk(std::string_view carId) {
  if (carId.empty()) return {};
  std::string chunk(kCarChunkPrefix);
  // The limit counts UTF-16 units, as the stored chunk names were made: a character
  // beyond the basic plane is two units and so two '_'.
  std::size_t offset = 0;
  while (offset < carId.size() && chunk.size() < kMaxCarChunkLength) {
    const char32_t c = engine::utf8::DecodeNext(carId, offset);
    if (IsAsciiLetterOrDigit(c)) {
      chunk.push_back(static_cast<char>(c));
    } else {
      chunk.append(c > 0xFFFF ? 2 : 1, '_');
    }
  }
  if (chunk.size() > kMaxCarChunkLength) chunk.resize(kMaxCarChunkLength);
  return chunk;
}

void ProgressCloudSyncService::RegisterKeyFamilies(authcloudsave::PreferenceCloudSyncConfig& config) {
  // A car's values begin with the car's id and live in that car's chunk.
  config.AddKeyPattern({"per-car values",
                        [](std::string_view key, std::string_view chunk) {
                          return chunk.size() > kCarChunkPrefix.size() &&
                                 chunk.starts_with(kCarChunkPrefix) && CarChunk(key).starts_with(chunk);
                        },
                        ConflictResolution::LatestWins,
                        {}});
  // A bought map is its name and "Buy", a flag in "main".
  config.AddKeyPattern({"map purchases",
                        [](std::string_view key, std::string_view chunk) {
                          return (chunk.empty() || chunk == kMainChunk) && key.size() > 3 &&
                                 key.ends_with("Buy");
                        },
                        ConflictResolution::LatestWins,
                        {}});
  for (const std::string_view key :
       {HasLocalProgressKey, LastCloudUserIdKey, LastCloudUserBackendKey, InstallTimeKey, KnownKeysKey})
    config.ReserveKey(key);
  // The store's files and everything the sync keeps of its own (the metadata prefix is
  // always reserved) share this prefix.
  config.ReservePrefix("_rovenhale_");
}

void ProgressCloudSyncService::Attach(ICloudSaveService* cloudSave, bool syncImmediately,
                                      std::string_view userBackend, std::string_view backendName) {
  if (auto* live = Instance()) live->AttachCloudSave(cloudSave, syncImmediately, userBackend, backendName);
}

void ProgressCloudSyncService::NotifyUserSignedIn(std::string_view userId, std::string_view userBackend) {
  auto* live = Instance();
  if (live == nullptr) return;
  live->HandleUserChange(userId, userBackend);
  live->userChecked = true;
}

void ProgressCloudSyncService::NotifyCloudUnavailable() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->initialReconcileDone = true;
  live->userChecked = true;
}

engine::Event<>& ProgressCloudSyncService::StatusChanged() { return Status().changed; }
const std::string& ProgressCloudSyncService::StatusUserId() { return Status().userId; }
const std::string& ProgressCloudSyncService::StatusText() { return Status().text; }
const std::string& ProgressCloudSyncService::StatusBackend() { return Status().backend; }

void ProgressCloudSyncService::SetStatus(std::optional<std::string> text, std::optional<std::string> userId) {
  CloudSyncStatus& status = Status();
  if (userId) status.userId = std::move(*userId);
  if (text) status.text = std::move(*text);
  status.changed.Invoke();
}

// ---- when to sync ------------------------------------------------------------------------------

double ProgressCloudSyncService::Now() { return engine::Time::realtimeSinceStartupAsDouble(); }

bool ProgressCloudSyncService::HasCloudSave() const {
  return cloudSave != nullptr && cloudSave->IsInitialized();
}

bool ProgressCloudSyncService::ConfirmedOffline() const {
  return internet != nullptr && internet->IsFirstCheckCompleted() && !internet->HasInternet();
}

void ProgressCloudSyncService::AttachCloudSave(ICloudSaveService* store, bool syncImmediately,
                                               std::string_view backend, std::string_view backendName) {
  cloudSave = store;
  const std::string userId = store != nullptr ? store->UserId().value_or(std::string()) : std::string();
  HandleUserChange(userId, backend.empty() ? std::string_view(userBackend) : backend);
  userChecked = true;
  if (!backendName.empty()) Status().backend = std::string(backendName);
  preferenceSync.Initialize(cloudSave, syncConfig.get());
  if (syncImmediately || syncRequestedWhenCloudAvailable) StartSync();
}

void ProgressCloudSyncService::CancelSchedule() {
  scheduledSyncRealtime = std::numeric_limits<double>::infinity();
  ++scheduleVersion;
}

void ProgressCloudSyncService::StartSync() {
  if (devResetInProgress) return;
  if (!HasCloudSave()) {
    syncRequestedWhenCloudAvailable = true;
    return;
  }
  CancelSchedule();
  lastSyncStartRealtime = Now();
  syncRequestedWhenCloudAvailable = false;
  preferenceSync.Sync();
}

void ProgressCloudSyncService::RequestSync(float minIntervalSeconds) {
  if (!HasCloudSave()) {
    syncRequestedWhenCloudAvailable = true;
    return;
  }
  if (!cloudReconciled) {
    StartSync();
    return;
  }
  if (!HasPendingChanges()) return;
  const double rest = minIntervalSeconds - (Now() - lastSyncStartRealtime);
  if (rest > 0) {
    ScheduleSync(static_cast<float>(rest));
  } else {
    StartSync();
  }
}

void ProgressCloudSyncService::ScheduleSync(float delaySeconds) {
  const double target = Now() + delaySeconds;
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
    co_await engine::NextFrame(token);
  }
  const auto flag = live.lock();
  if (!flag || !*flag || disposed || version != scheduleVersion) co_return;
  scheduledSyncRealtime = std::numeric_limits<double>::infinity();
  if (!HasCloudSave()) co_return;
  if (cloudReconciled && !HasPendingChanges()) co_return;
  if (ConfirmedOffline()) {
    ScheduleRetry();
    co_return;
  }
  StartSync();
}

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
  if (cloudSave == nullptr) initialReconcileDone = true;
}

// ---- outcomes and triggers ------------------------------------------------------------------

void ProgressCloudSyncService::OnSyncCompleted(const SyncResult& result) {
  const bool firstReconcile = !cloudReconciled && cloudSave != nullptr;
  cloudReconciled = true;
  retryIndex = 0;
  initialReconcileDone = true;
  engine::Debug::Log(
      engine::FormatString("[CloudSync] reconcile completed. uploaded={0} ", result.UploadedToCloud) +
      engine::FormatString("downloaded={0} merged={1} firstReconcile={2}", result.DownloadedFromCloud,
                           result.Merged, firstReconcile));
  if (result.DownloadedFromCloud > 0 || result.Merged > 0) {
    if (firstReconcile || Loading::IsMainMenu()) {
      ApplyCloudProgress();
    } else {
      RehydrateInOtherScene();
    }
  }
  if (HasPendingChanges()) ScheduleSync(NormalSyncIntervalSeconds);
  SyncCompleted.Invoke(result);
}

void ProgressCloudSyncService::OnSyncFailed(const CloudSaveError& error) {
  engine::Debug::LogWarning("[CloudSync] sync failed: " + error.Message() + " " +
                            error.RawMessage().value_or(std::string()));
  initialReconcileDone = true;
  if (cloudSave != nullptr && (!cloudReconciled || HasPendingChanges())) ScheduleRetry();
  SyncFailed.Invoke(error);
}

void ProgressCloudSyncService::OnFocusChanged(bool hasFocus) {
  if (!hasFocus) {
    focusLostToAd = AdPresentation::IsShowing();
    return;
  }
  if (focusLostToAd || disposed || devResetInProgress || !HasCloudSave() || !cloudReconciled ||
      SyncInProgress())
    return;
  if (Now() - lastSyncStartRealtime < ResumePullMinIntervalSeconds) return;
  StartSync();
}

void ProgressCloudSyncService::OnConnectionRestored() {
  if (disposed) return;
  retryIndex = 0;
  if (cloudSave != nullptr && (!cloudReconciled || HasPendingChanges())) RequestSync(0);
}

void ProgressCloudSyncService::OnSceneLoaded() {
  if (!rehydrateInMenuPending || disposed) return;
  if (Registered<MainSceneService>() == nullptr || !Loading::IsMainMenu()) return;
  rehydrateInMenuPending = false;
  ApplyCloudProgress();
}

void ProgressCloudSyncService::ApplyCloudProgress() {
  RehydrateGameState();
  CloudProgressApplied.Invoke();
}

// ---- account change, backup restore and reload ---------------------------------------------------

void ProgressCloudSyncService::HandleUserChange(std::string_view userId, std::string_view backend) {
  if (userId.empty()) return;
  const std::string newBackend = backend.empty() ? std::string(FirebaseUserBackend) : std::string(backend);
  userBackend = newBackend;
  const std::string digest = authcloudsave::CloudUserDigest(userId);
  const std::string storedId = PlayerPrefs::GetString(LastCloudUserIdKey, "");
  const std::string storedBackend = PlayerPrefs::GetString(LastCloudUserBackendKey, FirebaseUserBackend);
  if (storedId == digest && storedBackend == newBackend) return;
  if (!storedId.empty() && storedId != digest) {
    // Another account, whatever its back end: the previous player's progress must
    // neither stay on the device nor go up into this account's cloud.
    WipeProgress();
    initialReconcileDone = false;
    RehydrateGameState();
  } else if (!storedId.empty()) {
    preferenceSync.ResetSyncState();
    engine::Debug::Log("[CloudSync] Cloud user id moved from " + storedBackend + " to " + newBackend +
                       ", progress kept.");
  }
  PlayerPrefs::SetString(LastCloudUserIdKey, digest);
  PlayerPrefs::SetString(LastCloudUserBackendKey, newBackend);
  PlayerPrefs::Save();
}

void ProgressCloudSyncService::WipeProgress() {
  ClearPreviousUserProgress();
  startupValues.clear();
  preferenceSync.ResetSyncState();
  PlayerPrefs::DeleteKey(HasLocalProgressKey);
  cloudReconciled = false;
  syncRequestedWhenCloudAvailable = false;
}

void ProgressCloudSyncService::ClearPreviousUserProgress() {
  bool added = false;
  for (const auto& [key, type] : registeredKeys) added = knownKeys.insert(key).second || added;
  for (const std::string& key : knownKeys) preferenceSync.ClearLocalKey(key, IsKeptOnAccountChange(key));
  if (added && knownKeysLoaded) SaveKnownKeys();
  PlayerPrefs::Save();
}

std::int64_t ProgressCloudSyncService::GetFirstInstallTime() {
  try {
    return engine::PackageInfo::Query().firstInstallTime;
  } catch (...) {
    return 0;
  }
}

void ProgressCloudSyncService::ResetSyncStateIfRestoredFromBackup() {
  const std::int64_t installTime = GetFirstInstallTime();
  if (installTime <= 0) return;
  const std::string text = std::to_string(installTime);
  const std::string stored = PlayerPrefs::GetString(InstallTimeKey, "");
  if (stored == text) return;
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
    if (storedMoney == oldMoney && storedPuzzle == AdditionalParamsService::Puzzle()) return;
    if (Registered<AdditionalParamsService>() != nullptr) AdditionalParamsService::ReloadFromPrefs();
    if (auto* currency = Registered<CurrencyService>()) currency->ReloadFromParams();
    engine::Debug::Log(engine::FormatString("[CloudSync] Reloaded currency after sync. money {0} -> {1}",
                                            oldMoney, AdditionalParamsService::Money()));
  });
}

void ProgressCloudSyncService::RehydrateInOtherScene() {
  // The scene's own screens hold what they show; only the wallet, the garage's cars
  // and the event saves change under them now, the rest once the menu loads.
  RehydrateCurrency();
  Swallowed([] {
    if (auto* cars = CarsOpenController::Instance()) cars->ReloadFromPrefs();
  });
  Swallowed([] {
    if (auto* events = Registered<TleService>()) events->ReloadFromPrefs();
  });
  rehydrateInMenuPending = true;
}

// ---- developer operations ---------------------------------------------------------------------

void ProgressCloudSyncService::BeginDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->devResetInProgress = true;
  live->CancelSchedule();
}

void ProgressCloudSyncService::CancelDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->devResetInProgress = false;
  live->RequestSync(0);
}

void ProgressCloudSyncService::WipeLocalProgressForDevReset() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->WipeProgress();
  live->RehydrateGameState();
  PlayerPrefs::Save();
  engine::Debug::Log("[CloudSync] Local progress wiped for a developer reset.");
}

void ProgressCloudSyncService::ResetSyncStateAndResync() {
  auto* live = Instance();
  if (live == nullptr) return;
  live->preferenceSync.ResetSyncState();
  live->cloudReconciled = false;
  live->StartSync();
}

void ProgressCloudSyncService::ReportDevStatus(std::string_view) {}

}  // namespace tarn
