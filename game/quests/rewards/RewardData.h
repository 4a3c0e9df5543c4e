#pragma once

// What the daily-quest save keeps about rewards: the reward assigned to the quests and
// how often each reward was granted. Both live inside the daily-quest record and are
// saved with it.

#include <vector>

#include "engine/json/Fields.h"

namespace tarn::QuestRewards {

struct RewardData {
  int ID = -1;  // -1: no reward assigned
  bool IsReceived = false;
  TARN_FIELDS(ID, IsReceived)

  bool IsRewardAssigned() const { return ID != -1; }
  void Clear() {
    IsReceived = false;
    ID = -1;
  }
  bool operator==(const RewardData&) const = default;
};

// How often one reward was granted.
struct RewardParam {
  int ID = 0;
  int Count = 0;
  TARN_FIELDS(ID, Count)
  bool operator==(const RewardParam&) const = default;
};

struct RewardsUsedParamsSE {
  std::vector<RewardParam> _rewardParams;
  TARN_FIELDS(_rewardParams)

  // Sets the count of `id`, appending its entry when there is none (one entry per id).
  void AddOrUpdate(int id, int count);
  // The count of the first entry of `id`; 0 when it was never granted.
  int GetCount(int id) const;
  bool operator==(const RewardsUsedParamsSE&) const = default;
};

}  // namespace tarn::QuestRewards
