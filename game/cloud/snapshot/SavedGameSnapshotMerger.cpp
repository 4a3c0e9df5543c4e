/*
 * Settles a conflict between two saved-game snapshots, decoding chunks only when the operation
 * logs cannot settle it. Resolve compares the logs, then flattens both sides by key, lets
 * MergeRecord decide the keys that clash and regroups the outcome into chunks of a new snapshot.
 * FindBases reads the starting values of additive keys from the parents in local's log. AddParents
 * writes such parents into the merge's own operation, so that a later merge can start from this
 * one.
 */
#include "game/cloud/snapshot/SavedGameSnapshotMerger.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace tarn::authcloudsave {

SavedGameSnapshotMerger::Choice SavedGameSnapshotMerger::Resolve(
    const SavedGameSnapshot* original, const SavedGameSnapshot* unmerged, const CloudSyncRequest* request,
    std::string_view mergeOperationId, std::int64_t now, std::optional<SavedGameSnapshot>& merged) {
  merged.reset();
  if (unmerged == nullptr) return Choice::Original;
  if (original == nullptr) return Choice::Unmerged;

  // One side already holds the other's newest write: no chunk needs decoding.
  const std::optional<std::string> deviceLast = unmerged->LastOperationId();
  // A device copy with an empty log loses here, even to a server copy whose log is empty too. When
  // each log holds the other's last id, the server version wins because it is tested first.
  if (!deviceLast || original->HasOperation(*deviceLast)) return Choice::Original;
  const std::optional<std::string> serverLast = original->LastOperationId();
  if (!serverLast || unmerged->HasOperation(*serverLast)) return Choice::Unmerged;

  // Local is this installation's side: normally the device version, but the server
  // version when only it carries this installation's writer id.
  const SavedGameSnapshot* local = unmerged;
  const SavedGameSnapshot* cloud = original;
  const std::string writerId = request != nullptr ? request->WriterId : std::string();
  // After the swap, cloud is the device version. The cloud side decides which chunk a shared key
  // stays in, whose record stands on equal values and whose operations come first.
  if (!writerId.empty() && unmerged->Writer != writerId && original->Writer == writerId)
    std::swap(local, cloud);

  bool hasCommonHistory = false;
  const BaseMap bases = FindBases(*local, *cloud, hasCommonHistory);
  const SavedGameSnapshot::FlatMap localFlat = local->Flatten();
  const SavedGameSnapshot::FlatMap cloudFlat = cloud->Flatten();

  std::map<std::string, PreferenceCloudSyncRecords, OrdinalLess> chunks;
  // Flatten yields nothing for a chunk without records, so the chunk ids of both sides are entered
  // first to keep empty chunks in the result.
  for (const auto& [id, chunk] : cloud->Chunks) chunks[id];
  for (const auto& [id, chunk] : local->Chunks) chunks[id];

  const auto place = [&chunks](const std::string& chunk, const std::string& key,
                               PreferenceCloudSyncRecord record) {
    record.key = key;
    chunks[chunk].insert_or_assign(key, std::move(record));
  };
  // An additive key that local changed since the common point is merged even when
  // both sides now hold the same value: two equal gains from one base add up.
  const auto bothMoved = [&](const std::string& key) {
    return hasCommonHistory && bases.contains(key) && request != nullptr && request->IsAdditiveKey &&
           request->IsAdditiveKey(key);
  };
  for (const auto& [key, cloudEntry] : cloudFlat) {
    const auto localIt = localFlat.find(key);
    if (localIt == localFlat.end() ||
        (localIt->second.Record.value == cloudEntry.Record.value && !bothMoved(key))) {
      place(cloudEntry.Chunk, key, cloudEntry.Record);
      continue;
    }
    std::optional<PreferenceCloudSyncRecord> chosen =
        MergeRecord(key, localIt->second.Record, cloudEntry.Record, bases, hasCommonHistory, request);
    place(cloudEntry.Chunk, key, chosen ? *chosen : cloudEntry.Record);
  }
  // A key held by one side only is kept; its absence is not read as a deletion.
  for (const auto& [key, localEntry] : localFlat)
    if (!cloudFlat.contains(key)) place(localEntry.Chunk, key, localEntry.Record);

  SavedGameSnapshot result;
  result.Revision = std::max(original->Revision, unmerged->Revision) + 1;
  result.Writer = writerId;
  result.UpdatedAtUtcMs = now;
  // Whatever either side contains, the merge contains.
  result.WriterMarks = cloud->WriterMarks;
  result.RaiseMarks(*local);
  for (const auto& [id, records] : chunks) result.SetChunk(id, records, result.Revision);

  result.Operations = cloud->Operations;
  for (const auto& operation : local->Operations) {
    if (!operation || cloud->HasOperation(operation->Id)) continue;
    // Copied without its parents: those are values on local's line, while this log continues
    // cloud's. In FindBases the older entry has the last word, so they would override the parents
    // that the merge operation records against cloud.
    auto copy = std::make_shared<SavedGameOperation>();
    copy->Id = operation->Id;
    result.Operations.push_back(std::move(copy));
  }
  auto mergeOperation = std::make_shared<SavedGameOperation>();
  mergeOperation->Id = std::string(mergeOperationId);
  AddParents(*mergeOperation, cloud, result, request != nullptr ? request->IsAdditiveKey : nullptr);
  // This call trims the log: 8 entries from cloud, 5 from local and the merge make 14, and the 4
  // oldest go.
  result.AddOperation(std::move(mergeOperation));

  // Assigned last, so a throw while decoding or merging leaves merged empty.
  merged = std::move(result);
  return Choice::Merged;
}

