#pragma once

// Mirrors a configured set of preference keys into the cloud snapshot, one record per
// key spread over named chunks, and back.
//
// Per key the store keeps a modified-at stamp and, for merged keys, a base value (the
// last value both sides agreed on); the sync state (revision and chunk revisions
// last seen, this installation's writer id, the chunks with unsent changes) lives in
// the store too. One sync is up to four passes: each captures the local entries,
// lets the cloud save service run the planner against its view of the snapshot, and
// applies the planned downloads and merges to whatever the store holds by then.
// Before a commit leaves, the pending-commit file records it, so a commit whose
// completion never arrived is reconciled by the next sync's first pass.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/json/Fields.h"
#include "game/cloud/savedgame/CloudSaveError.h"
#include "game/cloud/savedgame/CloudSyncTypes.h"
#include "game/cloud/savedgame/ICloudSaveService.h"
#include "game/cloud/sync/IPreferenceCloudSyncMerger.h"
#include "game/cloud/sync/PendingCommitFile.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"
#include "game/cloud/sync/PreferenceCloudSyncPlanTypes.h"

namespace tarn::authcloudsave {

// The persisted sync state, JSON in the store under the metadata prefix + "__v2_state".
struct SyncState {
  std::string uid;  // the digest of the cloud user the state belongs to
  std::int64_t rev = 0;
  std::string writer;                 // this installation's writer id
  std::vector<std::string> chunkIds;  // with chunkRevs: the revision last seen of every chunk but "main"
  std::vector<std::int64_t> chunkRevs;
  std::vector<std::string> dirty;  // chunks with local changes not yet written
  // The last pass (or in-doubt resolution) whose outcome the store holds: saved with
  // the values it wrote, so a pending file left behind by a kill between that save and
  // the file's removal is known to be settled already.
  std::string applied;
  TARN_FIELDS(uid, rev, writer, chunkIds, chunkRevs, dirty, applied)
};

// One sync, from its first pass to its last.
struct SyncContext {
  int Version = 0;
  ICloudSaveService* CloudSave = nullptr;
  std::string UserId;
  std::optional<PendingOperation> Pending;
  int Round = 0;  // passes begun
  std::map<std::string, PreferenceCloudSyncValueType, OrdinalLess> ExtraKeys;
  std::map<std::string, std::string, OrdinalLess> ExtraKeyChunks;  // where the cloud holds each
  std::set<std::string, OrdinalLess> ExtraChunks;
};

struct PreferenceCloudSyncResult {
  int UploadedToCloud = 0;
  int DownloadedFromCloud = 0;
  int Merged = 0;
  int Unchanged = 0;
  bool CloudUploadQueued = false;
  std::string Message;
};

// Declared by the library; no sync uses them.
struct PreferenceCloudSyncSnapshot {
  std::int64_t updatedAtUtcMs = 0;
  std::vector<PreferenceCloudSyncRecord> records;
};
template <class T>
struct CloudLoadResult {
  CloudSaveStatus Status = CloudSaveStatus::NotInitialized;
  std::optional<std::string> Key;
  T Value{};
  std::string Message;
  CloudSaveError Error = CloudSaveError::None();

  bool Success() const { return Status == CloudSaveStatus::Success; }
  bool HasValue() const { return Status == CloudSaveStatus::Success; }
  static CloudLoadResult Succeeded(std::optional<std::string> key, T value, std::string message) {
    return CloudLoadResult{CloudSaveStatus::Success, std::move(key), std::move(value), std::move(message),
                           CloudSaveError::None()};
  }
  static CloudLoadResult Failed(CloudSaveStatus status, const CloudSaveError& error) {
    return CloudLoadResult{status, error.Key(), T{}, error.Message(), error};
  }
};

class PreferenceCloudSyncService {
 public:
  static constexpr int MaxRoundsPerSync = 4;
  static constexpr std::string_view PendingFileName = "cloud_sync_pending.json";

  PreferenceCloudSyncService();
  PreferenceCloudSyncService(const PreferenceCloudSyncService&) = delete;
  PreferenceCloudSyncService& operator=(const PreferenceCloudSyncService&) = delete;

  engine::Event<const PreferenceCloudSyncResult&> SyncCompleted;
  engine::Event<const CloudSaveError&> SyncFailed;

  // Both are kept by reference. A configuration other than the previous one (or the
  // first) loads the sync state; the pending file's path is fixed the first time the
  // application has a data folder.
  void Initialize(ICloudSaveService* cloudSave, PreferenceCloudSyncConfig* config);
  void SetMerger(IPreferenceCloudSyncMerger* merger) { merger_ = merger; }

  // Stamps the key now, marks its chunk dirty and asks for a deferred store save.
  void MarkChanged(std::string_view key);
  // As MarkChanged without the stamp.
  void MarkForSync(std::string_view key);
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);

