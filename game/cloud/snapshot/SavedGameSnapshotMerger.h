#pragma once

// Decides what a saved-game conflict keeps: the server version when it already holds
// the device's last write, the device version when it descends from the server's, or
// a merge of both, key by key, with a three-way base for additive keys taken from the
// operation logs (the parents each operation recorded).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/cloud/savedgame/CloudSyncTypes.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::authcloudsave {

class SavedGameSnapshotMerger {
 public:
  enum class Choice : std::int32_t { Original = 0, Unmerged = 1, Merged = 2 };
  using BaseMap = std::map<std::string, SavedGameParent, OrdinalLess>;

  // `original` is the server version, `unmerged` the device version (either may be
  // absent); `merged` is set only for Merged. Throws when a chunk does not decode or
  // the request's conflict merger throws.
  static Choice Resolve(const SavedGameSnapshot* original, const SavedGameSnapshot* unmerged,
                        const CloudSyncRequest* request, std::string_view mergeOperationId, std::int64_t now,
                        std::optional<SavedGameSnapshot>& merged);

  // The values additive keys had at the newest operation both logs share.
  static BaseMap FindBases(const SavedGameSnapshot& local, const SavedGameSnapshot& cloud,
                           bool& hasCommonHistory);

  static std::optional<PreferenceCloudSyncRecord> MergeRecord(const std::string& key,
                                                              const PreferenceCloudSyncRecord& local,
                                                              const PreferenceCloudSyncRecord& cloud,
                                                              const BaseMap& bases, bool hasCommonHistory,
                                                              const CloudSyncRequest* request);

  // Records in `operation` the value before of every additive key that `after` holds
  // with another value than `before` (no snapshot counts as empty).
  static void AddParents(SavedGameOperation& operation, const SavedGameSnapshot* before,
                         const SavedGameSnapshot& after,
                         const std::function<bool(const std::string&)>& isAdditiveKey);
};

}  // namespace tarn::authcloudsave
