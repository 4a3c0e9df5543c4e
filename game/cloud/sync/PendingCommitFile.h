#pragma once

// The record of a commit whose outcome this device may never see: written once the
// snapshot to commit has passed the size check and before it leaves, read by the next
// sync of the same user, which first asks whether the snapshot holds the write (its
// writer mark reaches `seq`, or its log holds the id) and reconciles the store.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json/Fields.h"
#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

// One merge key the commit writes.
struct PendingKey {
  std::string key;
  PreferenceCloudSyncValueType valueType = PreferenceCloudSyncValueType::String;
  std::string committed;  // the value about to be committed
  std::string snapshot;   // the local value it was computed from, captured at the pass's start
  bool existed = false;   // the key existed locally at capture
  bool additive = false;
  TARN_FIELDS(key, valueType, committed, snapshot, existed, additive)
};

// The file "cloud_sync_pending.json".
struct PendingOperation {
  std::string uid;  // the digest of the cloud user the commit was made for
  std::string id;   // the pass's operation id, also the snapshot's
  std::vector<PendingKey> keys;
  std::int64_t seq = 0;  // the write's sequence among this writer's; 0 in a file of an older version
  TARN_FIELDS(uid, id, keys, seq)
};

}  // namespace tarn::authcloudsave
