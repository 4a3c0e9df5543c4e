/*
 * Turns a reward kind and its JSON text into a typed object. The factory makes a default object of
 * the kind, then lets the text overwrite its members. RewardInfo builds on this with a cache and a
 * softer fallback for bad data.
 */
#include "game/player/rewards/Rewards.h"

#include "engine/core/Debug.h"
#include "game/player/rewards/RewardInfo.h"

namespace tarn {

namespace {

std::shared_ptr<IReward> Make(RewardType type) {
  switch (type) {
    case RewardType::None:
      return std::make_shared<EmptyReward>();
    case RewardType::Currency:
      return std::make_shared<CurrencyReward>();
    case RewardType::Car:
      return std::make_shared<CarReward>();
    case RewardType::CarTuning:
      return std::make_shared<CarTuningReward>();
    case RewardType::Fuel:
      return std::make_shared<FuelReward>();
  }
  // Reached by a value outside the enumerators, which an enum can still hold.
  return nullptr;
}

}  // namespace

bool RewardsFactory::TryGetValue(RewardType type, std::shared_ptr<IReward>& reward) {
  reward = Make(type);
  if (reward) return true;
  reward = std::make_shared<EmptyReward>();
  return false;
}

bool RewardsFactory::TryGetValue(RewardType type, std::string_view data, std::shared_ptr<IReward>& reward) {
  if (!TryGetValue(type, reward)) return false;
  if (data.empty()) return true;
  try {
    reward->Overwrite(data);
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("Reward data could not be read: ") + e.what());
    // The failed read may have changed some members already, so the object is replaced whole.
    reward = std::make_shared<EmptyReward>();
    return false;
  }
}

bool RewardsFactory::TryGetRewardType(RewardType type, std::string& kindName) {
  std::shared_ptr<IReward> made = Make(type);
  if (!made) return false;
  kindName = made->KindName();
  return true;
}

std::shared_ptr<IReward> RewardInfo::GetValue(bool useCachedValue) {
  if (useCachedValue && _cachedValue) return _cachedValue;
  std::shared_ptr<IReward> reward;
  // Unreadable text falls back to the kind's defaults: a Fuel reward becomes a FuelReward with
  // Amount 0, where TryGetValue would give an EmptyReward.
  if (!RewardsFactory::TryGetValue(type, rawData, reward) && !RewardsFactory::TryGetValue(type, reward))
    reward = std::make_shared<EmptyReward>();
  // Stored even when the caller declined the cached value, so later cached reads return this
  // newest object.
  _cachedValue = reward;
  return reward;
}

bool RewardInfo::TryGetValue(std::shared_ptr<IReward>& reward) const {
  return RewardsFactory::TryGetValue(type, rawData, reward);
}

void RewardInfo::CopyFrom(const RewardInfo& target) {
  type = target.type;
  rawData = target.rawData;
  data = target.data;
}

}  // namespace tarn
