/*
 * Splits the police support into a car wrapper, a pick-up listener and the spawner that ties them
 * to the patrol. The spawner follows the controller's events, reads its rules from the current
 * config and owns the pool the wrappers come from. Pick-ups reach it through OnItemPickedUp, and
 * just under the pick-up rule. Other code can follow the group through OnPoliceSpawned,
 * OnPoliceRemoved and ActiveCars.
 */
#pragma once

// The patrol's allied police: cars taken from a pool and set on the racer, how many by
// the rule record (racers caught, time on the racer, pick-ups), the per-car wrapper and
// the pick-ups that call them.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/data/MultiObjectPool.h"
#include "game/events/room/EventItemSpawner.h"
#include "game/modes/police/PatrolRecords.h"
#include "game/traffic/police/PoliceInterceptController.h"

namespace tarn {

class CarBlinker;
class PoliceChaseModeConfigsProvider;
class PoliceChaseModeController;
struct PoliceChaseModeSettings;

// Pairs a car's driver with its blinker and its age, so the pool and the spawner can handle them
// as one object.
class PoliceChaseInterceptorController : public engine::Component {
 public:
  engine::Ref<PoliceInterceptController> _carController;
  engine::Ref<CarBlinker> _blinker;
  float Lifetime = 0.0f;  // s since the car joined or was last refreshed

  // Blinks, then deactivates the car and calls back.
  void Deactivate(std::function<void()> onComplete);
  void UpdateLifetime();
  void ResetLifetime() { Lifetime = 0.0f; }
  bool WantsFrameCallbacks() const override { return false; }
};

class PoliceChasePickupsController : public engine::Component {
 public:
  engine::Event<> OnItemPickedUp;
  // Handed to each road's item spawner in Activate, so it has to be filled in before that call.
  EventItemsGenerationConfig _policePickupsConfig;

  bool IsActive() const { return _isActive; }
  void Activate();
  void ResetPolicePickups();
  void OnResetRoad(const glm::vec3& offset);
  void OnEventItemPickedUp(PickUpItem* item);
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  bool _isActive = false;
  std::vector<engine::Subscription> _itemSubscriptions;
  engine::Subscription _roadReset;
};

class PoliceChasePoliceSpawner : public engine::Component {
 public:
  using Config = PoliceChasePoliceSpawnerConfig;
  using SpawnBehaviourType = PoliceSpawnBehaviourType;
  using DeactivateCarsBehaviourType = PoliceDeactivateCarsBehaviourType;

  engine::Event<> OnPoliceSpawned, OnPoliceRemoved;
  engine::Ref<PoliceChaseModeController> _controller;
  engine::Ref<PoliceChaseModeConfigsProvider> _configsProvider;
  engine::Ref<PoliceChasePickupsController> _pickupsController;
  Config _currentConfig;
  std::vector<std::shared_ptr<BotBehaviorPreset>> _presets;

  bool IsActive() const { return _isActive; }
  const Config& CurrentConfig() const { return _currentConfig; }
  // A reference to the live list. Spawning or deactivating a car changes it, so copy it before
  // doing either in a loop, and expect null entries for destroyed cars.
  const std::vector<engine::Ref<PoliceChaseInterceptorController>>& ActiveCars() const { return _activeCars; }

  void Init(const PoliceChaseModeSettings& settings);
  void OnControllerActivated();
  void OnControllerDeactivated();
  void OnEnemySpawned();
  void OnEnemyCatched();
  void OnEventItemPickedUp();
  void SpawnCar();
  void RespawnCar(PoliceChaseInterceptorController& car);
  void DeactivateCar(PoliceChaseInterceptorController& car);
  void DeactivateAllCars();
  void UpdateTarget(engine::Transform* target);
  glm::vec3 GetRandomSpawnPosition() const;

  void Update() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return true; }

 private:
  // Tells whether the current rules call for police at all; it is separate from the component's
  // enabled state, which decides if Update runs.
  bool _isActive = false;
  // Null between racers; new cars are then placed relative to the player.
  engine::Ref<engine::Transform> _target;
  std::vector<const engine::Template*> _availablePrefabs;
  std::unique_ptr<MultiObjectPool<PoliceChaseInterceptorController>> _carsPool;
  std::vector<engine::Ref<PoliceChaseInterceptorController>> _activeCars;
  // Changed in place and not replaced, because the drivers hold the same pointer; a new list would
  // leave them with the old one.
  std::shared_ptr<PoliceBotList> _allActiveInterceptors = std::make_shared<PoliceBotList>();
  engine::Subscription _activated, _deactivated, _spawned, _catched, _picked;
};

}  // namespace tarn
