#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "game/modes/career/CareerBotSettingsData.h"
#include "game/modes/career/settings/CareerBotSettingsData.h"
#include "game/remote/sections/BotRecords.h"
#include "game/traffic/ai/AICarBase.h"

namespace tarn {

class CareerBotData;
class HuntingBotsPath;
class TrafficBotController;

// Chooses and places the one opponent of a career race. With remote career bots on it
// is the AI car of the level's bot character, driven along the lanes by the hunting
// behaviour at the stage's speeds (catching up when hard mode is on); otherwise the
// level's fallback bot with the stage's torque and speeds. The bot starts in the
// second lane, spawnZoffset ahead of the player.
class CareerBotSpawner : public engine::Component {
 public:
  static constexpr float SpawnHeight = 0.3f;  // m
  static constexpr int SpawnLane = 1;         // the second lane from the left

  engine::Event<engine::Transform*, std::string> BotSpawn;
  engine::Event<> OnRaceReady;
  std::vector<engine::Ref<engine::GameObject>> showBlocker;  // shown only in the career
  float spawnZoffset = 10.0f;                                // m ahead of the player
  Settings::CareerBotSettingsData _remoteCareerBotsSettings;
  std::shared_ptr<CareerBotData> huntingBotDatas;
  std::shared_ptr<HuntingBotsPath> huntingBotsPath;
  HuntingBotSettingsData _huntingBotSettingsData;
  BotAILogic _botAILogic = BotAILogic::Career;
  engine::Ref<AICarBase> _aiCarBasePrefab;
  const engine::Template* _aiCarBaseTemplate = nullptr;  // every AI car is spawned from it
  MovementSettings movementSettings;
  int _stage = 0;
  std::vector<engine::Ref<engine::Transform>> _lane;
  engine::Ref<TrafficBotController> _prefabVariant;
  const engine::Template* _prefabVariantTemplate = nullptr;  // every fallback bot is spawned from it
  BotDataConfig _dataConfig;
  int _level = 0;
  engine::Ref<engine::Transform> _playerCar;

  void Prepare();
  void Initialize();
  void Init();
  void SetPlayer(engine::Transform* player);
  MovementSettings GetMovmentSettings();
  HardBotSettings GetHardBotSettings() const { return _huntingBotSettingsData.HardBotSettings; }

  // The behaviour of the last spawned AI car; it lives as long as that car.
  AICarBehavior* SpawnedBehavior() const;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  engine::Transform* SpawnAICar(const glm::vec3& at);
  engine::Transform* SpawnFallback(const glm::vec3& at);
  bool RemoteBotsOn() const { return _remoteCareerBotsSettings.IsAviliable; }
  void CheckComplexity() const;
};

}  // namespace tarn
