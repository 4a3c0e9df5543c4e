/*
 * Builds the chase's police configuration from a JSON asset and registers it with the engine's
 * resources under its path. A later load of the same path finds that object and skips the reading.
 * A missing asset, text that does not parse or an empty preset list leads to a logged warning and
 * default values.
 */
#include "game/modes/police/ChaseModeConfig.h"

#include <exception>
#include <optional>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/json/JsonUtility.h"
#include "game/modes/police/PoliceRecordCheck.h"
#include "game/traffic/police/DriverRecordChecks.h"
#include "game/traffic/police/PoliceInterceptorBuilder.h"

namespace tarn {

namespace {

// The returned list holds at least one preset, so a caller picking from it always has something to
// take. Each entry is read under its own path, so the second hard preset is named as path +
// "._hardBehaviourPresets[1]".
std::vector<std::shared_ptr<BotBehaviorPreset>> ReadPresets(PoliceRecordCheck& check, const char* field,
                                                            const std::string& path) {
  std::vector<std::shared_ptr<BotBehaviorPreset>> presets;
  if (const engine::Json* list = check.Array(field)) {
    std::size_t i = 0;
    for (const engine::Json& entry : *list)
      presets.push_back(std::make_shared<BotBehaviorPreset>(driver_records::ReadChecked<BotBehaviorPreset>(
          entry, path + "." + field + "[" + std::to_string(i++) + "]")));
  }
  if (presets.empty()) {
    engine::Debug::LogWarning("[PoliceChase] " + path + "." + field +
                              " holds no preset; using one of defaults");
    presets.push_back(std::make_shared<BotBehaviorPreset>());
  }
  return presets;
}

}  // namespace

std::shared_ptr<ChaseModeConfig> ChaseModeConfig::Load(const std::string& path) {
  if (auto held = engine::Resources::Find<ChaseModeConfig>(path)) return held;
  auto config = std::make_shared<ChaseModeConfig>();
  config->_policePrefab = PoliceInterceptorBuilder::TemplatePath;
  // Stays an empty object when the text is missing or does not parse; both preset lists then come
  // out empty and take their default.
  engine::Json object = engine::Json::object();
  if (const std::optional<std::string> text = engine::Resources::LoadText(path)) {
    try {
      object = engine::JsonUtility::Parse(*text);
    } catch (const std::exception& e) {
      engine::Debug::LogWarning("[PoliceChase] " + path + " does not parse: " + e.what() +
                                "; using the defaults");
    }
  } else {
    engine::Debug::LogWarning("[PoliceChase] no chase configuration at " + path + "; using the defaults");
  }
  PoliceRecordCheck check(object, path);
  check.String("_policePrefab", config->_policePrefab);
  config->_defaultBehaviourPresets = ReadPresets(check, "_defaultBehaviourPresets", path);
  config->_hardBehaviourPresets = ReadPresets(check, "_hardBehaviourPresets", path);
  // Registered even when built from defaults, so a missing asset is not looked up again on the
  // next load.
  engine::Resources::Register<ChaseModeConfig>(path, config);
  return config;
}

}  // namespace tarn
