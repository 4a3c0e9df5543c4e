#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"
#include "game/core/IService.h"

namespace tarn {

using authcloudsave::ConflictResolution;
using authcloudsave::PreferenceCloudSyncValueType;

// A registration or mark made while no service runs; an empty chunk is the main one.
struct PendingKey {
  PreferenceCloudSyncValueType ValueType = PreferenceCloudSyncValueType::String;
  std::string Chunk;
  bool operator==(const PendingKey&) const = default;
};

// Mirrors the synchronised preference keys into the cloud snapshot.
//
// Writers report their keys through the static calls right after each write, at any
// time: while no service is live the calls wait in two queues by key (a later call
// replaces the entry but keeps a queued chunk when it names none), and the service
// replays them when it is prepared, registrations first.
class ProgressCloudSyncService : public IService {
  TARN_SERVICE_TYPE(ProgressCloudSyncService)

 public:
  using PendingKeyMap = std::map<std::string, PendingKey, std::less<>>;

  // Set to 1 once the player made progress after a reconcile.
  static constexpr std::string_view HasLocalProgressKey = "_rovenhale_has_local_progress";

  void Prepare() override;
  void Initialize() override;
  void Dispose() override;

  // The live service: set in Prepare, cleared in Dispose.
  static ProgressCloudSyncService* Instance();

  // An immediate synchronisation pass of the live service (shutdown asks for one).
  static void FlushNow();
  // A pass while the application goes to the background.
  static void FlushOnBackground();
  // A pass at most every 120 s.
  static void SyncNow();

  // Registers a key for synchronisation in `chunk` (empty: the main chunk). Blank
  // keys are ignored.
  static void RegisterKey(std::string_view key, PreferenceCloudSyncValueType valueType,
                          std::string_view chunk = {});
  // Registers the key as above and marks it written, so the next pass commits it.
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

  // Registrations and marks made while no service was live, by key.
  static PendingKeyMap& PendingKeys();
  static PendingKeyMap& PendingChangedKeys();

  DebugLogger Logger = IService::Create<ProgressCloudSyncService>();

 protected:
  enum class PassRequest { Immediate, Background, Throttled };
  // Where the static requests reach the live service.
  virtual void RequestPass(PassRequest request);
  // Where live registrations and marks, and the replay of the queued ones, arrive. A
  // key registered before keeps its value type, resolution and strategy, and gains a
  // chunk only when it has none; a mark registers the key as LatestWins in `chunk`
  // and stamps it. Empty chunk: "main".
  virtual void RegisterKeyInternal(std::string_view key, PreferenceCloudSyncValueType valueType,
                                   ConflictResolution resolution, std::string_view strategy,
                                   std::string_view chunk);
  virtual void MarkChangedInternal(std::string_view key, PreferenceCloudSyncValueType valueType,
                                   std::string_view chunk);
};

}  // namespace tarn
