/*
 * Runs one chase from preparation to result. PrepareMode loads the map's best and the police
 * configuration, StartMode builds the HUD and has the car spawned, and the spawn event leads to
 * ChasePlayer, which sets the police on that car. From then on Update advances the clock, drops
 * police cars that are too far away and measures how long the player stands still near one. A bust
 * or the player's exit goes through EndGame, which stops the mode, shows the result and saves the
 * score. The _isActive flag gates the frame work and lets a run end only once.
 */
#include "game/modes/police/ChaseModeController.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/ChaseModeConfig.h"
#include "game/modes/police/PoliceCarSpawner.h"
#include "game/modes/police/PoliceRecordCheck.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/scene/run/Tarn_GamePlayHandler.h"
#include "game/scene/run/Tarn_PlayerHandler.h"
#include "game/traffic/LineTrafficManager.h"
#include "game/traffic/Tarn_RoadPooling.h"
#include "game/traffic/police/PoliceInterceptController.h"
#include "game/vehicle/CarRoot.h"
#include "game/vehicle/Kestro_CarController.h"
#include "game/vehicle/drivetrain/Kestro_AeroDynamics.h"

namespace tarn {

void ChaseModeController::Awake() {
  // A mode already started keeps its HUD root, its updates and its spawner switched on.
  if (_isActive) return;
  // Idle in a scene that plays another mode.
  if (engine::Transform* root = _mainUIRoot.Get()) root->gameObject()->SetActive(false);
  SetEnabled(false);
  if (PoliceCarSpawner* spawner = _spawner.Get()) spawner->SetEnabled(false);
}

// The key under which the best score is both loaded and saved, so _mapType must not change between
// PrepareMode and EndGame.
std::string ChaseModeController::MapName() const { return ToString(_mapType); }

void ChaseModeController::PrepareMode() {
  _maxDistance = MaxDistance;
  // The map has to be known before the best score is loaded, since MapName is built from it.
  // Without a linker or game controller the previous _mapType stays.
  if (Linker* linker = Linker::Instance())
    if (GameController* game = linker->GameController.Get()) _mapType = game->TraceName();
  _currentScore = {};
  _bestScore = ChaseBestScores::Load(MapName());
  _config = ChaseModeConfig::Load(_configPath);
  if (PoliceCarSpawner* spawner = _spawner.Get()) spawner->Initialize(*_config);
}

void ChaseModeController::StartMode() {
  // Both subscriptions are made before the gameplay handler's Init at the end, because that call
  // spawns the car and its event would otherwise be missed.
  _playerSpawned = Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe(
      [this](Tarn_PlayerHandler* p) { OnPlayerSpawned(p); });
  _playerExit =
      Tarn_GamePlayHandler::OnPlayerExitOnline().Subscribe([this](Tarn_PlayerHandler*, const RunScores&) {
        _playerExit.Reset();
        EndGame(false);
      });
  Linker* linker = Linker::Instance();
  if (linker != nullptr) {
    _gameplayHandler = linker->Tarn_GamePlayHandler;
    if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) roads->Init();
    if (GameController* game = linker->GameController.Get()) game->Init();
    if (LineTrafficManager* traffic = linker->LineTrafficManager.Get())
      traffic->SetTrafficSatte(TrafficSpawnState::Half);
  }
  _isActive = true;
  SetEnabled(true);
  if (PoliceCarSpawner* spawner = _spawner.Get()) spawner->SetEnabled(true);
  if (engine::Transform* root = _mainUIRoot.Get()) {
    root->gameObject()->SetActive(true);
    if (const engine::Template* hud = engine::Resources::LoadTemplate(HudPath))
      _uiController = engine::Instantiate(*hud, root)->GetComponent<CatchUI>();
    if (!_uiController)
      engine::Debug::LogError(std::string("[ChaseModeController] no chase HUD at '") + HudPath + "'", this);
  }
  // The car comes last: its spawn event finds the HUD made.
  if (Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get()) {
    gameplay->Init();
  } else {
    engine::Debug::LogError("[ChaseModeController] no gameplay controller: no car is spawned", this);
  }
}

