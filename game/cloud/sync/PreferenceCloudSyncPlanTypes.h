#pragma once

// The records one pass of the per-key sync plans with: the local entries captured at
// the pass's start, the cloud's record of a key, and the action decided per key.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"
#include "game/cloud/sync/PreferenceCloudSyncConfig.h"

namespace tarn::authcloudsave {

class IPreferenceCloudSyncMerger;

struct LocalEntry {
  std::string Key;
  PreferenceCloudSyncValueType ValueType = PreferenceCloudSyncValueType::String;
  bool UploadLocalIfMissingInCloud = true;
  bool DownloadCloudIfMissingLocally = true;
  ConflictResolution Resolution = ConflictResolution::LatestWins;
  std::string MergeStrategyId;  // empty: none
  std::string Chunk;            // empty: none
  bool Additive = false;
  bool Exists = false;
  std::string Value;
  std::int64_t ModifiedAt = 0;  // the key's stamp, Unix ms
  bool HasBase = false;
  std::string Base;
};

// The local side of one pass, entries in capture order.
struct LocalSnapshot {
  IPreferenceCloudSyncMerger* Merger = nullptr;
  bool AssumeExistingLocalValuesAreModified = true;
  std::vector<LocalEntry> Entries;
  // Which cloud keys the pass may take; none: every key (the planner on its own).
  std::shared_ptr<const PreferenceCloudSyncKeyFilter> Keys;

  const LocalEntry* Find(const std::string& key) const;
  void Add(LocalEntry entry);

 private:
  std::map<std::string, std::size_t, OrdinalLess> index_;
};

struct CloudEntry {
  std::string Chunk;  // empty: a record of a layout without chunks
  PreferenceCloudSyncRecord Record;
};

enum class KeyActionKind : std::int32_t { None = 0, Upload = 1, Download = 2, Merge = 3 };

struct KeyAction {
  LocalEntry Entry;
  KeyActionKind Kind = KeyActionKind::None;
  std::optional<PreferenceCloudSyncRecord> CloudRecord;  // the record to put into the cloud
  std::string WriteValue;
  PreferenceCloudSyncValueType WriteValueType = PreferenceCloudSyncValueType::String;
  std::int64_t WriteModifiedAt = 0;
  std::int64_t LocalModifiedAt = 0;  // 0: none
  std::optional<std::string> BaseValue;
};

struct PlanPayload {
  bool ResolveOnly = false;
  int Uploaded = 0;
  int Downloaded = 0;
  int Merged = 0;
  int Unchanged = 0;
  std::vector<KeyAction> Actions;
  std::map<std::string, PreferenceCloudSyncValueType, OrdinalLess> NeedKeys;
  std::map<std::string, std::string, OrdinalLess> NeedKeyChunks;  // the chunk each was found in
  std::set<std::string, OrdinalLess> NeedChunks;
  // Cloud keys left as they are: bookkeeping, or no rule of the game names them.
  std::set<std::string, OrdinalLess> Ignored;
};

}  // namespace tarn::authcloudsave
