#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/traffic/police/BotBehaviorPreset.h"

namespace tarn {

// The chase's police: the interceptor template and the driving styles handed out at
// random, a default set and a hard set. Read from its asset once per application,
// checked field by field; an empty set takes one default preset (logged).
class ChaseModeConfig {
 public:
  static constexpr const char* DefaultPath = "Chase/ChaseModeConfig";

  std::string _policePrefab;
  std::vector<std::shared_ptr<BotBehaviorPreset>> _defaultBehaviourPresets;
  std::vector<std::shared_ptr<BotBehaviorPreset>> _hardBehaviourPresets;

  const std::string& PolicePrefab() const { return _policePrefab; }
  const std::vector<std::shared_ptr<BotBehaviorPreset>>& DefaultBehaviourPresets() const {
    return _defaultBehaviourPresets;
  }
  const std::vector<std::shared_ptr<BotBehaviorPreset>>& HardBehaviourPresets() const {
    return _hardBehaviourPresets;
  }

  // The configuration at `path`; never null: without an asset, the defaults.
  static std::shared_ptr<ChaseModeConfig> Load(const std::string& path);
};

}  // namespace tarn
