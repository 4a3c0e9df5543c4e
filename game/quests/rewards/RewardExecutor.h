#pragma once

// The executors that grant a quest reward: money, a car, nothing, or the Christmas
// bonus. A catalogue entry names its executor by class name and hands it a small JSON
// parameter text. Executors hold no state; one shared instance of each serves every
// entry (RewardsFactory).

#include <string>
#include <string_view>

#include "engine/json/Fields.h"

namespace tarn::QuestRewards {

class RewardExecutor {
 public:
  RewardExecutor() = default;
  RewardExecutor(const RewardExecutor&) = delete;
  RewardExecutor& operator=(const RewardExecutor&) = delete;
  virtual ~RewardExecutor() = default;

  // Grants the reward. Parameters that cannot be read grant nothing (one log line).
  virtual void Execute(const std::string& rewardParams) = 0;
  // The text shown under the reward's picture.
  virtual std::string GetLocalizedDescription(const std::string& rewardParams) = 0;
  // The class name that catalogue entries give as their RewardType.
  virtual std::string_view TypeName() const = 0;
};

namespace RewardExecutors {

class MoneyRewardExecutor : public RewardExecutor {
 public:
  static constexpr std::string_view Name = "MoneyRewardExecutor";
  struct MoneyParamSE {
    int amount = 0;  // money granted; must be positive
    TARN_FIELDS(amount)
  };

  void Execute(const std::string& rewardParams) override;
  // The amount as a decimal number; empty when the parameters cannot be read.
  std::string GetLocalizedDescription(const std::string& rewardParams) override;
  std::string_view TypeName() const override { return Name; }
};

class CarRewardExecutor : public RewardExecutor {
 public:
  static constexpr std::string_view Name = "CarRewardExecutor";
  struct CarParamSE {
    std::string carKey;
    TARN_FIELDS(carKey)
  };

  // Hides the CLS and Porsche911 offers, asks seasonal cars for their fireworks and
  // adds the car to the owned cars (also where no owned-cars controller lives).
  void Execute(const std::string& rewardParams) override;
  std::string GetLocalizedDescription(const std::string& rewardParams) override;
  std::string_view TypeName() const override { return Name; }
};

// The reward that grants nothing (the class name keeps the catalogue's spelling).
class NotingRewardExecutor : public RewardExecutor {
 public:
  static constexpr std::string_view Name = "NotingRewardExecutor";

  void Execute(const std::string& rewardParams) override;
  std::string GetLocalizedDescription(const std::string& rewardParams) override;
  std::string_view TypeName() const override { return Name; }
};

// Hides the CLS offer, allows the Porsche911 offer and publishes one ChristmasMain
// bonus on the quest bus: one step of the Christmas main quest.
class ChristmasRewardExecutor : public RewardExecutor {
 public:
  static constexpr std::string_view Name = "ChristmasRewardExecutor";

  void Execute(const std::string& rewardParams) override;
  std::string GetLocalizedDescription(const std::string& rewardParams) override;
  std::string_view TypeName() const override { return Name; }
};

}  // namespace RewardExecutors

}  // namespace tarn::QuestRewards
