/*
 * Runs a patrol in which the player's car hunts one racer at a time, and decides when a racer is
 * caught and when the run is won or lost. PrepareMode must come before StartMode, which loads the
 * save, picks the racer kind and starts the coroutine that brings the racers. Update then feeds
 * time to the chosen lose condition, measures the distance and moves the catch progress. Both
 * endings pass through EndRun to Deactivate, while leaving for the main menu calls Deactivate
 * directly. Listeners are told of changes by events and read the values back from the controller.
 */
#include "game/modes/police/PoliceChaseModeController.h"

#include <cmath>
#include <limits>

#include "engine/core/Debug.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/ProgressCloudSyncService.h"
#include "game/modes/CollisionEventsHandler.h"
#include "game/modes/HealthComponent.h"
#include "game/modes/police/PoliceChaseEnemy.h"
#include "game/modes/police/PoliceChaseModeUI.h"
#include "game/modes/police/PoliceChasePoliceSpawner.h"
#include "game/modes/police/PoliceRecordCheck.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/traffic/ai/AICarController.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

// Without a target the first test fails, so a run is not lost between racers. A racer at exactly
// the loose distance is still in reach.
bool LooseByDistanceCondition::CheckLoose() {
  float distance = 0.0f;
  return controller.TryGetDistanceToCurrentTarget(distance) &&
         distance > controller._currentConfig.distanceToEnemyForLoose;
}

// The UI loads its widgets over several frames, so the timer bar may not exist when this condition
// starts counting. The subscription lets OnUIInitialized bring the bar up to date later.
LooseByTimeWhenFarCondition::LooseByTimeWhenFarCondition(PoliceChaseModeController& controller)
    : LooseCondition(controller) {
  if (PoliceChaseModeUI* ui = controller.UI())
    _uiInitialized = ui->OnInitialized.Subscribe([this] { OnUIInitialized(); });
}

// Despite their names, both range flags are true while the racer is at or beyond the loose
// distance. Comparing this frame's flag with the last one finds the moment a far spell begins or
// ends.
void LooseByTimeWhenFarCondition::Update(float dt) {
  float distance = 0.0f;
  if (!controller.TryGetDistanceToCurrentTarget(distance)) {
    // A racer that exists but is inactive ends the far spell, so the next far frame starts
    // counting from zero again.
    isEnemyWasInRange = false;
    return;
  }
  isEnemyInRange = distance >= controller._currentConfig.distanceToEnemyForLoose;
  PoliceChaseModeUI* ui = controller.UI();
  if (isEnemyInRange) {
    if (!isEnemyWasInRange) {
      // The timer is cleared when a far spell begins, not when it ends, so separate spells do not
      // add up.
      currentLooseTimer = 0.0f;
      if (ui != nullptr) ui->ShowLooseTimer();
    }
    isEnemyWasInRange = true;
    currentLooseTimer += dt;
    const auto limit = static_cast<float>(controller._currentConfig.timeToLooseWhenEnemyFar);
    // The bar runs down from full: with a limit of 10 s and 4 s counted it shows 0.6. A limit of
    // zero shows an empty bar instead of dividing by zero.
    if (ui != nullptr) ui->UpdateLooseTimer(limit > 0.0f ? 1.0f - currentLooseTimer / limit : 0.0f);
  } else if (isEnemyWasInRange) {
    if (ui != nullptr) ui->HideLooseTimer();
    isEnemyWasInRange = false;
  }
}

// Looks only at the timer, so Update has to run first in the same frame, as the controller's
// Update does.
bool LooseByTimeWhenFarCondition::CheckLoose() {
  return currentLooseTimer >= static_cast<float>(controller._currentConfig.timeToLooseWhenEnemyFar);
}

// Repeats what Update would have shown if the bar had been there, because Update calls
// ShowLooseTimer only on the first frame of a far spell.
void LooseByTimeWhenFarCondition::OnUIInitialized() {
  PoliceChaseModeUI* ui = controller.UI();
  if (ui == nullptr) return;
  if (isEnemyInRange) {
    ui->ShowLooseTimer();
    const auto limit = static_cast<float>(controller._currentConfig.timeToLooseWhenEnemyFar);
    ui->UpdateLooseTimer(limit > 0.0f ? 1.0f - currentLooseTimer / limit : 0.0f);
  } else {
    ui->HideLooseTimer();
  }
}

