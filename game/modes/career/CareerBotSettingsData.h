#pragma once

// The career's bots level by level: the bot character, its fallback template, the
// map, the race length and one race setting per stage. The career manager points the
// active list at the authored one and overwrites entries from remote data.

#include <string>
#include <vector>

#include "game/remote/AnalyticsEnums.h"
#include "game/remote/sections/BotRecords.h"

namespace tarn {

// The bot character's name, which is also its racer id in a race.
inline std::string ToString(BotType type) {
  switch (type) {
    case BotType::Angelica:
      return "Angelica";
    case BotType::Lora:
      return "Lora";
    case BotType::Mike:
      return "Mike";
    case BotType::Sam:
      return "Sam";
    case BotType::Sarah:
      return "Sarah";
    case BotType::Tom:
      return "Tom";
    case BotType::Mona:
      return "Mona";
    case BotType::Lucas:
      return "Lucas";
    case BotType::Sonya:
      return "Sonya";
    case BotType::Tina:
      return "Tina";
    case BotType::Taxi:
      return "Taxi";
    case BotType::None:
      return "None";
  }
  return std::to_string(static_cast<int>(type));
}

namespace Career {
struct BotRaceSettings {
  BotRaceSettings() = default;
  BotRaceSettings(float maxMotorTorque, float desiredSpeed, float startSpeed)
      : maxmotorTorque(maxMotorTorque), desiredSpeedKmh(desiredSpeed), startSpeed(startSpeed) {}
  float maxmotorTorque = 0;   // N·m
  float desiredSpeedKmh = 0;  // km/h
  float startSpeed = 0;       // m/s
  float MaxMotorTorque() const { return maxmotorTorque; }
  float DesiredSpeedKmh() const { return desiredSpeedKmh; }
  float StartSpeed() const { return startSpeed; }
};
}  // namespace Career

struct CareerStage {
  CareerStage() = default;
  CareerStage(float maxMotorTorque, float desiredSpeed, float startSpeed)
      : BotRaceSettings(maxMotorTorque, desiredSpeed, startSpeed) {}
  Career::BotRaceSettings BotRaceSettings;
};

struct BotDataConfig {
  BotType Type = BotType::Angelica;
  std::string Path;  // the level's fallback bot template
  tarn::TraceName TraceName = tarn::TraceName::None;
  float Distance = 0;  // m, the race length
  std::vector<CareerStage> CareerStages;
};

struct CareerBotSettingsData {
  CareerBotSettingsData() = default;
  // A copy views its own list, never the one it was copied from.
  CareerBotSettingsData(const CareerBotSettingsData& other) { *this = other; }
  CareerBotSettingsData& operator=(const CareerBotSettingsData& other) {
    if (this == &other) return *this;
    dataConfigs = other.dataConfigs;
    _activeDatas = other._activeDatas != nullptr ? &dataConfigs : nullptr;
    CurrentLevel = other.CurrentLevel;
    CurrentStage = other.CurrentStage;
    return *this;
  }

  std::vector<BotDataConfig> dataConfigs;
  std::vector<BotDataConfig>* _activeDatas = nullptr;
  int CurrentLevel = 0;
  int CurrentStage = 0;

  void Initialize() { _activeDatas = &dataConfigs; }
  std::vector<BotDataConfig>& botDataConfigs() {
    return _activeDatas != nullptr ? *_activeDatas : dataConfigs;
  }
  const std::vector<BotDataConfig>& botDataConfigs() const {
    return _activeDatas != nullptr ? *_activeDatas : dataConfigs;
  }
  // The last level's configuration once the career is past the list; an empty one for
  // an empty list.
  BotDataConfig GetCurrentConfig() const {
    const auto& configs = botDataConfigs();
    if (configs.empty()) return {};
    if (CurrentLevel >= 0 && CurrentLevel < static_cast<int>(configs.size()))
      return configs[static_cast<std::size_t>(CurrentLevel)];
    return configs.back();
  }
  int MaxStage() const { return static_cast<int>(GetCurrentConfig().CareerStages.size()) - 1; }
  tarn::TraceName GetCurrentTrace() const { return GetCurrentConfig().TraceName; }
  BotType GetCurrentBotType() const { return GetCurrentConfig().Type; }
  BotDataConfig GetBotSettings(int level) const {
    const auto& configs = botDataConfigs();
    if (level < 0 || level >= static_cast<int>(configs.size())) return {};
    return configs[static_cast<std::size_t>(level)];
  }
  std::string GetPath(int level) const { return GetBotSettings(level).Path; }
  float GetDistance(int level) const {
    const auto& configs = botDataConfigs();
    if (level < 0 || level >= static_cast<int>(configs.size())) return 1000.0F;
    return configs[static_cast<std::size_t>(level)].Distance;
  }
  void SetNewData(int index, const BotDataConfig& config) {
    auto& configs = botDataConfigs();
    if (index >= 0 && index < static_cast<int>(configs.size()))
      configs[static_cast<std::size_t>(index)] = config;
  }
};

}  // namespace tarn
