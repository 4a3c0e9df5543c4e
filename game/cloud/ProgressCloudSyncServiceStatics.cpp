// The static calls the game makes before and after the service runs, and its status.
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

using engine::PlayerPrefs;
using VT = PreferenceCloudSyncValueType;

// Gives the game one set of static calls that work whether or not a service is live. With a live
// instance a call goes straight to its internal method; without one, registrations and marks wait
// in these two maps, while sync requests, attach calls and notifications are dropped. The maps are
// separate so that registrations can be replayed before marks. Queries answer true without a
// service, so start-up code never waits for one that is not running. The car chunk rule below
// serves both the writers naming a chunk and the pattern that accepts keys into it.
struct CloudSyncQueues {
  ProgressCloudSyncService::PendingKeyMap registered;
  ProgressCloudSyncService::PendingKeyMap changed;
};

constexpr std::string_view kCarChunkPrefix = "car_";
constexpr std::size_t kMaxCarChunkLength = 52;

// Plain range tests keep chunk names independent of the locale; an accented letter fails and
// becomes '_'.
bool IsAsciiLetterOrDigit(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// One entry per key, so repeated marks do not grow the queue. A mark with chunk "car_abc" followed
// by one with no chunk keeps "car_abc" and takes the second call's value type.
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

}  // namespace

// ---- static calls ------------------------------------------------------------------------------

void ProgressCloudSyncService::FlushNow() {
  // A zero interval removes the wait but not the other tests: once the cloud is reconciled,
  // nothing starts without pending changes.
  if (auto* live = Instance()) live->RequestSync(0);
}

void ProgressCloudSyncService::FlushOnBackground() {
  if (auto* live = Instance()) live->RequestSync(0);
}

void ProgressCloudSyncService::SyncNow() {
  // When the last sync began 100 s ago this schedules one in 20 s, and repeated calls do not push
  // that time back.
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
  // Blank keys are stopped before the choice of path, so they cannot enter the queue either.
  if (IsBlank(key)) return;
  if (auto* live = Instance()) {
    // LatestWins is only the rule for a key not seen before; one from the default table keeps its
    // own. Nothing is stamped, unlike in MarkChanged.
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
  // Only the key, type and chunk are queued, not the value, so the replay works with whatever the
  // store holds by then.
  Queue(PendingChangedKeys(), key, valueType, chunk);
}

// These three name no chunk, so a key already configured in another chunk stays there.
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

// MarkChangedInternal sets the 1 at the first mark after the initial reconcile; this reads the
// store directly and needs no live service.
bool ProgressCloudSyncService::HasLocalProgress() { return PlayerPrefs::GetInt(HasLocalProgressKey) == 1; }

std::string ProgressCloudSyncService::CarChunk(std::string_view carId) {
  // Without this an empty id would give the bare prefix, which the per-car pattern rejects.
  if (carId.empty()) return {};
  std::string chunk(kCarChunkPrefix);
  // The limit counts UTF-16 units, as the stored chunk names were made: a character
  // beyond the basic plane is two units and so two '_'.
  std::size_t offset = 0;
  // The prefix counts towards the limit, leaving 48 characters for the id. "gt-4" becomes
  // "car_gt_4".
  while (offset < carId.size() && chunk.size() < kMaxCarChunkLength) {
    const char32_t c = engine::utf8::DecodeNext(carId, offset);
    if (IsAsciiLetterOrDigit(c)) {
      // The test above lets only ASCII through, so the narrowing loses nothing.
      chunk.push_back(static_cast<char>(c));
    } else {
      chunk.append(c > 0xFFFF ? 2 : 1, '_');
    }
  }
  // A character worth two '_' added at length 51 gives 53, so the last one is cut.
  if (chunk.size() > kMaxCarChunkLength) chunk.resize(kMaxCarChunkLength);
  return chunk;
}

void ProgressCloudSyncService::RegisterKeyFamilies(authcloudsave::PreferenceCloudSyncConfig& config) {
  // A car's values begin with the car's id and live in that car's chunk.
  config.AddKeyPattern({"per-car values",
                        [](std::string_view key, std::string_view chunk) {
                          // The key goes through the same conversion as the id, so both are
                          // altered and cut alike: "gt-4Speed" gives "car_gt_4Speed", which starts
                          // with chunk "car_gt_4". The size test refuses a bare "car_", which
                          // would otherwise match every key.
                          return chunk.size() > kCarChunkPrefix.size() &&
                                 chunk.starts_with(kCarChunkPrefix) && CarChunk(key).starts_with(chunk);
                        },
                        ConflictResolution::LatestWins,
                        {}});
  // A bought map is its name and "Buy", a flag in "main".
  config.AddKeyPattern({"map purchases",
                        [](std::string_view key, std::string_view chunk) {
                          // The length test asks for a name before the suffix, so "Buy" alone does
                          // not match. A chunk other than main is refused even when the key fits.
                          return (chunk.empty() || chunk == kMainChunk) && key.size() > 3 &&
                                 key.ends_with("Buy");
                        },
                        ConflictResolution::LatestWins,
                        {}});
  // These hold the device's own account, install and key bookkeeping, so a cloud record able to
  // set them could upset the checks built on them.
  for (const std::string_view key :
       {HasLocalProgressKey, LastCloudUserIdKey, LastCloudUserBackendKey, InstallTimeKey, KnownKeysKey})
    config.ReserveKey(key);
  // The store's files and everything the sync keeps of its own (the metadata prefix is
  // always reserved) share this prefix.
  config.ReservePrefix("_rovenhale_");
}

void ProgressCloudSyncService::Attach(ICloudSaveService* cloudSave, bool syncImmediately,
                                      std::string_view userBackend, std::string_view backendName) {
  // Without a live service the store is not kept, so the caller has to attach after Prepare.
  if (auto* live = Instance()) live->AttachCloudSave(cloudSave, syncImmediately, userBackend, backendName);
}

void ProgressCloudSyncService::NotifyUserSignedIn(std::string_view userId, std::string_view userBackend) {
  auto* live = Instance();
  if (live == nullptr) return;
  // Any wipe for a new account comes before userChecked is set, so code waiting on IsUserChecked
  // does not read the previous player's values.
  live->HandleUserChange(userId, userBackend);
  live->userChecked = true;
}

void ProgressCloudSyncService::NotifyCloudUnavailable() {
  auto* live = Instance();
  if (live == nullptr) return;
  // Releases both waits at once, where the time-out releases only the reconcile. cloudReconciled
  // is not touched, so a store attached later still begins with a first sync.
  live->initialReconcileDone = true;
  live->userChecked = true;
}

engine::Event<>& ProgressCloudSyncService::StatusChanged() { return Status().changed; }
const std::string& ProgressCloudSyncService::StatusUserId() { return Status().userId; }
const std::string& ProgressCloudSyncService::StatusText() { return Status().text; }
const std::string& ProgressCloudSyncService::StatusBackend() { return Status().backend; }

// An absent argument leaves its field alone, while an empty string clears it. Both fields are set
// before the event, so listeners read the new pair, and the event is raised even when nothing
// changed.
void ProgressCloudSyncService::SetStatus(std::optional<std::string> text, std::optional<std::string> userId) {
  CloudSyncStatus& status = Status();
  if (userId) status.userId = std::move(*userId);
  if (text) status.text = std::move(*text);
  status.changed.Invoke();
}

}  // namespace tarn
