#pragma once

#include "game/quests/rewards/RewardData.h"
#include "game/quests/rewards/RewardsManager.h"

namespace tarn {

// Which quest reward the panel shows and the grant of a completed quest's reward.
class RewardManager {
 public:
  // Both belong to the stored record and must outlive the manager.
  RewardManager(QuestRewards::RewardData& rewardData, QuestRewards::RewardsUsedParamsSE& rewardsUsedParams)
      : _rewardData(&rewardData), _rewardsUsedParams(&rewardsUsedParams) {}

  // The catalogue's reward of that id becomes the current one (none, and an error line,
  // when the catalogue has none).
  void InitReward(int rewardID);
  void InitRandomReward();
  // The least granted reward, first in catalogue order; random once all were granted
  // twice. Throws std::runtime_error on an empty catalogue.
  QuestRewards::RewardSE* GetRewardForToday() const;
  bool IsCanClaimReward() const;
  // Grants the catalogue's reward of that id and counts it, on every call until the
  // record is marked received (nothing here marks it); an id the catalogue lacks grants
  // and counts nothing.
  void ClaimReward(int rewardID);

  // Looked up in the current catalogue, so a replaced catalogue never leaves it dangling.
  QuestRewards::RewardSE* Reward() const;
  // The current reward's id; -1 without one.
  int RewardId() const { return _rewardId; }

 private:
  int _rewardId = -1;
  QuestRewards::RewardData* _rewardData;
  QuestRewards::RewardsUsedParamsSE* _rewardsUsedParams;
};

}  // namespace tarn
