#pragma once

// The per-level bot list of the career: which bot, map, distance and stage settings
// each level races. The career manager points its active list at the authored one
// and overwrites entries from the remote boss section.

#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Fields.h"
#include "game/base/AnalyticsEnums.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

// The bot character's name: its racer name in a race and its localisation key.
std::string ToString(BotType type);

namespace Career {

// The fallback bot's drive at one stage (not the remote section's record of the same
// name, which carries the same three values).
struct BotRaceSettings {
  float maxmotorTorque = 0;   // N·m
  float desiredSpeedKmh = 0;  // km/h
  float startSpeed = 0;       // m/s, the launch speed
  TARN_FIELDS(maxmotorTorque, desiredSpeedKmh, startSpeed)

  BotRaceSettings() = default;
  BotRaceSettings(float maxMotorTorque, float desiredSpeed, float start)
      : maxmotorTorque(maxMotorTorque), desiredSpeedKmh(desiredSpeed), startSpeed(start) {}

  float MaxMotorTorque() const { return maxmotorTorque; }
  float DesiredSpeedKmh() const { return desiredSpeedKmh; }
  float StartSpeed() const { return startSpeed; }
};

}  // namespace Career

struct CareerStage {
  Career::BotRaceSettings BotRaceSettings;
  TARN_FIELDS(BotRaceSettings)

  CareerStage() = default;
  CareerStage(float maxMotorTorque, float desiredSpeed, float startSpeed)
      : BotRaceSettings(maxMotorTorque, desiredSpeed, startSpeed) {}
};

// One level of the career.
struct BotDataConfig {
  BotType Type = BotType::Angelica;
  std::string Path;                                   // resource path of the level's fallback bot template
  tarn::TraceName TraceName = tarn::TraceName::Free;  // the level's map
  float Distance = 0;                                 // m, the race length
  std::vector<CareerStage> CareerStages;              // one per stage
  TARN_FIELDS(Type, Path, TraceName, Distance, CareerStages)
};

class CareerBotSettingsData {
 public:
  static constexpr std::string_view AssetPath = "Career/CareerBotSettingsData";
  static constexpr float DefaultDistance = 1000.0f;  // m, the race length of a level beyond the list

  std::vector<BotDataConfig> dataConfigs;  // one per level, as authored
  int CurrentLevel = 0;
  int CurrentStage = 0;
  TARN_FIELDS(dataConfigs, CurrentLevel, CurrentStage)

  // The active list when set, else the authored one.
  std::vector<BotDataConfig>& botDataConfigs();
  const std::vector<BotDataConfig>& botDataConfigs() const;

  // At CurrentLevel, or the last level when CurrentLevel is at or past the end; with no
  // level at all, an empty configuration on no map (TraceName None).
  BotDataConfig GetCurrentConfig() const;
  int MaxStage() const;
  tarn::TraceName GetCurrentTrace() const { return GetCurrentConfig().TraceName; }
  BotType GetCurrentBotType() const { return GetCurrentConfig().Type; }
  // The current configuration's stage at CurrentStage; an all-zero stage when out of range.
  CareerStage GetCurrentCareerStage() const;
  // An all-zero configuration (Angelica, no path, no stages) beyond the list.
  BotDataConfig GetBotSettings(int level) const;
  std::string GetPath(int level) const;
  float GetDistance(int level) const;

  void Initialize();
  // Out of range: logged, nothing replaced.
  void SetNewData(int index, const BotDataConfig& config);

 private:
  // Points into dataConfigs once Initialize ran; a copy of the asset keeps its own.
  bool _activeDatas = false;
};

}  // namespace tarn
