#pragma once

// Finds the executor a catalogue entry names. The list holds one instance of each
// executor, made once per application on first use, in the order money, car, nothing,
// Christmas; every entry shares them.

#include <memory>
#include <string_view>
#include <vector>

#include "game/quests/rewards/RewardExecutor.h"

namespace tarn::QuestRewards {

class RewardsFactory {
 public:
  RewardsFactory() = delete;

  static const std::vector<std::unique_ptr<RewardExecutor>>& rewardExecutors();
  // The shared executor whose class name equals `executorType` exactly (letter case
  // included); null when no executor has that name.
  static RewardExecutor* CreateExecutor(std::string_view executorType);
};

}  // namespace tarn::QuestRewards
