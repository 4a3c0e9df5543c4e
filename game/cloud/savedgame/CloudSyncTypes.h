#pragma once

// What a caller and the cloud save service exchange in one synchronisation: the
// caller's request, the service's view of the cloud, the caller's plan and the
// response, plus the conflict record a snapshot merge hands to the caller.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "game/cloud/savedgame/CloudSaveError.h"
#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

using ChunkRevisionMap = std::map<std::string, std::int64_t, OrdinalLess>;
using ChunkRecordsMap = std::map<std::string, PreferenceCloudSyncRecords, OrdinalLess>;

// One differing key of a snapshot merge.
struct CloudSyncRecordConflict {
  std::string Key;
  std::optional<PreferenceCloudSyncRecord> Local;
  std::optional<PreferenceCloudSyncRecord> Cloud;
  bool HasBaseValue = false;
  std::string BaseValue;  // the key's value at the last operation both sides share
};

// What the service shows the planner.
struct CloudSyncView {
  bool Exists = false;        // a readable snapshot was found
  bool LegacyExists = false;  // always false with saved games
  std::int64_t Revision = 0;
  bool PendingOperationCommitted = false;    // the snapshot holds the request's pending operation
  std::int64_t WriterSequence = 0;           // the request's writer's mark in the snapshot
  ChunkRevisionMap ChunkRevisions;           // every chunk but "main"
  ChunkRecordsMap Chunks;                    // the delivered chunks; "main" whenever Exists
  PreferenceCloudSyncRecords LegacyRecords;  // always empty with saved games
};

// The planner's answer: each chunk to write with its complete new record set.
struct CloudSyncPlan {
  ChunkRecordsMap ChunksToWrite;
  std::any Payload;  // the planner's own data, handed back in the response
  bool HasWrites() const { return !ChunksToWrite.empty(); }
};

struct CloudSyncResponse;

struct CloudSyncRequest {
  std::int64_t KnownRevision = 0;  // the revision the caller last synchronised with
  ChunkRevisionMap KnownChunkRevisions;
  std::set<std::string, OrdinalLess> RequiredChunks;  // delivered even when known
  std::optional<std::string> PendingOperationId;      // an earlier write of unknown outcome
  std::int64_t PendingOperationSequence = 0;          // its sequence among the writer's; 0: unknown
  bool ReadMainOnly = false;
  std::string OperationId;  // the id to log for a write; empty: a random one
  std::string WriterId;
  std::function<std::optional<CloudSyncPlan>(const CloudSyncView&)> Planner;  // required
  std::function<bool(const std::string&)> IsAdditiveKey;
  std::function<std::optional<PreferenceCloudSyncRecord>(const CloudSyncRecordConflict&)> ConflictMerger;
  // Runs once the snapshot to commit has passed the size check, before it leaves; a
  // throw stops the commit.
  std::function<void(const CloudSyncResponse&)> BeforeCommit;
};

struct CloudSyncResponse {
  std::optional<CloudSaveError> Error;
  std::optional<CloudSyncView> View;
  std::optional<CloudSyncPlan> Plan;
  std::int64_t Revision = 0;        // after the run: the read revision, or the written one
  ChunkRevisionMap ChunkRevisions;  // the view's, updated for the chunks written (never "main")
  bool Committed = false;
  std::int64_t WriterSequence = 0;  // the sequence the planned write takes among its writer's

  bool Success() const { return !Error.has_value(); }
  static CloudSyncResponse Failed(CloudSaveError error) {
    CloudSyncResponse response;
    response.Error = std::move(error);
    return response;
  }
};

}  // namespace tarn::authcloudsave
