#pragma once

// The career's rewards: the working copy of the reward table with the remote money
// and extra rewards applied, the grant of a won stage's rewards, and the career locks
// of tuning parts that unwon stages give.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "game/base/DebugLogger.h"
#include "game/base/Ranges.h"
#include "game/modes/career/CareerData.h"
#include "game/modes/career/CareerProgressModel.h"
#include "game/player/rewards/RewardAcceptors.h"

namespace tarn {

class CareerRewardController {
 public:
  CareerRewardController();

  // Once; later calls do nothing.
  void Initialize();
  // Grants the rewards of won stages again (no money) and career-locks the tuning
  // parts of unwon stages; records where each part is won.
  void CheckStageRewards(const std::vector<CareerLevelData>& levels);
  // Grants every reward of the stage; one that cannot be granted is logged and the
  // others still are.
  void OnStageCompleted(const CareerStageData& stage);
  // Throws NotSupportedException for a kind without acceptor.
  void Process(const IReward* reward);
  // (level, stage) of the part's stage, or (-1, 0) when it is no career reward.
  Pair<int> GetPartRewardStage(std::string_view partID) const;

  const CareerData& RewardsData() const { return rewardsData; }
  const CareerAdditionalRewardsData& AdditionalRewardsData() const { return additionalRewardsData; }

  // Applies the remote money table and, when on, the extra rewards to the working copy.
  void TryUpdateRewardsData(const CareersRewardsRemoteConfig* careersRewards,
                            const CareerAdditionalRewardsRemoteConfig& additional);

  DebugLogger Logger;
  bool IsAdditionalRewardsEnabled = false;

 private:
  std::map<std::type_index, std::unique_ptr<IRewardAcceptor>> _rewardStrategy;
  std::map<std::string, Pair<int>, std::less<>> _tuningRewardStages;
  CareerData rewardsData;
  CareerAdditionalRewardsData additionalRewardsData;
  bool _isInitialized = false;
};

}  // namespace tarn
