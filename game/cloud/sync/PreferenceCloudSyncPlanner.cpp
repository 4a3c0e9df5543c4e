// The planner of one pass and the per-key rules of the per-key sync.

#include <algorithm>
#include <set>

#include "engine/device/Clock.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"

namespace tarn::authcloudsave {

// Compares the keys captured on the device with one view of the cloud and works out the plan of a
// pass: the chunks to write and, in the payload, an action per captured key. BuildPlan folds the
// view into one record per key, stops early with a request when keys or chunks are lacking, and
// otherwise lets ResolveKey settle the entries and gathers the outcomes. Nothing here writes to
// the device store; the actions tell the service what to write once the round has succeeded.
// MergeConcurrentRecord is the separate route for a single record that changed on both sides.
const LocalEntry* LocalSnapshot::Find(const std::string& key) const {
  const auto it = index_.find(key);
  // The index holds positions, so it stays right while Entries grows. A pointer returned here
  // should not be kept across a later Add.
  return it == index_.end() ? nullptr : &Entries[it->second];
}

// The first entry of a key wins; a later one with the same key is dropped without notice.
void LocalSnapshot::Add(LocalEntry entry) {
  if (index_.contains(entry.Key)) return;
  // The size before the push is the position the entry is about to take, and the key has to be
  // read before the entry is moved away.
  index_.emplace(entry.Key, Entries.size());
  Entries.push_back(std::move(entry));
}

namespace {

void Upload(KeyAction& action, const LocalEntry& entry, std::int64_t time, bool merge) {
  action.Kind = KeyActionKind::Upload;
  action.CloudRecord = PreferenceCloudSyncRecord{entry.Key, entry.Value, entry.ValueType, time};
  // An entry without a stamp takes the time its record carries, so that device and cloud agree on
  // the age of the value.
  if (entry.ModifiedAt <= 0) action.LocalModifiedAt = time;
  // After the upload both sides hold this value, which makes it the base from which a later merge
  // counts.
  if (merge) action.BaseValue = entry.Value;
}

// Type and time come from the record, not from the local entry, so the stored stamp will equal the
// cloud's.
void Download(KeyAction& action, const PreferenceCloudSyncRecord& record, bool merge) {
  action.Kind = KeyActionKind::Download;
  action.WriteValue = record.value;
  action.WriteValueType = record.valueType;
  action.WriteModifiedAt = record.modifiedAtUtcMs;
  if (merge) action.BaseValue = record.value;
}

}  // namespace

// Four cases: both sides have the key, only the device, only the cloud, or neither. The action
// starts with the default kind, and a path that returns without setting one counts as unchanged.
KeyAction PreferenceCloudSyncService::ResolveKey(const LocalEntry& entry,
                                                 const PreferenceCloudSyncRecord* cloudRecord,
                                                 const LocalSnapshot& local, std::int64_t now) {
  KeyAction action;
  action.Entry = entry;
  const bool merge = entry.Resolution == ConflictResolution::Merge;
  if (entry.Exists && cloudRecord != nullptr) {
    std::int64_t localTime = entry.ModifiedAt;
    // An unstamped value has no time to compare. With the flag it counts as changed now and is
    // stamped so even if nothing is sent; without it the time stays at zero or below and loses to
    // a cloud record with a positive time.
    if (localTime <= 0 && local.AssumeExistingLocalValuesAreModified) {
      localTime = now;
      action.LocalModifiedAt = now;
    }
    const std::string& localText = entry.Value;
    const std::string& cloudText = cloudRecord->value;
    // Equal texts agree, except an additive counter that moved from a known base on
    // both sides: +50 here and +50 there is +100, not one of them.
    const bool bothMoved = entry.Additive && entry.HasBase && entry.Base != localText;
    // Testing the local text against the base is enough, because with equal texts the cloud has
    // left the base too. With base 100 and 150 on both sides the code goes on to the merger
    // instead of returning.
    if (localText == cloudText && !bothMoved) {
      if (merge) action.BaseValue = localText;
      return action;
    }
    if (merge && local.Merger != nullptr) {
      PreferenceCloudSyncConflict conflict;
      conflict.Key = entry.Key;
      conflict.ValueType = entry.ValueType;
      conflict.MergeStrategyId = entry.MergeStrategyId;
      conflict.LocalValue = localText;
      conflict.LocalModifiedAtUtcMs = localTime;
      conflict.CloudValue = cloudText;
      conflict.CloudModifiedAtUtcMs = cloudRecord->modifiedAtUtcMs;
      conflict.HasBaseValue = entry.HasBase;
      conflict.BaseValue = entry.Base;
      // The merger may decline by leaving Handled false; the key is then settled by time like one
      // without a merge rule.
      const PreferenceCloudSyncMergeOutcome outcome = local.Merger->Merge(conflict);
      if (outcome.Handled) {
        const std::string merged = outcome.Value.value_or(std::string());
        // The later of the two times keeps the merged record from looking older than either side
        // it was made from.
        const std::int64_t time = std::max(localTime, cloudRecord->modifiedAtUtcMs);
        action.Kind = KeyActionKind::Merge;
        action.WriteValue = merged;
        action.WriteValueType = entry.ValueType;
        action.WriteModifiedAt = time;
        action.BaseValue = merged;
        // The cloud is written only if the merge changed its text; the device side is still
        // handled as a merge.
        if (merged != cloudText)
          action.CloudRecord = PreferenceCloudSyncRecord{entry.Key, merged, entry.ValueType, time};
        return action;
      }
    }
    const std::int64_t cloudTime = cloudRecord->modifiedAtUtcMs;
    // On equal times the greater text wins, so two devices comparing the same pair choose the same
    // value whichever is local. At time 5 on both sides, local "b" against cloud "a" uploads and
    // the reverse downloads.
    if (cloudTime < localTime || (cloudTime == localTime && OrdinalCompare(localText, cloudText) > 0)) {
      Upload(action, entry, localTime, merge);
    } else {
      Download(action, *cloudRecord, merge);
    }
    return action;
  }
  if (entry.Exists) {
    // A key also looks absent from the cloud when its chunk was not delivered; BuildPlan catches
    // that before the upload can take effect.
    if (entry.UploadLocalIfMissingInCloud)
      Upload(action, entry, entry.ModifiedAt > 0 ? entry.ModifiedAt : now, merge);
    return action;
  }
  if (cloudRecord != nullptr && entry.DownloadCloudIfMissingLocally) Download(action, *cloudRecord, merge);
  return action;
}

// Ends in one of three ways: a request for keys to capture, a request for chunks to read, or a
// full plan with actions. The first two carry no writes. The payload travels in the plan and comes
// back to OnRoundCompleted.
CloudSyncPlan PreferenceCloudSyncService::BuildPlan(const CloudSyncView& view, const LocalSnapshot& local) {
  PlanPayload payload;
  CloudSyncPlan plan;
  // One clock reading serves the whole plan, so unstamped keys settled together get the same time.
  const std::int64_t now = engine::Clock::UtcNow().ToUnixTimeMilliseconds();
  const std::string main(SavedGameSnapshot::MainChunk);

  // The cloud's record of every key; a key in two chunks keeps the newer record (the
  // earlier chunk's on equal times) and the other becomes a duplicate to remove.
  std::map<std::string, CloudEntry, OrdinalLess> cloud;
  std::vector<CloudEntry> duplicates;
  const auto collect = [&](const std::string& chunk, const std::string& key,
                           const PreferenceCloudSyncRecord& record) {
    if (key.empty()) return;
    // A record no rule of the game names stays in the cloud as it is, untouched here;
    // a key already captured (configured, or asked for) is the game's by then.
    if (local.Keys && local.Find(key) == nullptr && !local.Keys->Knows(key, chunk)) {
      payload.Ignored.insert(key);
      return;
    }
    CloudEntry entry{chunk, record};
    // The key under which the record was listed replaces the one inside it, so later writes and
    // erasures use the same name.
    entry.Record.key = key;
    const auto it = cloud.find(key);
    if (it == cloud.end()) {
      cloud.emplace(key, std::move(entry));
    } else if (entry.Record.modifiedAtUtcMs > it->second.Record.modifiedAtUtcMs) {
      duplicates.push_back(std::move(it->second));
      it->second = std::move(entry);
    } else {
      duplicates.push_back(std::move(entry));
    }
  };
  if (view.Exists) {
    for (const auto& [chunk, records] : view.Chunks)
      for (const auto& [key, record] : records) collect(chunk, key, record);
  } else {
    // Legacy records belong to no chunk; the empty chunk name tells the later steps so.
    for (const auto& [key, record] : view.LegacyRecords) collect(std::string(), key, record);
  }

  // Keys this device does not know yet are captured first, in the next pass.
  for (const auto& [key, entry] : cloud)
    if (local.Find(key) == nullptr) {
      payload.NeedKeys.emplace(key, entry.Record.valueType);
      payload.NeedKeyChunks.emplace(key, entry.Chunk);
    }
  if (!payload.NeedKeys.empty()) {
    plan.Payload = std::move(payload);
    return plan;
  }

  std::map<std::string, PreferenceCloudSyncRecords, OrdinalLess> contents;
  std::set<std::string, OrdinalLess> touched;
  // Copies a chunk out of the view at its first use and then hands out the same copy for further
  // edits. A chunk absent from the view starts empty, hence the check below for chunks that exist
  // but were not delivered.
  const auto chunkContents = [&](const std::string& id) -> PreferenceCloudSyncRecords& {
    auto it = contents.find(id);
    if (it == contents.end()) {
      const auto inView = view.Chunks.find(id);
      it = contents.emplace(id, inView != view.Chunks.end() ? inView->second : PreferenceCloudSyncRecords{})
               .first;
    }
    return it->second;
  };

  for (const CloudEntry& duplicate : duplicates) {
    chunkContents(duplicate.Chunk).erase(duplicate.Record.key);
    touched.insert(duplicate.Chunk);
  }
  const auto targetOf = [&](const LocalEntry& entry, const CloudEntry* cloudEntry) {
    // The entry's own chunk comes first, then the chunk where the record already lies, then main.
    // A record in main whose key is configured for another chunk is therefore moved.
    if (!entry.Chunk.empty()) return entry.Chunk;
    if (cloudEntry != nullptr && !cloudEntry->Chunk.empty()) return cloudEntry->Chunk;
    return main;  // NOLINT(performance-no-automatic-move): captured by reference and used again
  };
  if (!view.Exists) {
    for (const auto& [key, entry] : cloud) {
      // Find cannot return null here, since an unknown key would have ended the plan above.
      // Records are carried into the chunks even when no action touches them.
      const std::string target = targetOf(*local.Find(key), nullptr);
      chunkContents(target).insert_or_assign(key, entry.Record);
      touched.insert(target);
    }
  }

  for (const LocalEntry& entry : local.Entries) {
    const auto found = cloud.find(entry.Key);
    const CloudEntry* cloudEntry = found != cloud.end() ? &found->second : nullptr;
    KeyAction action = ResolveKey(entry, cloudEntry != nullptr ? &cloudEntry->Record : nullptr, local, now);
    const std::string target = targetOf(entry, cloudEntry);
    const bool moved = view.Exists && cloudEntry != nullptr && cloudEntry->Chunk != target;
    std::optional<PreferenceCloudSyncRecord> toWrite = action.CloudRecord;
    // A record that needs no new value but lies in the wrong chunk is carried over as it is.
    if (!toWrite && moved) toWrite = cloudEntry->Record;
    if (toWrite) {
      if (view.Exists && !view.Chunks.contains(target) && view.ChunkRevisions.contains(target)) {
        // The target chunk exists but was not delivered: read it first.
        payload.NeedChunks.insert(target);
        // The loop goes on so that one round can name further lacking chunks too. Skipping the
        // action does no harm, because the whole list is cleared below.
        continue;
      }
      chunkContents(target).insert_or_assign(entry.Key, *toWrite);
      touched.insert(target);
      if (moved) {
        // Writing to the new chunk and erasing from the old go into the same plan, so the key ends
        // up in one place.
        chunkContents(cloudEntry->Chunk).erase(entry.Key);
        touched.insert(cloudEntry->Chunk);
      }
    }
    switch (action.Kind) {
      case KeyActionKind::Upload:
        ++payload.Uploaded;
        break;
      case KeyActionKind::Download:
        ++payload.Downloaded;
        break;
      case KeyActionKind::Merge:
        ++payload.Merged;
        break;
      case KeyActionKind::None:
        ++payload.Unchanged;
        break;
    }
    payload.Actions.push_back(std::move(action));
  }
  if (!payload.NeedChunks.empty()) {
    // These actions were decided on an incomplete view, so none may be applied; the next round
    // decides again.
    payload.Actions.clear();
    plan.Payload = std::move(payload);
    return plan;
  }

  for (const std::string& id : touched) plan.ChunksToWrite.insert_or_assign(id, chunkContents(id));
  // A save that had no chunks yet gets a main chunk along with its first writes, even if no record
  // belongs there.
  if (plan.HasWrites() && !view.Exists && !plan.ChunksToWrite.contains(main))
    plan.ChunksToWrite.emplace(main, chunkContents(main));
  plan.Payload = std::move(payload);
  return plan;
}

std::optional<PreferenceCloudSyncRecord> PreferenceCloudSyncService::MergeConcurrentRecord(
    const CloudSyncRecordConflict& conflict) const {
  // A side without a record yields to the other, and with neither there is nothing to keep.
  if (!conflict.Local && !conflict.Cloud) return std::nullopt;
  if (!conflict.Local) return conflict.Cloud;
  if (!conflict.Cloud) return conflict.Local;
  const PreferenceCloudSyncRecord& local = *conflict.Local;
  const PreferenceCloudSyncRecord& cloud = *conflict.Cloud;
  // Equal values agree unless both sides moved an additive counter from the base.
  const bool bothMoved =
      conflict.HasBaseValue && conflict.BaseValue != local.value && IsAdditiveKey(conflict.Key);
  // Returning the cloud's record keeps its time as well as its value.
  if (local.value == cloud.value && !bothMoved) return cloud;
  const PreferenceCloudSyncKey* configured = config_ != nullptr ? config_->TryGetKey(conflict.Key) : nullptr;
  if (configured != nullptr && configured->resolution == ConflictResolution::Merge && merger_ != nullptr) {
    PreferenceCloudSyncConflict merge;
    merge.Key = conflict.Key;
    merge.ValueType = configured->valueType;
    merge.MergeStrategyId = configured->mergeStrategyId;
    merge.LocalValue = local.value;
    merge.LocalModifiedAtUtcMs = local.modifiedAtUtcMs;
    merge.CloudValue = cloud.value;
    merge.CloudModifiedAtUtcMs = cloud.modifiedAtUtcMs;
    merge.HasBaseValue = conflict.HasBaseValue;
    merge.BaseValue = conflict.BaseValue;
    const PreferenceCloudSyncMergeOutcome outcome = merger_->Merge(merge);
    // A handled merge without a value gives an empty text, stamped with the later of both times.
    if (outcome.Handled)
      return PreferenceCloudSyncRecord{conflict.Key, outcome.Value.value_or(std::string()),
                                       configured->valueType,
                                       std::max(local.modifiedAtUtcMs, cloud.modifiedAtUtcMs)};
  }
  // The newer record wins; on equal times the greater text does, as in ResolveKey.
  if (local.modifiedAtUtcMs != cloud.modifiedAtUtcMs)
    return local.modifiedAtUtcMs > cloud.modifiedAtUtcMs ? local : cloud;
  return OrdinalCompare(local.value, cloud.value) > 0 ? local : cloud;
}

// The one test of "additive" for every path: a configured key by its own rules, else
// a registered family by the family's, so a family registered as a counter adds up
// on a device that has not written one of its keys yet.
bool PreferenceCloudSyncService::IsAdditiveKey(const std::string& key) const {
  // Without rules or a merger nothing can be added up, so no key counts as additive.
  if (config_ == nullptr || merger_ == nullptr) return false;
  if (const PreferenceCloudSyncKey* configured = config_->TryGetKey(key))
    return configured->resolution == ConflictResolution::Merge &&
           merger_->IsAdditive(configured->mergeStrategyId);
  const PreferenceCloudSyncKeyPattern* pattern = config_->MatchPattern(key, {});
  return pattern != nullptr && pattern->resolution == ConflictResolution::Merge &&
         merger_->IsAdditive(pattern->mergeStrategyId);
}

}  // namespace tarn::authcloudsave
