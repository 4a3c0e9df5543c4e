#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/base/AnalyticsEnums.h"
#include "game/modes/police/BestScore.h"
#include "game/scene/run/IModeInitializer.h"

namespace tarn::engine {
class Rigidbody;
}

namespace tarn {

class CatchUI;
class ChaseModeConfig;
class PoliceCarSpawner;
class PoliceInterceptController;
class Tarn_GamePlayHandler;
class Tarn_PlayerHandler;

// The chase: the player flees the police on the endless road until busted (standing
// almost still with a police car in catching range long enough) or leaving. It counts
// the police spawned and those left more than 1000 m behind along the road, times the
// run, and keeps each map's best.
class ChaseModeController : public engine::Component, public IModeInitializer {
 public:
  static constexpr const char* HudPath = "Prefabs/Chase/ChaseModeUI";
  static constexpr float DefaultCatchTime = 15.0f;  // s standing still in range
  static constexpr float MaxDistance = 1000.0f;     // m along the road
  static constexpr float BustedProgress = 0.99f;
  static constexpr float StillSpeed = 0.5f;   // m/s: below it the car counts as stopped
  static constexpr float FlashTime = 2.0f;    // s
  static constexpr float MessageTime = 2.0f;  // s

  engine::Ref<engine::Transform> _mainUIRoot;
  engine::Ref<PoliceCarSpawner> _spawner;
  float _catchTime = DefaultCatchTime;
  std::string _configPath;
  std::string firstPoliceText = "Chase_FirstPolice";
  std::string bestScoreText = "Chase_BestScore";
  std::string bestScore1Text = "Chase_BestScore1";

  bool IsAvailable(ModeType mode) override { return mode == ModeType::Chase; }
  void PrepareMode() override;
  void StartMode() override;
  void StopMode() override;

  // The run takes this car as the hunted one: the HUD starts, the police begin.
  void ChasePlayer(engine::Transform* car, engine::Rigidbody* body);
  void EndGame(bool isPlayerCatched);
  void PlayerCatched() { EndGame(true); }

  const BestScore& CurrentScore() const { return _currentScore; }
  const std::optional<tarn::BestScore>& GetBestScore() const { return _bestScore; }
  bool IsActive() const { return _isActive; }
  bool IsPlayerCatched() const { return _isPlayerCatched; }
  float CatchProgress() const { return _catchProgress; }
  TraceName MapType() const { return _mapType; }
  CatchUI* UI() const { return _uiController.Get(); }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void OnPlayerSpawned(Tarn_PlayerHandler* player);
  void OnPoliceSpawned();
  void CheckDistance();
  void CheckCatch(float dt);
  std::string MapName() const;

  bool _isActive = false;
  TraceName _mapType = TraceName::None;
  float _maxDistance = MaxDistance;
  engine::Ref<Tarn_GamePlayHandler> _gameplayHandler;
  engine::Ref<CatchUI> _uiController;
  engine::Ref<engine::Transform> _playerCar;
  engine::Ref<engine::Rigidbody> _playerRigidbody;
  std::vector<PoliceInterceptController*> _botsToRemove;
  std::optional<tarn::BestScore> _bestScore;
  BestScore _currentScore;
  std::shared_ptr<ChaseModeConfig> _config;
  bool _inCatchedZone = false;
  bool _isPlayerCatched = false;
  float _catchProgress = 0.0f;
  bool _ended = false;
  engine::Subscription _playerSpawned, _playerExit, _policeSpawned;
};

}  // namespace tarn
