#pragma once

// The career's rewards: the working copy of the reward table, the remote switches,
// and the grant of a won stage's rewards.

#include "game/core/IService.h"

namespace tarn {

class CareerRewardController {
 public:
  bool IsAdditionalRewardsEnabled = false;  // the remote switch of the additional rewards
};

}  // namespace tarn
