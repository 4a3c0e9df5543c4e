/*
 * Keeps a changing group of police cars on the current racer for as long as a patrol runs.
 * Controller events switch the spawner on, give it a target and switch it off, while Update ages
 * the cars, adds some by catching time and moves stragglers closer. A car goes through SpawnCar,
 * which takes it from the pool and places it through RespawnCar, and leaves through DeactivateCar,
 * which returns it once its blink is over. Two lists, the active cars and the drivers shared among
 * them, have to change together. Init must run before the controller raises its events, because
 * the subscriptions are made there.
 */
#include "game/modes/police/PoliceChasePoliceSpawner.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/device/Random.h"
#include "engine/physics/Rigidbody.h"
#include "game/modes/police/PatrolParts.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeController.h"
#include "game/player/CarBlinker.h"
#include "game/scene/road/LinesData.h"
#include "game/scene/road/RoadPathLinker.h"
#include "game/scene/road/Tarn_FixFloatingOrigin.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

namespace {

// Update moves any car farther from the target than distanceForCarReset, so that setting has to be
// above 140. With 120, a car placed 130 m ahead would be moved again on the next frame.
constexpr float kAheadMin = 100.0f, kAheadMax = 140.0f;  // m in front of the racer
constexpr float kBehindMin = 40.0f, kBehindMax = 60.0f;  // m behind it

}  // namespace

void PoliceChaseInterceptorController::Deactivate(std::function<void()> onComplete) {
  // The blink ends later, when this car may already be destroyed. Capturing a Ref instead of this
  // lets the callback notice that, and onComplete still runs.
  engine::Ref<PoliceChaseInterceptorController> self(this);
  auto done = [self, onComplete = std::move(onComplete)] {
    if (PoliceChaseInterceptorController* car = self.Get()) car->gameObject()->SetActive(false);
    if (onComplete) onComplete();
  };
  // With no blinker, or a disabled one, done runs at once, so the caller's callback can fire
  // before this method returns.
  if (CarBlinker* blinker = _blinker.Get(); blinker != nullptr && blinker->isActiveAndEnabled()) {
    blinker->DoBlink(std::move(done));
  } else {
    done();
  }
}

// The spawner's Update adds the frame time to Lifetime itself. Calling this as well for an active
// car would age it twice as fast.
void PoliceChaseInterceptorController::UpdateLifetime() { Lifetime += engine::Time::deltaTime(); }

void PoliceChasePickupsController::Activate() {
  _isActive = true;
  // Dropping the old subscriptions first keeps a second Activate from reporting each pick-up
  // twice. Just the roads in the pool at this moment are covered.
  _itemSubscriptions.clear();
  if (Linker* linker = Linker::Instance())
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get())
      for (const engine::Ref<RoadPathLinker>& road : roads->Roads())
        if (RoadPathLinker* piece = road.Get())
          if (EventItemSpawner* spawner = piece->Spawner()) {
            // The handler captures this, so the subscription must not outlive the component;
            // OnDisable clears it.
            _itemSubscriptions.push_back(
                spawner->OnItemPickedUp.Subscribe([this](PickUpItem* item) { OnEventItemPickedUp(item); }));
            spawner->Activate(_policePickupsConfig, {});
          }
  _roadReset = Tarn_FixFloatingOrigin::OnResetRoad().Subscribe(
      [this](const glm::vec3& offset) { OnResetRoad(offset); });
}

void PoliceChasePickupsController::OnEventItemPickedUp(PickUpItem* item) {
  // The road spawners report other bonus types through the same event, so those and null items are
  // filtered out here.
  if (item != nullptr && item->BonusType() == BonusType::PoliceChasePolicePickup) OnItemPickedUp.Invoke();
}

// The size of the shift does not matter here, just the fact that the road was reset.
void PoliceChasePickupsController::OnResetRoad(const glm::vec3&) { ResetPolicePickups(); }

void PoliceChasePickupsController::ResetPolicePickups() {
  Linker* linker = Linker::Instance();
  Tarn_RoadPooling* roads = linker != nullptr ? linker->Tarn_RoadPooling.Get() : nullptr;
  if (roads == nullptr || roads->Roads().empty()) return;
  // Just the road at the front of the list has its item reset; the others keep theirs.
  if (RoadPathLinker* first = roads->Roads().front().Get())
    if (EventItemSpawner* spawner = first->Spawner()) spawner->ResetItem();
}

