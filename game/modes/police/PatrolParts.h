#pragma once

// The patrol's settings asset, its rule provider and the generators of the racers'
// driving values.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/base/Ranges.h"
#include "game/modes/police/PatrolRecords.h"

namespace tarn {

// What the patrol plays with: the player's car, a racer template per racer kind and
// the allied police templates.
struct PoliceChaseModeSettings {
  static constexpr const char* AssetPath = "PoliceChase/PoliceChaseModeSettings";

  std::string _playerCarKey = "PoliceCarPremium";
  std::vector<KeyValuePair<BotType, std::string>> _availableRacerPrefabs;
  std::vector<std::string> _availablePolicePrefabs;
  TARN_FIELDS(_playerCarKey, _availableRacerPrefabs, _availablePolicePrefabs)

  const std::string& PlayerCarKey() const { return _playerCarKey; }
  const std::vector<KeyValuePair<BotType, std::string>>& AvailableTargets() const {
    return _availableRacerPrefabs;
  }
  const std::vector<std::string>& AvailablePolicePrefabs() const { return _availablePolicePrefabs; }
  // The first path of that kind; else logged, and the first path (empty without any).
  std::string GetRacerPrefabPath(BotType type) const;
  // The asset, checked: unknown kinds and entries that are not strings are dropped (logged).
  static std::shared_ptr<PoliceChaseModeSettings> Load(const std::string& path = AssetPath);
};

class AICarConfigGenerator {
 public:
  virtual ~AICarConfigGenerator() = default;
  virtual PoliceChaseEnemyConfig GenerateNewSettings() = 0;
};

// The configurations in turn, wrapping round; an empty list gives the defaults (logged once).
class CycledAICarConfigGenerator : public AICarConfigGenerator {
 public:
  explicit CycledAICarConfigGenerator(std::vector<PoliceChaseEnemyConfig> settings);
  PoliceChaseEnemyConfig GenerateNewSettings() override;
  int currentSettingsIndex = 0;
  std::vector<PoliceChaseEnemyConfig> availableSettings;
};

// A configuration drawn at random; nothing in the game makes one.
class RandomConfigGenerator : public AICarConfigGenerator {
 public:
  explicit RandomConfigGenerator(std::vector<PoliceChaseEnemyConfig> settings);
  PoliceChaseEnemyConfig GenerateNewSettings() override;
  std::vector<PoliceChaseEnemyConfig> availableSettings;
};

// The patrol's rules: the mode configuration with the light override laid over it at
// every read, and the allied police rules.
class PoliceChaseModeConfigsProvider : public engine::Component {
 public:
  static constexpr const char* ModeConfigPath = "PoliceChase/PoliceChaseModeConfig";
  static constexpr const char* PoliceConfigPath = "PoliceChase/PoliceConfig";
  static constexpr const char* LightPath = "PoliceChase/PoliceChaseRemoteLight";

  PoliceChaseModeConfig _modeConfig;
  PoliceChasePoliceSpawnerConfig _policeConfig;
  PoliceChaseRemoteLight _config;

  // The three records from their assets, checked.
  void LoadAssets();
  bool TryGetConfig(PoliceChaseModeConfig& config);
  bool TryGetConfig(PoliceChasePoliceSpawnerConfig& config) const;
  PoliceChaseRemoteLight CopyDefaultRemoteConfig() const;

  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
