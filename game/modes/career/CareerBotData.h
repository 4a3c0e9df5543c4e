#pragma once

// Each bot character's driving on the road: the movement values of the hunting
// behaviour, of which a stage replaces the speed, acceleration and deceleration.

#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

struct BotData {
  tarn::BotType BotType = tarn::BotType::None;
  float SpawnDistance = 0;                // m
  MovementSettings RaceMovementSettings;  // MaxAllowedSpeed in km/h
  TARN_FIELDS(BotType, SpawnDistance, RaceMovementSettings)
};

class CareerBotData {
 public:
  static constexpr std::string_view AssetPath = "Career/CareerBotData";

  std::vector<BotData> BotSettingsData;
  TARN_FIELDS(BotSettingsData)

  // The first entry of the type; an entry of type None with every value 0 when none is.
  BotData GetBotData(tarn::BotType type) const;
  // Out of range: the None entry, logged.
  BotData GetBotData(int index) const;
  int Length() const { return static_cast<int>(BotSettingsData.size()); }
};

}  // namespace tarn
