#pragma once

// The cloud snapshot kept in one Google Play Games saved game. Here: the planning step
// every run shares, from the snapshot read to the snapshot to commit.

#include <cstddef>
#include <optional>
#include <string_view>

#include "game/cloud/savedgame/CloudSyncTypes.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"

namespace tarn::authcloudsave {

class PlayGamesSavedGameCloudSaveService {
 public:
  static constexpr std::size_t MaxSnapshotBytes = 3'145'728;  // 3 MiB, the saved-game limit
  static constexpr int MaxConflictResolutions = 10;
  static constexpr std::string_view LogTag = "[CloudSave]";

  // Builds the view of `current` (none: no snapshot), asks the request's planner and,
  // when the plan writes, prepares `next`: the next revision with the plan's chunks,
  // always a "main" chunk, and the operation logged with its additive parents. The
  // response carries the view, the plan and the revisions; Committed stays false.
  // Exceptions of the planner or of a chunk that does not decode pass through.
  static CloudSyncResponse Plan(const CloudSyncRequest& request, const SavedGameSnapshot* current,
                                std::optional<SavedGameSnapshot>& next);
};

}  // namespace tarn::authcloudsave
