#pragma once

#include <memory>
#include <optional>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Task.h"
#include "game/modes/police/PatrolParts.h"
#include "game/modes/police/PatrolRecords.h"
#include "game/scene/run/IModeInitializer.h"

namespace tarn {

class CollisionEventsHandler;
class PoliceChaseEnemyController;
class PoliceChaseEnemySpawner;
class PoliceChaseModeController;
class PoliceChaseModeUI;
class PoliceChasePoliceSpawner;
class Tarn_GamePlayHandler;
class Tarn_PlayerHandler;

// How a patrol run is lost.
class LooseCondition {
 public:
  explicit LooseCondition(PoliceChaseModeController& controller) : controller(controller) {}
  virtual ~LooseCondition() = default;
  LooseCondition(const LooseCondition&) = delete;
  LooseCondition& operator=(const LooseCondition&) = delete;
  virtual bool CheckLoose() { return false; }
  virtual void Update(float dt) {}

 protected:
  PoliceChaseModeController& controller;
};

// Lost as soon as the racer is farther than the loose distance.
class LooseByDistanceCondition : public LooseCondition {
 public:
  using LooseCondition::LooseCondition;
  bool CheckLoose() override;
};

// Lost once the racer has stayed beyond the loose distance for the loose time.
class LooseByTimeWhenFarCondition : public LooseCondition {
 public:
  explicit LooseByTimeWhenFarCondition(PoliceChaseModeController& controller);
  bool CheckLoose() override;
  void Update(float dt) override;
  void OnUIInitialized();

  bool isEnemyInRange = false;
  bool isEnemyWasInRange = false;
  float currentLooseTimer = 0.0f;

 private:
  engine::Subscription _uiInitialized;
};

// The patrol: the player's police car catches fleeing racers one at a time, by staying
// close to a racer that has (almost) stopped; ramming damages it until it breaks down.
// The run's values and a best per racer kind live in the save record "ChasePolice".
class PoliceChaseModeController : public engine::Component, public IModeInitializer {
 public:
  static constexpr const char* _modeTypeKey = "ChasePolice";

  engine::Event<> OnActivated, OnDeactivated, OnLoose, OnWin, OnEnemySpawned, OnEnemyCatched,
      OnEnemyInsideRange, OnEnemyOutsideRange, OnPlaytimeChanged, OnCatchProgressChanged;

  std::shared_ptr<PoliceChaseModeSettings> _settings;
  engine::Ref<PoliceChaseModeConfigsProvider> _configsProvider;
  engine::Ref<PoliceChaseEnemySpawner> _enemySpawner;
  engine::Ref<PoliceChasePoliceSpawner> _policeSpawner;
  engine::Ref<PoliceChaseModeUI> _uiController;
  PoliceChaseModeConfig _currentConfig;

  bool IsAvailable(ModeType mode) override { return mode == ModeType::Patrol; }
  void PrepareMode() override;
  void StartMode() override;
  void StopMode() override;

  PoliceChaseEnemyController* CurrentEnemy() const { return _currentEnemy.Get(); }
  PoliceChasePoliceSpawner* PoliceSpawner() const { return _policeSpawner.Get(); }
  float CurrentEnemyCatchingTime() const { return _currentEnemyCatchingTime; }
  float CurrentPlaytime() const { return _currentScore.totalTime; }
  float CurrentCatchingProgress() const { return _currentCatchingProgress; }
  bool IsTargetInRange() const { return _isTargetInRange; }
  BotType CurrentBossType() const { return _currentBossType; }
  const PatrolScore& CurrentScore() const { return _currentScore; }
  const PatrolScore& BestScore() const { return _bestScore; }
  const PatrolSave& SaveData() const { return _saveData; }
  bool IsActive() const { return _isActive; }
  Tarn_GamePlayHandler* GameplayHandler() const;
  PoliceChaseModeUI* UI() const { return _uiController.Get(); }
  // The straight-line distance from the racer to the player's car; none without either.
  bool TryGetDistanceToCurrentTarget(float& distance) const;

  // A ram of `impulse` N·s on the current racer (the collision handler's listener).
  void OnCollideWithEnemy(PoliceChaseEnemyController& enemy, float impulse);
  // What a ram of that impulse deals.
  int HitDamage(float impulse) const;

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  void LoadSave();
  void Save();
  void SpawnEnemy();
  void CatchEnemy();
  void Win();
  void EndRun();
  void Deactivate();
  void GoToMainMenu();
  void OnPlayerSpawned(Tarn_PlayerHandler* player);
  void AttachCollisionHandler(engine::GameObject* car);
  engine::Task<> SpawnRoutine();
  engine::Transform* PlayerCar() const;

  engine::Ref<PoliceChaseEnemyController> _currentEnemy;
  float _currentEnemyCatchingTime = 0.0f;
  float _currentCatchingProgress = 0.0f;
  bool _isTargetInRange = false;
  BotType _currentBossType = BotType::Angelica;
  PatrolScore _currentScore;
  PatrolScore _bestScore;
  PatrolSave _saveData;
  bool _isActive = false;
  engine::Coroutine _spawnRoutine;
  std::unique_ptr<LooseCondition> _looseCondition;
  engine::Subscription _mainMenu, _playerSpawned;
};

}  // namespace tarn