Tarn_GamePlayHandler* PoliceChaseModeController::GameplayHandler() const {
  Linker* linker = Linker::Instance();
  return linker != nullptr ? linker->Tarn_GamePlayHandler.Get() : nullptr;
}

// Null until the local player's car is known. SpawnRoutine waits on this, and Update does nothing
// without it.
engine::Transform* PoliceChaseModeController::PlayerCar() const {
  Linker* linker = Linker::Instance();
  CarRoot* car = linker != nullptr ? linker->localPlayer.Get() : nullptr;
  return car != nullptr ? car->transform() : nullptr;
}

// Sets the distance to 0 before any test, so a caller that gets false must not read it as "very
// close". An inactive racer counts as no target.
bool PoliceChaseModeController::TryGetDistanceToCurrentTarget(float& distance) const {
  distance = 0.0f;
  const engine::Transform* player = PlayerCar();
  const PoliceChaseEnemyController* enemy = _currentEnemy.Get();
  if (player == nullptr || enemy == nullptr || !enemy->gameObject()->activeInHierarchy()) return false;
  const AICarController* car = enemy->CarController();
  // The car controller's position is preferred, and the racer's own transform serves only when
  // there is no car controller.
  const glm::vec3 racer = car != nullptr ? car->Position() : enemy->transform()->position();
  distance = glm::length(racer - player->position());
  return true;
}

void PoliceChaseModeController::Awake() {
  // If the mode is already running, the spawner and the UI belong to the run and must stay as
  // StartMode left them.
  if (_isActive) return;
  if (PoliceChasePoliceSpawner* police = _policeSpawner.Get()) police->SetEnabled(false);
  if (PoliceChaseModeUI* ui = _uiController.Get()) ui->SetEnabled(false);
}

// Clears the score and fetches the config that StartMode and Update rely on. Skipping it before a
// second run would carry over the time and catches of the first.
void PoliceChaseModeController::PrepareMode() {
  _currentScore = {};
  if (PoliceChaseModeConfigsProvider* provider = _configsProvider.Get())
    provider->TryGetConfig(_currentConfig);
}

// With no stored record, or one that ReadStored gives nothing for, the save stays empty. StartMode
// then writes that empty save back with its start counted.
void PoliceChaseModeController::LoadSave() {
  _saveData = {};
  if (!engine::PlayerPrefs::HasKey(_modeTypeKey)) return;
  if (const std::optional<engine::Json> stored = PoliceRecordCheck::ReadStored(_modeTypeKey)) {
    ProgressCloudSyncService::RegisterKey(_modeTypeKey, PreferenceCloudSyncValueType::String);
    _saveData = PatrolRecords::ReadSave(*stored, _modeTypeKey);
  }
}