  // Runs one sync; the outcome comes through SyncCompleted or SyncFailed. A call
  // while one runs is served once, right after it.
  void Sync();
  void ResetSyncState();
  void ClearLocalKey(std::string_view key, bool keepValue);
  void ClearLocalSyncMetadata();
  void ClearLocalSyncState();
  void RunRequestedResync();

  bool IsInitialized() const { return cloudSave_ != nullptr && config_ != nullptr; }
  bool SyncInProgress() const { return syncInProgress_; }
  bool HasPendingChanges() const { return state_.has_value() && !state_->dirty.empty(); }
  std::int64_t Revision() const { return state_ ? state_->rev : 0; }
  const std::optional<SyncState>& State() const { return state_; }
  const std::filesystem::path& PendingFilePath() const { return pendingFilePath_; }

  // The planner of one pass. The pending file of a plan with writes is written by the
  // request's BeforeCommit, once the snapshot has passed the size check.
  static CloudSyncPlan BuildPlan(const CloudSyncView& view, const LocalSnapshot& local);
  static KeyAction ResolveKey(const LocalEntry& entry, const PreferenceCloudSyncRecord* cloudRecord,
                              const LocalSnapshot& local, std::int64_t now);
  // The record kept for a key two writers changed, for the snapshot merger.
  std::optional<PreferenceCloudSyncRecord> MergeConcurrentRecord(
      const CloudSyncRecordConflict& conflict) const;
  bool IsAdditiveKey(const std::string& key) const;

  // The pending-commit file. WritePending does nothing without a path and throws
  // (after its warning) when the file cannot be written.
  static void WritePending(const std::filesystem::path& path, const std::string& userId,
                           const std::string& operationId, const std::vector<KeyAction>& actions,
                           std::int64_t sequence = 0);
  std::optional<PendingOperation> LoadPending();
  void DeletePendingFile();
  void ResolvePending(const PendingOperation& pending, bool committed);
  // Writes the store at once (not by the writer thread): only then may the pending file
  // go. False, with a warning, when the write failed and the file must stay.
  static bool StoreOnDisk();

  // A value as the sync reads it from the store: Float as its shortest text, Int in
  // decimal, String as stored; empty when the store holds another kind.
  static std::string ReadLocal(std::string_view key, PreferenceCloudSyncValueType valueType);
  // A text written as its value type: unparsable numbers as 0, Int clamped to 32 bits.
  static void WriteLocal(std::string_view key, std::string_view text, PreferenceCloudSyncValueType valueType);
  // `text` as a 64-bit integer plus `delta`, floored at 0 (and capped at 2147483647
  // for Int).
  static std::string AddDelta(std::string_view text, std::int64_t delta,
                              PreferenceCloudSyncValueType valueType);
  // `current` minus `captured` as 64-bit integers (0 for an unparsable text), saturated.
  static std::int64_t DeltaOf(std::string_view current, std::string_view captured);

 private:
  std::string Prefix() const;
  std::string StampKey(std::string_view key) const { return Prefix() + std::string(key); }
  // StampKey built in a kept buffer: marking a key changed in play allocates nothing.
  const std::string& StampKeyInPlace(std::string_view key);
  std::string BaseKey(std::string_view key) const { return Prefix() + "__base__" + std::string(key); }
  std::string StateKey() const { return Prefix() + "__v2_state"; }
  std::int64_t ReadStamp(std::string_view key) const;
  void LoadState();
  void SaveState();
  static SyncState FreshState();
  void MarkChunkDirty(const std::string& chunk);
  void RunPass(const std::shared_ptr<SyncContext>& context);
  std::shared_ptr<LocalSnapshot> CaptureLocal(const SyncContext& context) const;
  LocalEntry Capture(const std::string& key, PreferenceCloudSyncValueType valueType,
                     const PreferenceCloudSyncKey* configured) const;
  void OnRoundCompleted(const std::shared_ptr<SyncContext>& context,
                        const std::map<std::string, int>& dirtyAtStart, const std::string& operationId,
                        CloudSyncResponse response);
  void ApplyAction(const KeyAction& action);
  void ReportIgnored(const std::set<std::string, OrdinalLess>& keys);
  void Fail(std::optional<CloudSaveError> error);
  void ResyncIfRequested();

  std::map<std::string, int> dirtyVersions_;
  ICloudSaveService* cloudSave_ = nullptr;
  PreferenceCloudSyncConfig* config_ = nullptr;
  IPreferenceCloudSyncMerger* merger_ = nullptr;
  std::optional<SyncState> state_;
  std::filesystem::path pendingFilePath_;
  std::string stampKey_;  // StampKeyInPlace's buffer
  bool syncInProgress_ = false;
  bool resyncRequested_ = false;
  int syncVersion_ = 0;
  // Completions of a cloud save that outlives this service find it gone through this.
  std::shared_ptr<PreferenceCloudSyncService*> self_;
  std::set<std::string, OrdinalLess> reportedIgnored_;  // cloud keys already reported this run
};

}  // namespace tarn::authcloudsave
