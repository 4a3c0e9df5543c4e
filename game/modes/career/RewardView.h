#pragma once

// The reward displays of the career's screens: a screen that owns several shows each
// reward with the first view of its list that takes the reward's kind.

#include <string>

#include "engine/core/Object.h"
#include "game/player/Rewards.h"

namespace tarn::engine::ui {
class Image;
class RichText;
}  // namespace tarn::engine::ui

namespace tarn {

class RewardView : public engine::Component {
 public:
  // Shows the reward and answers true when this view handles its kind; false and
  // nothing changed otherwise, and for no reward.
  virtual bool TryDisplayReward(const IReward* reward) = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

class CurrencyRewardView : public RewardView {
 public:
  engine::Ref<engine::ui::RichText> _amountText;
  bool TryDisplayReward(const IReward* reward) override;
};

class SimpleCarRewardView : public RewardView {
 public:
  engine::Ref<engine::ui::RichText> text;
  std::string unlockCarKey = "Career_Car_Unlock";
  std::string newCarKey = "Career_Car_New";
  bool TryDisplayReward(const IReward* reward) override;
};

class CareerAdditionalRewardView : public RewardView {
 public:
  engine::Ref<engine::ui::Image> _icon;
  bool _useCategoryIcon = false;
  bool _allowSpecificType = false;
  bool TryDisplayReward(const IReward* reward) override;
};

}  // namespace tarn
