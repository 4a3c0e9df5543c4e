#pragma once

// Reward displays of the career screens: each view shows one kind of reward. A screen
// asks its views in order and the first that accepts the reward shows it.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"
#include "game/player/rewards/Rewards.h"
#include "game/tuning/properties/TuningType.h"

namespace tarn {

class CareerAdditionalRewardsVisualData;

class RewardView : public engine::Component {
 public:
  // Shows the reward and returns true when this view handles its kind; otherwise
  // changes nothing (also for no reward).
  virtual bool TryDisplayReward(const IReward* reward) = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

class CurrencyRewardView : public RewardView {
 public:
  bool TryDisplayReward(const IReward* reward) override;

  engine::Ref<engine::ui::TextLabel> _amountText;
};

class SimpleCarRewardView : public RewardView {
 public:
  bool TryDisplayReward(const IReward* reward) override;

  engine::Ref<engine::ui::LocalizedLabel> text;
  std::string unlockCarKey;  // the car becomes buyable
  std::string newCarKey;     // the car is given
};

class CareerAdditionalRewardView : public RewardView {
 public:
  bool TryDisplayReward(const IReward* reward) override;

  engine::Ref<engine::ui::Image> _icon;
  bool _useCategoryIcon = false;
  bool _allowSpecificType = false;
  std::vector<TuningType> _allowedTypes;
  // The career's visual data; the service resources' when unset.
  std::shared_ptr<CareerAdditionalRewardsVisualData> visualData;
};

// The first of `views` that accepts the reward shows it; false when none does.
bool DisplayWithFirstView(const std::vector<engine::Ref<RewardView>>& views, const IReward* reward);

}  // namespace tarn