void PoliceChasePickupsController::OnDisable() {
  if (!_isActive) return;
  // Handlers go before the spawners are deactivated, so nothing raised during their shutdown is
  // passed on. Enabling the component again does not restore them; Activate has to be called.
  _roadReset.Reset();
  _itemSubscriptions.clear();
  if (Linker* linker = Linker::Instance())
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get())
      for (const engine::Ref<RoadPathLinker>& road : roads->Roads())
        if (RoadPathLinker* piece = road.Get())
          if (EventItemSpawner* spawner = piece->Spawner()) spawner->Deactivate();
}

void PoliceChasePoliceSpawner::Init(const PoliceChaseModeSettings& settings) {
  _availablePrefabs.clear();
  for (const std::string& path : settings.AvailablePolicePrefabs()) {
    const engine::Template* prefab = engine::Resources::LoadTemplate(path);
    if (prefab == nullptr) {
      engine::Debug::LogError("[PoliceChasePoliceSpawner] no police car at '" + path + "'", this);
      continue;
    }
    _availablePrefabs.push_back(prefab);
  }
  // With no usable template the pool stays null and SpawnCar returns without doing anything. A
  // single bad path costs just that one car type.
  if (!_availablePrefabs.empty())
    _carsPool = std::make_unique<MultiObjectPool<PoliceChaseInterceptorController>>(_availablePrefabs);
  // _controller has to be set before Init. If it is null, no event reaches the spawner and it
  // stays idle.
  if (PoliceChaseModeController* controller = _controller.Get()) {
    _activated = controller->OnActivated.Subscribe([this] { OnControllerActivated(); });
    _deactivated = controller->OnDeactivated.Subscribe([this] { OnControllerDeactivated(); });
    _spawned = controller->OnEnemySpawned.Subscribe([this] { OnEnemySpawned(); });
    _catched = controller->OnEnemyCatched.Subscribe([this] { OnEnemyCatched(); });
  }
}

void PoliceChasePoliceSpawner::OnControllerActivated() {
  if (PoliceChaseModeConfigsProvider* provider = _configsProvider.Get())
    provider->TryGetConfig(_currentConfig);
  // With the None rule the flag stays false and OnEnemySpawned returns early, so no target is set
  // and no car is called.
  _isActive = _currentConfig.spawnBehaviourType != SpawnBehaviourType::None;
  if (_currentConfig.spawnBehaviourType == SpawnBehaviourType::ByPickups)
    if (PoliceChasePickupsController* pickups = _pickupsController.Get()) {
      pickups->Activate();
      _picked = pickups->OnItemPickedUp.Subscribe([this] { OnEventItemPickedUp(); });
    }
}

void PoliceChasePoliceSpawner::OnControllerDeactivated() {
  // Pick-ups are cut off first, so none can call a new car while the present ones are being sent
  // away.
  _picked.Reset();
  SetEnabled(false);
  DeactivateAllCars();
}

void PoliceChasePoliceSpawner::OnEnemySpawned() {
  if (!_isActive) return;
  SetEnabled(true);
  PoliceChaseModeController* controller = _controller.Get();
  PoliceChaseEnemyController* enemy = controller != nullptr ? controller->CurrentEnemy() : nullptr;
  // The target has to be set before SpawnCar below, since placing a car reads _target both for its
  // position and for its driver.
  UpdateTarget(enemy != nullptr ? enemy->transform() : nullptr);
  if (_currentConfig.spawnBehaviourType != SpawnBehaviourType::ByCatchedRacers || controller == nullptr)
    return;
  const int caught = controller->CurrentScore().catchedRacers;
  // Adds at most one car per new racer, on multiples of catchedRacerForSpawn. With 2, the racers
  // that appear after 2 and 4 catches bring a car, those after 1 and 3 do not. Zero catches are
  // excluded because 0 % 2 is also 0, and the zero test on the divisor must stay ahead of the
  // modulo.
  if (static_cast<int>(_activeCars.size()) < _currentConfig.maxActiveCars && caught != 0 &&
      _currentConfig.catchedRacerForSpawn != 0 && caught % _currentConfig.catchedRacerForSpawn == 0)
    SpawnCar();
}

