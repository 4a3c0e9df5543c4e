/*
 * Chooses the current reward and grants rewards, keeping just an id and looking the entry up in
 * the catalogue whenever it is needed. The choice depends on the stored grant counts, which
 * ClaimReward raises, so each counted grant influences later picks.
 */
#include "game/quests/RewardManager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/device/Random.h"
#include "engine/text/Format.h"

namespace tarn {

namespace {

QuestRewards::RewardSE* FindReward(int id) {
  auto& configs = QuestRewards::RewardsManager::RewardConfigCatalog().Configs;
  const auto it = std::find_if(configs.begin(), configs.end(), [id](const auto& r) { return r.ID == id; });
  return it == configs.end() ? nullptr : &*it;
}

}  // namespace

// The id may have left the catalogue since it was chosen, so callers must expect null even when
// RewardId is not -1.
QuestRewards::RewardSE* RewardManager::Reward() const {
  return _rewardId == -1 ? nullptr : FindReward(_rewardId);
}

void RewardManager::InitReward(int rewardID) {
  if (FindReward(rewardID) != nullptr) {
    _rewardId = rewardID;
    return;
  }
  _rewardId = -1;
  engine::Debug::LogError(
      engine::FormatString("ERROR! Reward ID {0} does not exist in collection!", rewardID));
}

void RewardManager::InitRandomReward() {
  // A choice already stored in the record is kept, so repeated calls show the same reward until
  // the record is cleared.
  if (!_rewardData->IsRewardAssigned()) {
    QuestRewards::RewardSE* reward = GetRewardForToday();
    _rewardId = reward->ID;
    _rewardData->ID = reward->ID;
    return;
  }
  _rewardId = FindReward(_rewardData->ID) != nullptr ? _rewardData->ID : -1;
}

QuestRewards::RewardSE* RewardManager::GetRewardForToday() const {
  auto& configs = QuestRewards::RewardsManager::RewardConfigCatalog().Configs;
  if (configs.empty()) throw std::runtime_error("Rewards array empty!!");
  const auto count = [this](const QuestRewards::RewardSE& r) { return _rewardsUsedParams->GetCount(r.ID); };
  // With counts 2, 1, 3 the second entry is returned, as not all exceed 1; with 2, 2, 3 the pick
  // is random. On equal lowest counts min_element returns the earliest entry.
  if (std::all_of(configs.begin(), configs.end(), [&](const auto& r) { return count(r) > 1; }))
    return &configs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(configs.size())))];
  return &*std::min_element(configs.begin(), configs.end(),
                            [&](const auto& a, const auto& b) { return count(a) < count(b); });
}

bool RewardManager::IsCanClaimReward() const { return _rewardData != nullptr && !_rewardData->IsReceived; }

void RewardManager::ClaimReward(int rewardID) {
  if (_rewardData == nullptr || _rewardData->IsReceived) return;
  if (QuestRewards::RewardSE* reward = FindReward(rewardID)) {
    reward->Execute();
    // GetCount gives 0 for a reward without an entry, so the first grant stores 1.
    _rewardsUsedParams->AddOrUpdate(rewardID, _rewardsUsedParams->GetCount(rewardID) + 1);
  }
  // The grant would be reported to the player analytics here (source "Daily"); its
  // hooks report nothing, so nothing is called.
}

}  // namespace tarn
