#pragma once

// The contract through which the per-key sync reaches the game's merge strategies.

#include <cstdint>
#include <optional>
#include <string>

#include "game/cloud/snapshot/PreferenceCloudSyncRecord.h"

namespace tarn::authcloudsave {

// One key whose device and cloud values differ. Values are never absent: an empty
// text stands for none.
struct PreferenceCloudSyncConflict {
  std::string Key;
  PreferenceCloudSyncValueType ValueType = PreferenceCloudSyncValueType::String;
  std::string MergeStrategyId;
  std::string LocalValue;
  std::int64_t LocalModifiedAtUtcMs = 0;
  std::string CloudValue;
  std::int64_t CloudModifiedAtUtcMs = 0;
  bool HasBaseValue = false;
  std::string BaseValue;  // the value both sides last agreed on, when known
};

struct PreferenceCloudSyncMergeOutcome {
  bool Handled = false;
  std::optional<std::string> Value;

  static PreferenceCloudSyncMergeOutcome NotHandled() { return {}; }
  static PreferenceCloudSyncMergeOutcome Merged(std::optional<std::string> value) {
    return {true, std::move(value)};
  }
};

class IPreferenceCloudSyncMerger {
 public:
  virtual ~IPreferenceCloudSyncMerger() = default;
  // NotHandled leaves the choice to the newest-wins rule.
  virtual PreferenceCloudSyncMergeOutcome Merge(const PreferenceCloudSyncConflict& conflict) = 0;
  // Whether values of the strategy are counters whose local changes travel as deltas.
  virtual bool IsAdditive(const std::string& mergeStrategyId) = 0;
};

}  // namespace tarn::authcloudsave
