#pragma once

// The remote-switchable side of the career's bots: whether remote bots race at all,
// whether they catch up, and their per-stage driving. Filled from the remote section
// CareerBotsSettings; shares its class name with the per-level bot list, so it lives in
// a namespace of its own.

#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

struct BotSettings;

namespace Settings {

class CareerBotSettingsData {
 public:
  static constexpr std::string_view AssetPath = "Career/Settings/CareerBotSettingsData";

  bool IsAviliable = false;          // remote career bots race
  bool IsHardModeAviliable = false;  // they catch up with a leading player
  std::vector<HuntingBotSettingsData> CareerStageBotSettings;
  TARN_FIELDS(IsAviliable, IsHardModeAviliable, CareerStageBotSettings)

  void ChangeSettingRemote(const BotSettings& remote);
};

// Driving defaults kept with the bot settings; nothing reads them.
struct DefaultSettings {
  float SpawnDistance = 10.0f;      // m
  float MaxRayDistance = 30.0f;     // m
  float LaneChangeSpeed = 3.0f;     // m/s
  float SteeringIntensity = 10.0f;  // wheel degrees per metre
  float VelocityLerpCoef = 3.0f;    // per second
  float LaneChangeCooldown = 1.0f;  // s
  TARN_FIELDS(SpawnDistance, MaxRayDistance, LaneChangeSpeed, SteeringIntensity, VelocityLerpCoef,
              LaneChangeCooldown)
};

}  // namespace Settings

}  // namespace tarn
