#pragma once

// The game's merge strategies for synchronised keys whose device and cloud values
// differ: counters that keep concurrent gains, flags that stay set, lists that only
// grow, the career's furthest point, the seven-day reward, the event saves and the
// quest progress of the player-progress record. A strategy that cannot read a side
// answers NotHandled, and the newer value wins.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "game/cloud/snapshot/CloudText.h"
#include "game/cloud/sync/IPreferenceCloudSyncMerger.h"

namespace tarn {

class CloudConflictResolverService : public authcloudsave::IPreferenceCloudSyncMerger {
 public:
  static constexpr std::string_view CareerMax = "CareerMax";
  static constexpr std::string_view LogicalOr = "LogicalOr";
  static constexpr std::string_view CounterMax = "CounterMax";
  static constexpr std::string_view DeltaMerge = "DeltaMerge";
  static constexpr std::string_view StringListUnion = "StringListUnion";
  static constexpr std::string_view DailyRewardMerge = "DailyRewardMerge";
  static constexpr std::string_view TleDataMerge = "TleDataMerge";
  static constexpr std::string_view PlayerProgressMerge = "PlayerProgressMerge";

  authcloudsave::PreferenceCloudSyncMergeOutcome Merge(
      const authcloudsave::PreferenceCloudSyncConflict& conflict) override;
  // True for DeltaMerge, TleDataMerge (an event score adds up) and PlayerProgressMerge
  // (quest progress adds up).
  bool IsAdditive(const std::string& mergeStrategyId) override;

  // All keys of `first`, then those of `second` that `first` lacks, sorted ordinally.
  template <class First, class Second>
  static std::vector<std::string> SortedKeys(const First& first, const Second& second) {
    std::vector<std::string> keys;
    for (const auto& entry : first) keys.push_back(entry.first);
    for (const auto& entry : second)
      if (!first.Contains(entry.first)) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), authcloudsave::OrdinalLess{});
    return keys;
  }
};

}  // namespace tarn