void PoliceChaseModeController::StartMode() {
  Linker* linker = Linker::Instance();
  LineTrafficManager* traffic = linker != nullptr ? linker->LineTrafficManager.Get() : nullptr;
  if (traffic != nullptr) traffic->SetTrafficSatte(TrafficSpawnState::Half);
  if (!_settings) _settings = PoliceChaseModeSettings::Load();
  if (PoliceChasePoliceSpawner* police = _policeSpawner.Get()) police->Init(*_settings);

  LoadSave();
  const auto& racers = _settings->AvailableTargets();
  if (racers.empty()) {
    engine::Debug::LogError("[PoliceChase] no racer kinds: no racer comes", this);
  } else {
    // The kinds take turns by the number of earlier starts: with 3 kinds and startCount 4 the
    // index is 4 % 3 = 1, and the next run gets index 2. The count is therefore raised only after
    // the pick.
    _currentBossType = racers[static_cast<std::size_t>(_saveData.startCount) % racers.size()].key;
  }
  _bestScore = _saveData.GetBestScore(_currentBossType);
  // The start only counts the run: the bests stay as they were.
  if (_saveData.startCount < std::numeric_limits<int>::max()) ++_saveData.startCount;
  Save();

  if (linker != nullptr) {
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) roads->Init();
    if (GameController* game = linker->GameController.Get()) game->Init();
  }
  if (Tarn_GamePlayHandler* gameplay = GameplayHandler()) {
    // Subscribed before Init, so that a car spawned during that call is not missed.
    _playerSpawned = Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe(
        [this](Tarn_PlayerHandler* p) { OnPlayerSpawned(p); });
    gameplay->Init(_settings->PlayerCarKey());
  } else {
    engine::Debug::LogError("[PoliceChase] no gameplay controller: no car is spawned", this);
  }

  auto generator =
      std::make_shared<CycledAICarConfigGenerator>(_currentConfig.enemySpawnConfig.availableConfigs);
  if (PoliceChaseEnemySpawner* spawner = _enemySpawner.Get()) {
    spawner->InitializeDependencies(_settings, generator, traffic);
    spawner->Activate(_currentBossType, _currentConfig.enemySpawnConfig);
  }
  // The condition is built before the UI is activated below, so its subscription is in place when
  // the UI reports that it has loaded. With None the base class is used, whose CheckLoose returns
  // false, so distance cannot end the run.
  switch (_currentConfig.looseConditionType) {
    case LooseConditionType::MaxDistance:
      _looseCondition = std::make_unique<LooseByDistanceCondition>(*this);
      break;
    case LooseConditionType::LooseTimerByDistance:
      _looseCondition = std::make_unique<LooseByTimeWhenFarCondition>(*this);
      break;
    case LooseConditionType::None:
      _looseCondition = std::make_unique<LooseCondition>(*this);
      break;
  }
  // Set before the coroutine starts, since its loop runs only while this is true.
  _isActive = true;
  SetEnabled(true);
  _spawnRoutine = engine::StartCoroutine(*this, SpawnRoutine());
  if (PoliceChaseModeUI* ui = _uiController.Get()) ui->Activate(this);
  _mainMenu = MainUIController::OnMainMenu().Subscribe([this] { GoToMainMenu(); });
  OnActivated.Invoke();
}

void PoliceChaseModeController::OnPlayerSpawned(Tarn_PlayerHandler* player) {
  // Only the first car of a run is wanted, so the subscription is dropped at once, even when the
  // player passed in is null.
  _playerSpawned.Reset();
  if (player == nullptr) return;
  // Without a collision handler no ram reaches OnCollideWithEnemy, which is how a config turns hit
  // damage off.
  if (_currentConfig.useHitDamage) AttachCollisionHandler(player->gameObject());
  // The driving HUD is bound whenever the car comes, with its stats hidden.
  if (Linker* linker = Linker::Instance())
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) {
      hud->SetStatsPanelState(false);
      hud->Activate(player);
    }
}

// Listens on the object that holds the CarRoot when there is one above the given object, and
// reuses a handler already there instead of adding a second.
void PoliceChaseModeController::AttachCollisionHandler(engine::GameObject* car) {
  if (car == nullptr) return;
  CarRoot* root = car->GetComponentInParent<CarRoot>();
  engine::GameObject* target = root != nullptr ? root->gameObject() : car;
  auto* handler = target->GetComponent<CollisionEventsHandler>();
  if (handler == nullptr) handler = target->AddComponent<CollisionEventsHandler>();
  handler->CheckAttachedRigidbody(true);
  // The handler sits on the car and can outlive this mode, so the listener holds a Ref and checks
  // it on every hit instead of capturing a raw pointer.
  engine::Ref<PoliceChaseModeController> self(this);
  handler->AddListenerToEnter<PoliceChaseEnemyController>(
      [self](CollisionEventsHandler&, engine::Component& other, const engine::Collision& contact) {
        if (PoliceChaseModeController* mode = self.Get())
          mode->OnCollideWithEnemy(static_cast<PoliceChaseEnemyController&>(other),
                                   glm::length(contact.impulse));
      });
}

// Places the impulse within its range and reads the damage at the same place in hitDamage. With a
// Min of 1000, an impulse of 999 deals 0 while 1000 reaches the Lerp. NaN and infinity also deal
// 0.
int PoliceChaseModeController::HitDamage(float impulse) const {
  const FloatRange& range = _currentConfig.hitVelocityForDamageRange;
  if (!std::isfinite(impulse) || impulse < range.Min) return 0;
  return _currentConfig.hitDamage.Lerp(range.GetDelta(impulse));
}