void ChaseModeController::OnPlayerSpawned(Tarn_PlayerHandler* player) {
  _playerSpawned.Reset();
  if (player == nullptr) return;
  // The car is looked up both above and below the player handler, so autoReset is turned off
  // wherever the controller sits in the hierarchy. The body is searched the same way, parents
  // first.
  if (auto* car = player->GetComponentInParent<Kestro_CarController>())
    if (Kestro_AeroDynamics* aero = car->AeroDynamics()) aero->autoReset = false;
  if (auto* car = player->GetComponentInChildren<Kestro_CarController>())
    if (Kestro_AeroDynamics* aero = car->AeroDynamics()) aero->autoReset = false;
  auto* body = player->GetComponentInParent<engine::Rigidbody>();
  if (body == nullptr) body = player->GetComponentInChildren<engine::Rigidbody>();
  ChasePlayer(player->transform(), body);
  if (Linker* linker = Linker::Instance())
    if (Tarn_UIGamePlayPanel* hud = linker->Tarn_UIGameplayPanel.Get()) {
      hud->SetStatsPanelState(false);
      hud->Activate(player);
    }
}

// Without a body the chase still runs and keeps time, but CheckCatch returns early, so the player
// cannot be busted.
void ChaseModeController::ChasePlayer(engine::Transform* car, engine::Rigidbody* body) {
  _playerCar = car;
  _playerRigidbody = body;
  // The interceptors' catch triggers know the hunted car by its colliders' tag.
  if (body != nullptr) TagCarColliders(body->gameObject(), PoliceInterceptController::PlayerTag);
  if (CatchUI* ui = _uiController.Get()) ui->Init();
  if (PoliceCarSpawner* spawner = _spawner.Get()) {
    spawner->Activate(car);
    _policeSpawned = spawner->OnPoliceSpawned.Subscribe([this] { OnPoliceSpawned(); });
  }
}

void ChaseModeController::Update() {
  if (!_isActive || !_playerCar) return;
  const float dt = engine::Time::deltaTime();
  _currentScore.Time += dt;
  if (CatchUI* ui = _uiController.Get()) ui->UpdateTime(_currentScore.Time);
  // Distance goes first, so a police car dropped in this frame no longer counts for the catch.
  // CheckCatch goes last because it may end the run.
  CheckDistance();
  CheckCatch(dt);
}

void ChaseModeController::CheckDistance() {
  PoliceCarSpawner* spawner = _spawner.Get();
  const engine::Transform* player = _playerCar.Get();
  if (spawner == nullptr || player == nullptr) return;
  _botsToRemove.clear();
  const float playerZ = player->position().z;
  for (const engine::Ref<PoliceInterceptController>& ref : spawner->ActiveBots()) {
    PoliceInterceptController* bot = ref.Get();
    if (bot == nullptr) continue;
    // Only the z distance counts, in either direction. With the player at z 2500, a police car at
    // 1400 is 1100 m away and goes, while one at 1500 is exactly 1000 m away and stays.
    if (std::abs(bot->transform()->position().z - playerZ) > _maxDistance) {
      // At the cap the count stops growing, but the car is still removed.
      if (_currentScore.PoliceDestroyedCount < PoliceRecordCheck::MaxCount)
        ++_currentScore.PoliceDestroyedCount;
      _botsToRemove.push_back(bot);
    }
  }
  // Removal waits until the loop is over, so the spawner's list does not change while it is being
  // walked. The clear afterwards leaves no raw pointers to removed cars in the member.
  if (!_botsToRemove.empty()) spawner->Deactivate(_botsToRemove);
  _botsToRemove.clear();
}