void PoliceChasePoliceSpawner::OnEnemyCatched() {
  if (_currentConfig.deactivateCarsbehaviourType == DeactivateCarsBehaviourType::OnRacerCatched)
    DeactivateAllCars();
  // Cars kept under the other rules stay active without a target until the next racer appears.
  // Meanwhile the distance check in Update is skipped.
  UpdateTarget(nullptr);
}

void PoliceChasePoliceSpawner::OnEventItemPickedUp() {
  if (static_cast<int>(_activeCars.size()) < _currentConfig.maxActiveCars) {
    SpawnCar();
    return;
  }
  // At the limit a pick-up renews the car that has been out longest instead of adding one. With
  // lifetimes of 4, 9 and 7 s, the 9 goes back to 0.
  PoliceChaseInterceptorController* oldest = nullptr;
  for (const auto& ref : _activeCars)
    if (PoliceChaseInterceptorController* car = ref.Get();
        car != nullptr && (oldest == nullptr || car->Lifetime > oldest->Lifetime))
      oldest = car;
  if (oldest != nullptr) oldest->Lifetime = 0.0f;
}

void PoliceChasePoliceSpawner::Update() {
  const float dt = engine::Time::deltaTime();
  // Expired cars are collected first because DeactivateCar erases from _activeCars, which would
  // break the loop over it.
  std::vector<PoliceChaseInterceptorController*> expired;
  for (const auto& ref : _activeCars)
    if (PoliceChaseInterceptorController* car = ref.Get()) {
      car->Lifetime += dt;
      if (_currentConfig.deactivateCarsbehaviourType == DeactivateCarsBehaviourType::ByIndividualTime &&
          car->Lifetime >= _currentConfig.carLifetime)
        expired.push_back(car);
    }
  for (PoliceChaseInterceptorController* car : expired) DeactivateCar(*car);
  if (_currentConfig.spawnBehaviourType == SpawnBehaviourType::ByCatchingTime &&
      static_cast<int>(_activeCars.size()) < _currentConfig.maxActiveCars)
    if (const PoliceChaseModeController* controller = _controller.Get()) {
      // n is the total the catching time has earned, not the number to add. At 12.5 s with 5 s per
      // car n is 2, so with one car active and a limit of 4 the loop spawns one more.
      const auto n = static_cast<int>(
          std::floor(controller->CurrentEnemyCatchingTime() / _currentConfig.catchTimeInSecondsForSpawn));
      if (n != 0 && n < _currentConfig.maxActiveCars)
        for (int i = static_cast<int>(_activeCars.size()); i < n; ++i) SpawnCar();
    }
  if (const engine::Transform* target = _target.Get()) {
    std::vector<PoliceChaseInterceptorController*> far;
    // Distance is measured along z alone, in both directions. RespawnCar leaves Lifetime
    // untouched, so being moved closer does not lengthen a car's stay.
    for (const auto& ref : _activeCars)
      if (PoliceChaseInterceptorController* car = ref.Get();
          car != nullptr && std::abs(car->transform()->position().z - target->position().z) >
                                _currentConfig.distanceForCarReset)
        far.push_back(car);
    for (PoliceChaseInterceptorController* car : far) RespawnCar(*car);
  }
}

// Does not check maxActiveCars; callers compare the count before they call.
void PoliceChasePoliceSpawner::SpawnCar() {
  if (!_carsPool || _availablePrefabs.empty()) return;
  // Using the size as the upper bound relies on the integer Range leaving that bound out.
  const engine::Template* prefab = _availablePrefabs[static_cast<std::size_t>(
      engine::Random::Range(0, static_cast<int>(_availablePrefabs.size())))];
  PoliceChaseInterceptorController* car = _carsPool->Get(prefab);
  if (car == nullptr) return;
  _activeCars.emplace_back(car);
  _allActiveInterceptors->emplace_back(car->_carController.Get());
  car->Lifetime = 0.0f;
  RespawnCar(*car);
  // All drivers point to one shared list, so cars that join or leave later show up for each of
  // them without another assignment.
  for (const auto& ref : _activeCars)
    if (PoliceChaseInterceptorController* each = ref.Get())
      if (PoliceInterceptController* driver = each->_carController.Get())
        driver->AllPoliceBots = _allActiveInterceptors;
  OnPoliceSpawned.Invoke();
}

