/*
 * Answers which bot, map, distance and stage settings the career races at a level. Two kinds of
 * lookup differ on a bad level: the current configuration falls back to the first or last entry,
 * while the lookups by an explicit level return an empty or default value. Both read the one list
 * that SetNewData overwrites in place, so a replaced level shows in the next call.
 */
#include "game/modes/career/CareerBotSettingsData.h"

#include "engine/core/Debug.h"
#include "engine/text/EnumNames.h"

namespace tarn {

std::string ToString(BotType type) {
  static constexpr engine::EnumName<BotType> kNames[] = {
      {BotType::Angelica, "Angelica"}, {BotType::Lora, "Lora"},   {BotType::Mike, "Mike"},
      {BotType::Sam, "Sam"},           {BotType::Sarah, "Sarah"}, {BotType::Tom, "Tom"},
      {BotType::Mona, "Mona"},         {BotType::Lucas, "Lucas"}, {BotType::Sonya, "Sonya"},
      {BotType::Tina, "Tina"},         {BotType::Taxi, "Taxi"},   {BotType::None, "None"},
  };
  return engine::EnumNameOrNumber(type, kNames);
}

namespace {
bool InRange(int index, std::size_t count) { return index >= 0 && static_cast<std::size_t>(index) < count; }
}  // namespace

// The active list is the authored one itself: the career manager's overrides change it
// in memory, which is what every reader of the asset must see.
std::vector<BotDataConfig>& CareerBotSettingsData::botDataConfigs() { return dataConfigs; }
const std::vector<BotDataConfig>& CareerBotSettingsData::botDataConfigs() const { return dataConfigs; }

BotDataConfig CareerBotSettingsData::GetCurrentConfig() const {
  const std::vector<BotDataConfig>& configs = botDataConfigs();
  if (configs.empty()) {
    // No career content: no level, so no map to race on.
    BotDataConfig none;
    // A default configuration names the map Free, so the absence of a map has to be set
    // explicitly.
    none.TraceName = tarn::TraceName::None;
    return none;
  }
  // With 10 levels, level 4 is entry 4, level 12 gives entry 9 and level -1 gives entry 0.
  if (InRange(CurrentLevel, configs.size())) return configs[static_cast<std::size_t>(CurrentLevel)];
  // A negative level is no level: the first; past the end, the career is finished: the last.
  return CurrentLevel < 0 ? configs.front() : configs.back();
}

int CareerBotSettingsData::MaxStage() const {
  // Index of the last stage: 5 stages give 4, and a level without stages gives -1.
  return static_cast<int>(GetCurrentConfig().CareerStages.size()) - 1;
}

CareerStage CareerBotSettingsData::GetCurrentCareerStage() const {
  const BotDataConfig config = GetCurrentConfig();
  if (!InRange(CurrentStage, config.CareerStages.size())) {
    engine::Debug::LogError("[CareerBotSettingsData] no stage " + std::to_string(CurrentStage) +
                            " in the current level: the bot races with zero settings");
    return {};
  }
  return config.CareerStages[static_cast<std::size_t>(CurrentStage)];
}

BotDataConfig CareerBotSettingsData::GetBotSettings(int level) const {
  const std::vector<BotDataConfig>& configs = botDataConfigs();
  // Unlike the current configuration, a bad level is not clamped here, and the map of the result
  // is Free, not None.
  if (!InRange(level, configs.size())) return {};
  return configs[static_cast<std::size_t>(level)];
}

std::string CareerBotSettingsData::GetPath(int level) const {
  const std::vector<BotDataConfig>& configs = botDataConfigs();
  return InRange(level, configs.size()) ? configs[static_cast<std::size_t>(level)].Path : std::string();
}

float CareerBotSettingsData::GetDistance(int level) const {
  const std::vector<BotDataConfig>& configs = botDataConfigs();
  // A level inside the list returns its own distance even when that is 0; the default covers only
  // levels outside it.
  return InRange(level, configs.size()) ? configs[static_cast<std::size_t>(level)].Distance : DefaultDistance;
}

void CareerBotSettingsData::Initialize() { _activeDatas = true; }

void CareerBotSettingsData::SetNewData(int index, const BotDataConfig& config) {
  std::vector<BotDataConfig>& configs = botDataConfigs();
  if (!InRange(index, configs.size())) {
    engine::Debug::LogError("[CareerBotSettingsData] no level " + std::to_string(index) + " to replace");
    return;
  }
  configs[static_cast<std::size_t>(index)] = config;
}

}  // namespace tarn