SavedGameSnapshotMerger::BaseMap SavedGameSnapshotMerger::FindBases(const SavedGameSnapshot& local,
                                                                    const SavedGameSnapshot& cloud,
                                                                    bool& hasCommonHistory) {
  BaseMap bases;
  hasCommonHistory = false;
  const auto& log = local.Operations;
  std::size_t common = log.size();
  for (std::size_t i = log.size(); i-- > 0;) {
    if (log[i] && cloud.HasOperation(log[i]->Id)) {
      common = i;
      break;
    }
  }
  // Empty bases with the flag false mean no shared point; with the flag true they mean local's log
  // records no additive change since that point.
  if (common == log.size()) return bases;
  hasCommonHistory = true;
  // Newest to oldest, so the earliest operation after the common point has the last
  // word: its parent is the key's value at that point.
  for (std::size_t i = log.size(); i-- > common + 1;) {
    if (!log[i]) continue;
    for (const auto& [key, parent] : log[i]->Parents) bases.insert_or_assign(key, parent);
  }
  return bases;
}

std::optional<PreferenceCloudSyncRecord> SavedGameSnapshotMerger::MergeRecord(
    const std::string& key, const PreferenceCloudSyncRecord& local, const PreferenceCloudSyncRecord& cloud,
    const BaseMap& bases, bool hasCommonHistory, const CloudSyncRequest* request) {
  if (request == nullptr || !request->ConflictMerger) return cloud;
  CloudSyncRecordConflict conflict;
  conflict.Key = key;
  conflict.Local = local;
  conflict.Cloud = cloud;
  if (hasCommonHistory && request->IsAdditiveKey && request->IsAdditiveKey(key)) {
    if (const auto it = bases.find(key); it != bases.end()) {
      // A key that did not exist at the common point has no base, and BaseValue is then the empty
      // string.
      conflict.HasBaseValue = it->second.Exists;
      conflict.BaseValue = it->second.Value.value_or(std::string());
    } else {
      // Local has not touched the key since the common point: its value is the base.
      conflict.HasBaseValue = true;
      // Local 100 against cloud 130 gives base 100, so local's own change comes out as 0.
      conflict.BaseValue = local.value;
    }
  }
  return request->ConflictMerger(conflict);
}

void SavedGameSnapshotMerger::AddParents(SavedGameOperation& operation, const SavedGameSnapshot* before,
                                         const SavedGameSnapshot& after,
                                         const std::function<bool(const std::string&)>& isAdditiveKey) {
  if (!isAdditiveKey) return;
  const SavedGameSnapshot::FlatMap beforeFlat =
      before != nullptr ? before->Flatten() : SavedGameSnapshot::FlatMap{};
  for (const auto& [key, entry] : after.Flatten()) {
    const auto it = beforeFlat.find(key);
    // Only the value counts: a record that differs in other fields gets no parent. Keys that
    // `after` lacks are not visited.
    if (it != beforeFlat.end() && it->second.Record.value == entry.Record.value) continue;
    if (!isAdditiveKey(key)) continue;
    SavedGameParent parent;
    parent.Exists = it != beforeFlat.end();
    if (parent.Exists) parent.Value = it->second.Record.value;
    operation.Parents.insert_or_assign(key, std::move(parent));
  }
}

}  // namespace tarn::authcloudsave
