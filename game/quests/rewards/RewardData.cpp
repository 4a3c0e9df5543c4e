/*
 * Keeps a small list of grant counts, searched from the front by reward id. AddOrUpdate stores the
 * count it is given and does not add to the old one, so a caller that counts up must read GetCount
 * first.
 */
#include "game/quests/rewards/RewardData.h"

#include <algorithm>

namespace tarn::QuestRewards {

void RewardsUsedParamsSE::AddOrUpdate(int id, int count) {
  const auto it = std::find_if(_rewardParams.begin(), _rewardParams.end(),
                               [id](const RewardParam& p) { return p.ID == id; });
  if (it != _rewardParams.end()) {
    it->Count = count;
  } else {
    _rewardParams.push_back(RewardParam{id, count});
  }
}

int RewardsUsedParamsSE::GetCount(int id) const {
  const auto it = std::find_if(_rewardParams.begin(), _rewardParams.end(),
                               [id](const RewardParam& p) { return p.ID == id; });
  return it != _rewardParams.end() ? it->Count : 0;
}

}  // namespace tarn::QuestRewards