void PoliceChaseModeController::OnCollideWithEnemy(PoliceChaseEnemyController& enemy, float impulse) {
  // Rams on any other racer than the one being hunted are ignored.
  if (&enemy != _currentEnemy.Get()) return;
  const int damage = HitDamage(impulse);
  if (damage <= 0 && impulse < _currentConfig.hitVelocityForDamageRange.Min) return;
  if (HealthComponent* health = enemy.Health()) health->ChangeHealth(-damage);
}

// Spawning needs the player's car, so the routine first waits for it and only then counts the
// initial delay. After that it spawns, waits until the current racer is gone, pauses for the
// interval and repeats. A failed spawn leaves no racer, so it is simply tried again after the
// interval.
engine::Task<> PoliceChaseModeController::SpawnRoutine() {
  while (PlayerCar() == nullptr) co_await engine::NextFrame();
  co_await engine::WaitForSeconds(_currentConfig.enemySpawnConfig.initialSpawnDelay);
  while (_isActive) {
    SpawnEnemy();
    while (_isActive && _currentEnemy.Get() != nullptr) co_await engine::NextFrame();
    co_await engine::WaitForSeconds(_currentConfig.enemySpawnConfig.spawnInterval);
  }
}

void PoliceChaseModeController::SpawnEnemy() {
  PoliceChaseEnemySpawner* spawner = _enemySpawner.Get();
  if (spawner == nullptr || _settings == nullptr || _settings->AvailableTargets().empty()) return;
  PoliceChaseEnemyController* enemy = spawner->Spawn(PlayerCar());
  if (enemy == nullptr) return;
  // Stored before the event, because listeners ask CurrentEnemy() for the new racer.
  _currentEnemy = enemy;
  enemy->SetHealthViewState(_currentConfig.useHitDamage);
  _currentEnemyCatchingTime = 0.0f;
  OnEnemySpawned.Invoke();
}

void PoliceChaseModeController::Update() {
  if (!_isActive) return;
  PoliceChaseEnemyController* enemy = _currentEnemy.Get();
  const engine::Transform* player = PlayerCar();
  // Time counts only while both cars exist, so the waits between racers do not lengthen the total
  // time that decides a best score.
  if (enemy == nullptr || player == nullptr) return;
  const float dt = engine::Time::deltaTime();
  _currentEnemyCatchingTime += dt;
  _currentScore.totalTime += dt;
  OnPlaytimeChanged.Invoke();
  if (_looseCondition) _looseCondition->Update(dt);
  float distance = 0.0f;
  if (!TryGetDistanceToCurrentTarget(distance)) return;
  if (distance <= _currentConfig.catchDistance) {
    const AICarController* car = enemy->CarController();
    const engine::Rigidbody* body = car != nullptr ? car->Rigidbody() : nullptr;
    const float speed = body != nullptr ? glm::length(body->velocity()) : 0.0f;
    // A slow racer within reach fills the progress and a fast one drains it. With timeToCatch at 2
    // s and frames of 0.02 s each slow frame adds 0.01, so 100 of them make a catch.
    float progress = speed <= _currentConfig.maxCatchingVelocityMagnitude
                         ? _currentCatchingProgress + dt / _currentConfig.timeToCatch
                         : _currentCatchingProgress - dt / _currentConfig.timeToEmptyProgress;
    _currentCatchingProgress = std::clamp(progress, 0.0f, 1.0f);
    OnCatchProgressChanged.Invoke();
    if (!_isTargetInRange) {
      _isTargetInRange = true;
      OnEnemyInsideRange.Invoke();
    }
  } else {
    // Leaving the catch distance loses all progress at once, unlike a racer that merely speeds up.
    // The lose condition is asked only out here, so a racer within catch distance cannot lose the
    // run.
    _currentCatchingProgress = 0.0f;
    OnCatchProgressChanged.Invoke();
    if (_isTargetInRange) {
      _isTargetInRange = false;
      OnEnemyOutsideRange.Invoke();
    }
    if (_looseCondition && _looseCondition->CheckLoose()) {
      // The run is closed before OnLoose, so listeners find the mode inactive and the score final.
      EndRun();
      OnLoose.Invoke();
      return;
    }
  }
  if (_currentCatchingProgress >= 1.0f) CatchEnemy();
}

