/*
 * Owns the executor instances and finds one by comparing its TypeName with the requested name. The
 * list is built when first asked for and then reused, so callers get a borrowed pointer that they
 * must not delete.
 */
#include "game/quests/rewards/RewardsFactory.h"

#include "engine/core/Application.h"

namespace tarn::QuestRewards {

namespace {

struct ExecutorList {
  std::vector<std::unique_ptr<RewardExecutor>> executors;

  // A new executor class has to be added here, or catalogue entries that name it will find
  // nothing.
  ExecutorList() {
    executors.push_back(std::make_unique<RewardExecutors::MoneyRewardExecutor>());
    executors.push_back(std::make_unique<RewardExecutors::CarRewardExecutor>());
    executors.push_back(std::make_unique<RewardExecutors::NotingRewardExecutor>());
    executors.push_back(std::make_unique<RewardExecutors::ChristmasRewardExecutor>());
  }
};

}  // namespace

const std::vector<std::unique_ptr<RewardExecutor>>& RewardsFactory::rewardExecutors() {
  return engine::Statics<ExecutorList>().executors;
}

RewardExecutor* RewardsFactory::CreateExecutor(std::string_view executorType) {
  for (const std::unique_ptr<RewardExecutor>& executor : rewardExecutors())
    if (executor->TypeName() == executorType) return executor.get();
  return nullptr;
}

}  // namespace tarn::QuestRewards
