#pragma once

// Remote sections of the time-limited events.

#include <vector>

#include "engine/device/Clock.h"
#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"
#include "game/base/IBaseItem.h"
#include "game/base/Nullable.h"
#include "game/base/TypedPayload.h"
#include "game/player/rewards/RewardInfo.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

// The game-mode kind of an event.
enum class TLEEventType { None = 0, Collection = 1, Race = 2 };
// The bonus kind of an event.
enum class BonusScoreType { None = 0, ADS = 1 };

// An event's mode settings and bonus settings: a kind and that kind's fields. The
// typed settings objects belong to the events feature.
// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct TLEInfo : TypedPayload<TLEEventType> {};
// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct TLEBonusInfo : TypedPayload<BonusScoreType> {};

// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct ScoreThreshold {
  int Score = 0;
  tarn::RewardInfo RewardInfo;
  TARN_FIELDS(Score, RewardInfo)
};

// NOLINTNEXTLINE(bugprone-exception-escape): the throw it sees is inside nlohmann::json, noexcept here
struct TleItem {
  TLEType EventId = TLEType::None;
  tarn::TLEBonusInfo TLEBonusInfo;
  std::vector<engine::DayOfWeek> EventActiveDays;  // Sunday 0 to Saturday 6
  std::vector<ScoreThreshold> ScoreThresholdForReward;
  TLEInfo tLESettings;
  TARN_FIELDS(EventId, TLEBonusInfo, EventActiveDays, ScoreThresholdForReward, tLESettings)
};

struct TleRemoteData {
  bool IsEnable = false;
  bool IsEnergyEnabled = false;
  int EnergyForOneRace = 0;
  std::vector<TLEType> ActiveTleItems;  // the events offered this week, in display order
  std::vector<TleItem> TLEItem;         // every event's description
  TARN_FIELDS(IsEnable, IsEnergyEnabled, EnergyForOneRace, ActiveTleItems, TLEItem)
};

// Read with the general JSON library: member names match in any letter case.
struct TleRemoteSettings : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::TleRemoteSettings;
  Nullable<TleRemoteData> tleRemote_cfg;
  TARN_FIELDS(tleRemote_cfg)
};

// The race event's bot tiers.
struct TLERaceBalance : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::TLERaceBalance;
  Nullable<std::vector<RaceTLE::BotSettings>> availableDifficulties = std::vector<RaceTLE::BotSettings>{};
  TARN_FIELDS(availableDifficulties)
};

}  // namespace tarn