void ChaseModeController::CheckCatch(float dt) {
  if (!_isActive || _isPlayerCatched || !_playerRigidbody) return;
  PoliceCarSpawner* spawner = _spawner.Get();
  if (spawner == nullptr || spawner->ActiveBots().empty()) return;
  _inCatchedZone = false;
  for (const engine::Ref<PoliceInterceptController>& ref : spawner->ActiveBots())
    if (const PoliceInterceptController* bot = ref.Get(); bot != nullptr && bot->InCatchRange) {
      _inCatchedZone = true;
      break;
    }
  if (_inCatchedZone) {
    const float speed = glm::length(_playerRigidbody->velocity());
    // Progress is the share of _catchTime spent nearly still: with 15 s, BustedProgress of 0.99 is
    // reached after about 14.85 s. Moving at StillSpeed or faster while in range holds the
    // progress without lowering it. The check on _catchTime avoids a division by zero.
    if (speed < StillSpeed && _catchTime > 0.0f) _catchProgress += dt / _catchTime;
    if (_catchProgress >= BustedProgress) {
      EndGame(true);
      return;
    }
  } else {
    // With police active but none in range, the wait starts again from zero.
    _catchProgress = 0.0f;
  }
  if (CatchUI* ui = _uiController.Get()) ui->UpdateCatchProgress(_catchProgress);
}

void ChaseModeController::OnPoliceSpawned() {
  CatchUI* ui = _uiController.Get();
  if (ui != nullptr) ui->AnimatePoliceSpawn(FlashTime);
  if (_currentScore.PoliceSpawnCount < PoliceRecordCheck::MaxCount) ++_currentScore.PoliceSpawnCount;
  if (ui != nullptr) ui->UpdatePolice(_currentScore.PoliceSpawnCount);
  const PoliceCarSpawner* spawner = _spawner.Get();
  // The message depends on the cars active now, not on the count spawned, so it can appear again
  // when a new car comes after the earlier ones are gone. It relies on the spawner listing the car
  // before raising the event.
  if (ui == nullptr || spawner == nullptr || spawner->ActiveBots().size() != 1) return;
  if (_bestScore) {
    ui->ShowMessage(engine::Localization::GetTranslation(bestScoreText, "Your best:") + " " +
                        std::to_string(_bestScore->PoliceSpawnCount) + " " +
                        engine::Localization::GetTranslation(bestScore1Text, "police cars"),
                    MessageTime);
  } else {
    ui->ShowMessage(engine::Localization::GetTranslation(firstPoliceText, "The police are after you!"),
                    MessageTime);
  }
}

void ChaseModeController::EndGame(bool isPlayerCatched) {
  if (!_isActive) return;
  // Stopping first clears _isActive and drops the exit subscription, so nothing triggered below
  // can end the run, show the result or save a second time.
  StopMode();
  _isPlayerCatched = isPlayerCatched;
  int money = 0;
  if (Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get())
    if (Tarn_PlayerHandler* player = gameplay->Player()) {
      // The money is read before the player is deactivated.
      money = player->GetTotalMoney();
      player->Deactivate();
    }
  // The HUD gets the best score held from before this run, and the new score is saved only
  // afterwards.
  if (CatchUI* ui = _uiController.Get())
    ui->DisplayResults(_currentScore, _bestScore, money, isPlayerCatched);
  ChaseBestScores::Save(MapName(), _currentScore, _bestScore);
}

// Called on its own, this ends the chase without a result or a saved score. The HUD is left in
// place because EndGame still shows the result on it.
void ChaseModeController::StopMode() {
  if (!_isActive) return;
  _isActive = false;
  SetEnabled(false);
  _playerSpawned.Reset();
  _playerExit.Reset();
  _policeSpawned.Reset();
  if (PoliceCarSpawner* spawner = _spawner.Get()) spawner->Deactivate();
}

void ChaseModeController::OnDestroy() {
  // The callbacks capture this, so they must not outlive the controller.
  _playerSpawned.Reset();
  _playerExit.Reset();
  _policeSpawned.Reset();
}

}  // namespace tarn
