/*
 * Loads the patrol's settings and rules from JSON assets and hands out racer configurations to
 * drive with. An asset that is missing or does not parse becomes an empty object, so the checked
 * readers still yield usable defaults. The settings are shared through the resource registry,
 * while the provider keeps its own three records. Its LoadAssets has to run before TryGetConfig,
 * which otherwise gives the built-in defaults. The generators take a list of racer configurations
 * and replace an empty one with a single default, so that picking from it works.
 */
#include "game/modes/police/PatrolParts.h"

#include <exception>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/device/Random.h"
#include "engine/json/JsonUtility.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/police/PoliceRecordCheck.h"

namespace tarn {

namespace {

// Both failures, no text and a parse error, fall through to the same empty object; only the
// warning tells them apart.
engine::Json ReadAsset(const std::string& path) {
  if (const std::optional<std::string> text = engine::Resources::LoadText(path)) {
    try {
      return engine::JsonUtility::Parse(*text);
    } catch (const std::exception& e) {
      engine::Debug::LogWarning("[PoliceChase] " + path + " does not parse: " + e.what() +
                                "; using the defaults");
    }
  } else {
    engine::Debug::LogWarning("[PoliceChase] no record at " + path + "; using the defaults");
  }
  return engine::Json::object();
}

// Guards the cast to BotType: 9 and 100 pass, 10 and 99 do not. PatrolRecords.cpp has the same
// test for saved scores, so a new kind must be added in both.
bool KnownBotType(int value) { return (value >= 0 && value <= 9) || value == 100 || value == 999; }

}  // namespace

std::string PoliceChaseModeSettings::GetRacerPrefabPath(BotType type) const {
  for (const auto& entry : _availableRacerPrefabs)
    if (entry.key == type) return entry.value;
  engine::Debug::LogError("[PoliceChaseModeSettings]: Prefab path for boss " + ToString(type) +
                          " is not specified!");
  return _availableRacerPrefabs.empty() ? std::string() : _availableRacerPrefabs.front().value;
}

// Looks in the registry first, so the asset is read only when nothing is held under that path.
// Defaults from a failed read are registered as well, and later calls then get those instead of
// trying the asset again.
std::shared_ptr<PoliceChaseModeSettings> PoliceChaseModeSettings::Load(const std::string& path) {
  if (auto held = engine::Resources::Find<PoliceChaseModeSettings>(path)) return held;
  auto settings = std::make_shared<PoliceChaseModeSettings>();
  const engine::Json object = ReadAsset(path);
  PoliceRecordCheck check(object, path);
  check.String("_playerCarKey", settings->_playerCarKey);
  if (const engine::Json* racers = check.Array("_availableRacerPrefabs")) {
    for (const engine::Json& entry : *racers) {
      // The order matters: each test makes the next one valid, for instance the integer test
      // before get<int>. An entry with key 10 is refused as an unknown kind, and the loop goes on
      // with the next.
      const bool valid = entry.is_object() && entry.contains("key") && entry["key"].is_number_integer() &&
                         KnownBotType(entry["key"].get<int>()) && entry.contains("value") &&
                         entry["value"].is_string();
      if (!valid) {
        check.Refuse("_availableRacerPrefabs", entry.dump(), "nothing");
        continue;
      }
      settings->_availableRacerPrefabs.emplace_back(static_cast<BotType>(entry["key"].get<int>()),
                                                    entry["value"].get<std::string>());
    }
  }
  if (const engine::Json* police = check.Array("_availablePolicePrefabs")) {
    for (const engine::Json& entry : *police) {
      if (!entry.is_string()) {
        check.Refuse("_availablePolicePrefabs", entry.dump(), "nothing");
        continue;
      }
      settings->_availablePolicePrefabs.push_back(entry.get<std::string>());
    }
  }
  engine::Resources::Register<PoliceChaseModeSettings>(path, settings);
  return settings;
}

// Keeps the list non-empty, because GenerateNewSettings takes the index modulo its size.
CycledAICarConfigGenerator::CycledAICarConfigGenerator(std::vector<PoliceChaseEnemyConfig> settings)
    : availableSettings(std::move(settings)) {
  if (availableSettings.empty()) {
    engine::Debug::LogWarning("[PoliceChase] no racer configurations; using one of defaults");
    availableSettings.emplace_back();
  }
}

PoliceChaseEnemyConfig CycledAICarConfigGenerator::GenerateNewSettings() {
  // With three configurations the index goes 0, 1, 2, 3; at 3 the remainder is 0, so the first one
  // is given again and the index becomes 1.
  const auto count = static_cast<int>(availableSettings.size());
  const PoliceChaseEnemyConfig& config =
      availableSettings[static_cast<std::size_t>(currentSettingsIndex % count)];
  // Kept within one turn of the list, so a long run never overflows it.
  currentSettingsIndex = (currentSettingsIndex % count) + 1;
  return config;
}

RandomConfigGenerator::RandomConfigGenerator(std::vector<PoliceChaseEnemyConfig> settings)
    : availableSettings(std::move(settings)) {
  if (availableSettings.empty()) {
    engine::Debug::LogWarning("[PoliceChase] no racer configurations; using one of defaults");
    availableSettings.emplace_back();
  }
}

// The size is the upper bound, so this relies on Range excluding it: three configurations must
// give 0, 1 or 2. The constructor's default entry keeps the range from being empty.
PoliceChaseEnemyConfig RandomConfigGenerator::GenerateNewSettings() {
  return availableSettings[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(availableSettings.size())))];
}

