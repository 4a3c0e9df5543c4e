#pragma once

// Remote sections of the career.

#include <vector>

#include "engine/json/Fields.h"
#include "game/base/IBaseItem.h"
#include "game/base/Nullable.h"
#include "game/player/rewards/RewardInfo.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

// ---- CareerBossesSettings: the bots' race settings per level and stage ----

struct BotRaceSettings {
  float MaxmotorTorque = 0;   // N·m
  float DesiredSpeedKmh = 0;  // km/h
  float StartSpeed = 0;       // m/s, the launch speed
  TARN_FIELDS(MaxmotorTorque, DesiredSpeedKmh, StartSpeed)
};

struct Levels {
  float FinishDistance = 0;                            // m, the level's race length
  std::vector<tarn::BotRaceSettings> BotRaceSettings;  // one per stage
  TARN_FIELDS(FinishDistance, BotRaceSettings)
};

struct CareerBossesSettings : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareerBossesSettings;
  Nullable<std::vector<tarn::Levels>> Levels;
  Nullable<std::vector<tarn::Levels>> SecondLevels;
  TARN_FIELDS(Levels, SecondLevels)
};

// ---- CareersRewards: the money of each stage ----

struct CareerLevelRewardsRemoteData {
  std::vector<int> Rewards;  // one amount per stage
  TARN_FIELDS(Rewards)
};

struct CareerRewardsRemoteData {
  std::vector<CareerLevelRewardsRemoteData> LevelsData;  // one per level
  TARN_FIELDS(LevelsData)
};

struct CareersRewardsRemoteConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareersRewards;
  Nullable<CareerRewardsRemoteData> careerRewards_cfg;
  TARN_FIELDS(careerRewards_cfg)
};

// ---- CareerChangesSettings ----

struct CareerCarRewardParams : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareerChangesSettings;
  bool CareerCarsByCurrency = false;
  TARN_FIELDS(CareerCarsByCurrency)
};

// ---- CareerEnergySettings ----

struct CareerEnergyParameters {
  bool IsEnabled = false;
  int EnergyForOneRace = 0;
  TARN_FIELDS(IsEnabled, EnergyForOneRace)
};

struct CareerEnergyConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareerEnergySettings;
  Nullable<CareerEnergyParameters> careerEnergyConfig_cfg;
  TARN_FIELDS(careerEnergyConfig_cfg)
};

// ---- CareerBotsSettings: the remote-switchable career bots ----

struct BotSettings {
  bool IsAviliable = false;
  bool IsHardModeAviliable = false;
  std::vector<HuntingBotSettingsData> CareerStageBotSettings;
  TARN_FIELDS(IsAviliable, IsHardModeAviliable, CareerStageBotSettings)
};

struct CareerBotsSettings : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareerBotsSettings;
  Nullable<BotSettings> careerBotsSettings_cfg;
  TARN_FIELDS(careerBotsSettings_cfg)
};

// ---- CareerAdditionalRewards ----

struct CareerAdditionalRewardsRemoteConfig : IBaseItem {
  static constexpr ConfigItemType RemoteItemType = ConfigItemType::CareerAdditionalRewards;
  bool isEnabled = false;
  bool unlockItemForFree = false;
  TARN_FIELDS(isEnabled, unlockItemForFree)
};

// The career's rewards of one stage (its reward table is read with the general JSON
// library, as the weekly events' section is).
struct StageRewardsData {
  std::vector<RewardInfo> rewards;
  TARN_FIELDS(rewards)
};

}  // namespace tarn
