#pragma once

#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "game/base/AnalyticsEnums.h"
#include "game/player/rewards/Rewards.h"

namespace tarn {

class EmptyRewardAcceptor : public IRewardAcceptor {
 public:
  void Accept(const IReward* reward) override;
};

// Money only; other currencies are a mismatch.
class CurrencyRewardAcceptor : public IRewardAcceptor {
 public:
  explicit CurrencyRewardAcceptor(AddMoneyType moneyType) : moneyType_(moneyType) {}
  void Accept(const IReward* reward) override;
  bool IsGameplayEarning = true;

 private:
  AddMoneyType moneyType_;
};

// Grants the car, or with `offerForMoney` makes it buyable for money instead.
class CarRewardAcceptor : public IRewardAcceptor {
 public:
  CarRewardAcceptor(bool offerForMoney, CarContentAction source)
      : offerForMoney_(offerForMoney), source_(source) {}
  void Accept(const IReward* reward) override;

 private:
  bool offerForMoney_;
  CarContentAction source_;
};

// Unlocks the catalogue elements of a tuning reward item in memory: Free, or with
// `unlockForCurrency` buyable for money.
class CarTuningRewardAcceptor : public IRewardAcceptor {
 public:
  explicit CarTuningRewardAcceptor(bool unlockForCurrency = false) : unlockForCurrency_(unlockForCurrency) {}
  void Accept(const IReward* reward) override;

 private:
  bool unlockForCurrency_;
};

// Restores that much energy.
class FuelRewardAcceptor : public IRewardAcceptor {
 public:
  void Accept(const IReward* reward) override;
};

// Thrown when no acceptor takes a reward's kind.
class NotSupportedException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IRewardService {
 public:
  virtual ~IRewardService() = default;
  virtual void Process(const IReward* reward) = 0;
};

// A ready table: nothing, money from the career, cars as event rewards.
class RewardService : public IRewardService {
 public:
  RewardService();
  void Process(const IReward* reward) override;

 private:
  std::map<std::type_index, std::unique_ptr<IRewardAcceptor>> _acceptors;
};

}  // namespace tarn
