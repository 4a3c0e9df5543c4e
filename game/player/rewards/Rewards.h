#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/json/JsonUtility.h"
#include "game/player/rewards/CurrencyService.h"

namespace tarn {

// The reward kinds.
enum class RewardType { None = 0, Currency = 1, Car = 2, CarTuning = 3, Fuel = 4 };

// A typed reward; each kind's fields are the members of its JSON text.
class IReward {
 public:
  virtual ~IReward() = default;
  virtual std::string_view KindName() const = 0;
  // Overwrites the members present in `json`; throws engine::JsonException.
  virtual void Overwrite(std::string_view json) = 0;
};

template <class Self>
class RewardOf : public IReward {
 public:
  void Overwrite(std::string_view json) override {
    engine::JsonUtility::FromJsonOverwrite(json, static_cast<Self&>(*this));
  }
};

class EmptyReward : public IReward {
 public:
  std::string_view KindName() const override { return "EmptyReward"; }
  // No fields; the text must still be readable JSON.
  void Overwrite(std::string_view json) override { engine::JsonUtility::Parse(json); }
};

class CurrencyReward : public RewardOf<CurrencyReward> {
 public:
  CurrencyReward() = default;
  explicit CurrencyReward(int amount) : amount(amount) {}
  std::string_view KindName() const override { return "CurrencyReward"; }
  void SetAmount(int value) { amount = value; }

  CurrencyType currency = CurrencyType::Money;
  int amount = 0;
  TARN_FIELDS(currency, amount)
};

class CarReward : public RewardOf<CarReward> {
 public:
  CarReward() = default;
  explicit CarReward(std::string carKey) : car(std::move(carKey)) {}
  std::string_view KindName() const override { return "CarReward"; }

  std::string car;
  TARN_FIELDS(car)
};

class CarTuningReward : public RewardOf<CarTuningReward> {
 public:
  CarTuningReward() = default;
  explicit CarTuningReward(std::string id) : partID(std::move(id)) {}
  std::string_view KindName() const override { return "CarTuningReward"; }

  std::string partID;  // a game item's id
  TARN_FIELDS(partID)
};

class FuelReward : public RewardOf<FuelReward> {
 public:
  FuelReward() = default;
  explicit FuelReward(int amount) : Amount(amount) {}
  std::string_view KindName() const override { return "FuelReward"; }

  int Amount = 0;
  TARN_FIELDS(Amount)
};

// No reward type makes it and nothing uses it.
class ItemReward : public RewardOf<ItemReward> {
 public:
  std::string_view KindName() const override { return "ItemReward"; }
  std::string itemID;
  TARN_FIELDS(itemID)
};

// Makes reward objects from their kind.
class RewardsFactory {
 public:
  RewardsFactory() = delete;
  // False (with an EmptyReward) when the kind has no reward object.
  static bool TryGetValue(RewardType type, std::shared_ptr<IReward>& reward);
  // As above, then the members present in `data` replace the defaults; false (with an
  // EmptyReward, logged) when the text cannot be read.
  static bool TryGetValue(RewardType type, std::string_view data, std::shared_ptr<IReward>& reward);
  static bool TryGetRewardType(RewardType type, std::string& kindName);
};

// A reward granted by handing it to the acceptor of its kind.
class IRewardAcceptor {
 public:
  virtual ~IRewardAcceptor() = default;
  // Throws std::invalid_argument for a reward of another kind.
  virtual void Accept(const IReward* reward) = 0;
};

}  // namespace tarn
