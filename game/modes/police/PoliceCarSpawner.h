#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/traffic/police/PoliceInterceptController.h"

namespace tarn {

class ChaseModeConfig;
class LinesData;

// The chase's police: interceptors put on a random lane around the player's car, the
// first 2 s after it appears and then one every 20 s, each given a driving style and
// the player as its target. It owns the cars it creates; every one of them shares its
// list of live police for their formation.
class PoliceCarSpawner : public engine::Component {
 public:
  static constexpr float FirstSpawnDelay = 2.0f;                // s after activation
  static constexpr float SpawnInterval = 20.0f;                 // s
  static constexpr float AheadMin = 100.0f, AheadMax = 140.0f;  // m in front of the player
  static constexpr float BehindMin = 40.0f, BehindMax = 60.0f;  // m behind the player
  static constexpr float CrowdDistance = 200.0f;                // m: police near the player
  static constexpr int CrowdLimit = 3;                          // outside hard mode

  engine::Event<> OnPoliceSpawned;
  float _spawnTime = SpawnInterval;
  bool _isHardMode = true;
  float _timeoffset = FirstSpawnDelay;
  int _startLine = 0;
  std::vector<engine::Ref<LinesData>> _lines;  // the lanes police are put on

  void Initialize(const ChaseModeConfig& config);
  void Activate(engine::Transform* player);
  // Stops spawning and hides every live police car; they stay in the list.
  void Deactivate();
  // Takes each target out of the live list and destroys it.
  void Deactivate(const std::vector<PoliceInterceptController*>& targets);
  void DefaultSettings();
  const PoliceBotList& ActiveBots() const { return *_bots; }
  bool IsActive() const { return _isActive; }

  void Update() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  bool WantsPolice() const;
  void Spawn();

  bool _isActive = false;
  engine::Ref<engine::Transform> _playerCar;
  std::string _policePrefab;
  std::vector<std::shared_ptr<BotBehaviorPreset>> _defaultPresets, _hardPresets;
  std::shared_ptr<PoliceBotList> _bots = std::make_shared<PoliceBotList>();
  bool _noLanesLogged = false;
};

}  // namespace tarn