void PoliceChaseModeController::CatchEnemy() {
  if (_currentScore.catchedRacers < std::numeric_limits<int>::max()) ++_currentScore.catchedRacers;
  // Released while the reference still names the racer, then cleared before the events, so the UI
  // sees no current enemy and takes its pointer away.
  if (PoliceChaseEnemySpawner* spawner = _enemySpawner.Get()) spawner->Release(_currentEnemy.Get());
  _currentEnemy = nullptr;
  if (_isTargetInRange) {
    _isTargetInRange = false;
    OnEnemyOutsideRange.Invoke();
  }
  _currentEnemyCatchingTime = 0.0f;
  OnEnemyCatched.Invoke();
  // With any other win condition the run goes on and SpawnRoutine brings the next racer.
  if (_currentConfig.winConditionType == WinConditionType::OnRacerCatched) Win();
}

void PoliceChaseModeController::Win() {
  if (_saveData.winCount < std::numeric_limits<int>::max()) ++_saveData.winCount;
  // A won run's best: none yet, more caught, or as many in less time.
  const bool better = _currentScore.catchedRacers > 0 &&
                      (_bestScore.IsEmpty() || _currentScore.catchedRacers > _bestScore.catchedRacers ||
                       (_currentScore.catchedRacers == _bestScore.catchedRacers &&
                        _currentScore.totalTime < _bestScore.totalTime));
  // EndRun fills in playerScore, so it must come before the score is stored as a best. It also
  // saves the raised win count, and the second Save below is needed only for a new best.
  EndRun();
  if (better) {
    _saveData.SetBestScore(_currentBossType, _currentScore);
    Save();
  }
  OnWin.Invoke();
}

// Reads the player's money before the player is deactivated, and does nothing on a second call,
// because Deactivate clears _isActive.
void PoliceChaseModeController::EndRun() {
  if (!_isActive) return;
  if (Tarn_GamePlayHandler* gameplay = GameplayHandler())
    if (Tarn_PlayerHandler* player = gameplay->Player()) _currentScore.playerScore = player->GetTotalMoney();
  Save();
  Deactivate();
  if (Tarn_GamePlayHandler* gameplay = GameplayHandler())
    if (Tarn_PlayerHandler* player = gameplay->Player()) player->Deactivate();
}

void PoliceChaseModeController::Deactivate() {
  if (!_isActive) return;
  // Cleared first, so nothing called during the teardown can enter Deactivate again or take the
  // run for active.
  _isActive = false;
  if (_spawnRoutine != engine::Coroutine{}) engine::StopCoroutine(*this, _spawnRoutine);
  _spawnRoutine = {};
  if (PoliceChaseEnemyController* enemy = _currentEnemy.Get())
    if (PoliceChaseEnemySpawner* spawner = _enemySpawner.Get()) spawner->Release(enemy);
  _currentEnemy = nullptr;
  StopMode();
  OnDeactivated.Invoke();
}

// Writes the whole record under one key, so callers change _saveData first.
void PoliceChaseModeController::Save() {
  engine::PlayerPrefs::SetString(_modeTypeKey, PatrolRecords::ToJson(_saveData));
  ProgressCloudSyncService::MarkStringChanged(_modeTypeKey);
  engine::PlayerPrefs::Save();
}

// Leaving early skips EndRun: no score is taken, no save is written, and neither OnWin nor OnLoose
// is raised.
void PoliceChaseModeController::GoToMainMenu() {
  Deactivate();
  Linker* linker = Linker::Instance();
  if (linker == nullptr) return;
  if (GameController* game = linker->GameController.Get())
    game->SendFinishAnalytic(FinishedType::Home, 0, platform::mp::DisconnectCause::None, -1);
  if (Tarn_GamePlayHandler* gameplay = linker->Tarn_GamePlayHandler.Get())
    gameplay->MainMenu(InterstitialTriggerType::home_from_pause_career_chase_patrol);
}

// Both callbacks capture this, so they have to go before the object does. Deactivate, OnDisable
// and OnDestroy all come here, so it must stand being called repeatedly.
void PoliceChaseModeController::StopMode() {
  _mainMenu.Reset();
  _playerSpawned.Reset();
}

void PoliceChaseModeController::OnDisable() { StopMode(); }

void PoliceChaseModeController::OnDestroy() { StopMode(); }

}  // namespace tarn