void PoliceChasePoliceSpawner::RespawnCar(PoliceChaseInterceptorController& car) {
  const glm::vec3 position = GetRandomSpawnPosition();
  // The car is switched off before it is placed. Without a driver the method ends here and the car
  // stays off.
  car.gameObject()->SetActive(false);
  PoliceInterceptController* driver = car._carController.Get();
  if (driver == nullptr) return;
  // glm takes w first, so this is the identity rotation.
  driver->Initialize(position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  // With no presets the driver keeps the one it already has.
  if (!_presets.empty())
    driver->BehaviorPreset =
        _presets[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(_presets.size())))];
  driver->SetTarget(_target.Get());
}

// Picks the x of a random lane and a z relative to the racer, or to the player when there is no
// target. For a racer at z 500, an offset of 120 ahead gives 620 and one of 50 behind gives 450.
// Without lanes x is 0.
glm::vec3 PoliceChasePoliceSpawner::GetRandomSpawnPosition() const {
  std::vector<engine::Ref<LinesData>> lanes;
  if (Linker* linker = Linker::Instance())
    if (const LineTrafficManager* traffic = linker->LineTrafficManager.Get()) lanes = traffic->Lines();
  float x = 0.0f;
  if (!lanes.empty())
    if (const LinesData* lane =
            lanes[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(lanes.size())))].Get())
      x = lane->Origin().x;
  const bool ahead = engine::Random::Range(0, 2) == 1;
  const float offset =
      ahead ? engine::Random::Range(kAheadMin, kAheadMax) : -engine::Random::Range(kBehindMin, kBehindMax);
  float z = 0.0f;
  if (const engine::Transform* target = _target.Get()) {
    z = target->position().z;
  } else if (Linker* linker = Linker::Instance()) {
    if (const CarRoot* player = linker->localPlayer.Get()) z = player->transform()->position().z;
  }
  return {x, 0.0f, z + offset};
}

void PoliceChasePoliceSpawner::DeactivateCar(PoliceChaseInterceptorController& car) {
  PoliceInterceptController* driver = car._carController.Get();
  if (driver != nullptr) driver->SetTarget(nullptr);
  // The car leaves both lists at once, though it is still blinking. Its place under maxActiveCars
  // is therefore free straight away, while the pool gets it back later.
  std::erase_if(_activeCars, [&car](const auto& ref) { return ref.Get() == &car; });
  std::erase_if(*_allActiveInterceptors, [driver](const auto& ref) { return ref.Get() == driver; });
  engine::Ref<PoliceChasePoliceSpawner> self(this);
  engine::Ref<PoliceChaseInterceptorController> released(&car);
  // By the time this runs the car has been switched off, and either object may be gone, hence the
  // Refs. An exception from Release is logged here so that it does not escape into whoever ran the
  // callback.
  car.Deactivate([self, released] {
    PoliceChasePoliceSpawner* spawner = self.Get();
    PoliceChaseInterceptorController* each = released.Get();
    if (spawner == nullptr || each == nullptr || !spawner->_carsPool) return;
    try {
      spawner->_carsPool->Release(each);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("[PoliceChasePoliceSpawner] ") + e.what(), spawner);
    }
  });
}

void PoliceChasePoliceSpawner::DeactivateAllCars() {
  // Loops over a copy because DeactivateCar erases from _activeCars.
  const auto cars = _activeCars;
  for (const auto& ref : cars)
    if (PoliceChaseInterceptorController* car = ref.Get()) DeactivateCar(*car);
  // Raised even if no car was active, and possibly while some are still blinking.
  OnPoliceRemoved.Invoke();
}

void PoliceChasePoliceSpawner::UpdateTarget(engine::Transform* target) {
  _target = target;
  // Entries of destroyed cars have to go first: the loop below dereferences each ref without a
  // test, and they would also count towards maxActiveCars.
  std::erase_if(_activeCars, [](const auto& ref) { return ref.Get() == nullptr; });
  for (const auto& ref : _activeCars)
    if (PoliceInterceptController* driver = ref->_carController.Get()) driver->SetTarget(target);
}

void PoliceChasePoliceSpawner::OnDestroy() {
  // The handlers capture this, so none may stay subscribed once the spawner is gone.
  _activated.Reset();
  _deactivated.Reset();
  _spawned.Reset();
  _catched.Reset();
  _picked.Reset();
}

}  // namespace tarn
