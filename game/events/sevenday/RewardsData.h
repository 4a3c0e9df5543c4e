#pragma once

// The seven-day login reward's records: the configuration asset (reward items, each a
// row of day rewards) and the per-item progress record kept in the preference store.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"

namespace tarn {

// A day reward's kind (its own list: the game's other reward kinds do not apply).
enum class RewardType { Currency = 0, Car = 1 };

struct DayReward {
  tarn::RewardType RewardType = tarn::RewardType::Currency;
  int Currency = 0;  // money of a Currency day
  TARN_FIELDS(RewardType, Currency)
};

struct RewardItem {
  std::string CarKey;  // the car of the item; no pop-up while the player owns it
  std::string ContentPathForMenu;
  std::string OpenContentPath;  // the panel template
  std::string RewardCountKey;   // the preference key of the item's progress record
  int RewardsCountToComplete = 0;
  std::vector<DayReward> DayRewards;
  TARN_FIELDS(CarKey, ContentPathForMenu, OpenContentPath, RewardCountKey, RewardsCountToComplete, DayRewards)
};

struct RewardsData {
  static constexpr std::string_view AssetPath = "Data/SevenDayRewardsData";

  std::vector<RewardItem> Data;
  TARN_FIELDS(Data)
};

// One reward item's progress: the distinct local days the menu was opened on and the
// day rewards granted so far.
struct DailyRewardData {
  std::vector<std::string> loginDates;  // "dd.MM.yyyy", in the order recorded
  std::int32_t rewardProgress = 0;
  TARN_FIELDS(loginDates, rewardProgress)

  int AvailableRewardCount() const { return static_cast<int>(loginDates.size()) - rewardProgress; }

  // The record in a stored text, dates reduced to distinct ones in first-seen order;
  // nothing when the text does not read or its progress is negative (a fresh record
  // in its place would grant the claimed days again).
  static std::optional<DailyRewardData> Parse(const std::string& text);
  std::string ToJson() const;
};

}  // namespace tarn
