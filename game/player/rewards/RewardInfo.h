#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "game/base/TypedPayload.h"
#include "game/player/rewards/Rewards.h"

namespace tarn {

// A reward as data: its kind and the kind's fields as JSON, turned into a typed
// reward object on demand.
struct RewardInfo : TypedPayload<RewardType> {
  // NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
  RewardInfo() = default;
  RewardInfo(RewardType kind, std::string raw) {
    type = kind;
    rawData = std::move(raw);
  }

  RewardType Type() const { return type; }
  const std::string& RawData() const { return rawData; }

  // A new object unless `useCachedValue` and one was made before; never null.
  std::shared_ptr<IReward> GetValue(bool useCachedValue);
  std::shared_ptr<IReward> CachedValue() { return GetValue(true); }
  // A new object, leaving the cache alone.
  bool TryGetValue(std::shared_ptr<IReward>& reward) const;
  // The data, not the cached object.
  void CopyFrom(const RewardInfo& target);

  std::shared_ptr<IReward> _cachedValue;
};

}  // namespace tarn