void PoliceChaseModeConfigsProvider::LoadAssets() {
  _modeConfig = PatrolRecords::ReadModeConfig(ReadAsset(ModeConfigPath), ModeConfigPath);
  _policeConfig = PatrolRecords::ReadPoliceConfig(ReadAsset(PoliceConfigPath), PoliceConfigPath);
  _config = PatrolRecords::ReadRemoteLight(ReadAsset(LightPath), LightPath);
}

// Writes the override into _modeConfig itself before copying it out, so the overlaid values stay
// there. The racer list is replaced whole, even by an empty one, and each light entry is widened
// with MoveBackwards as its stuck behaviour.
bool PoliceChaseModeConfigsProvider::TryGetConfig(PoliceChaseModeConfig& config) {
  _modeConfig.distanceToEnemyForLoose = _config.distanceToEnemyForLoose;
  _modeConfig.timeToLooseWhenEnemyFar = _config.timeToLooseWhenEnemyFar;
  std::vector<PoliceChaseEnemyConfig> configs;
  configs.reserve(_config.availableConfigs.size());
  for (const PoliceChaseEnemyConfigLight& light : _config.availableConfigs)
    configs.push_back({light.maxHealth, light.carConfig.ToConfig(StuckBeahaviourType::MoveBackwards)});
  _modeConfig.enemySpawnConfig.availableConfigs = std::move(configs);
  config = _modeConfig;
  return true;
}

bool PoliceChaseModeConfigsProvider::TryGetConfig(PoliceChasePoliceSpawnerConfig& config) const {
  config = _policeConfig;
  return true;
}

// The reverse of the overlay, keeping just four driving values per racer. It reads _modeConfig as
// it stands: the asset's values before the mode TryGetConfig has run, the overlaid ones
// afterwards.
PoliceChaseRemoteLight PoliceChaseModeConfigsProvider::CopyDefaultRemoteConfig() const {
  PoliceChaseRemoteLight light;
  light.distanceToEnemyForLoose = _modeConfig.distanceToEnemyForLoose;
  light.timeToLooseWhenEnemyFar = _modeConfig.timeToLooseWhenEnemyFar;
  for (const PoliceChaseEnemyConfig& config : _modeConfig.enemySpawnConfig.availableConfigs)
    light.availableConfigs.push_back({config.maxHealth,
                                      {config.carConfig.maxMotorTorque, config.carConfig.maxSpeedKmh,
                                       config.carConfig.startSpeed, config.carConfig.mass}});
  return light;
}

}  // namespace tarn
