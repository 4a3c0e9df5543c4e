/*
 * Runs a drive from start to results. StartMode takes the gameplay handler and panels from the
 * scene registry, subscribes to the handler's events and then initialises the scene; the first
 * spawn switches on the HUD, and a death or an online exit ends the run through RunEnded, which
 * shows the scores.
 */
#include "game/modes/TrafficModeController.h"

#include "engine/core/Debug.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/scene/hud/MainUIController.h"
#include "game/scene/hud/PlayersPanel.h"
#include "game/scene/hud/Tarn_UIGameOverPanel.h"
#include "game/scene/hud/Tarn_UIGamePlayPanel.h"
#include "game/scene/run/GameController.h"
#include "game/scene/run/Linker.h"
#include "game/traffic/Tarn_RoadPooling.h"

namespace tarn {

bool TrafficModeController::IsAvailable(ModeType mode) {
  return mode == ModeType::Offline || mode == ModeType::Online;
}

void TrafficModeController::StartMode() {
  Linker* linker = Linker::Instance();
  if (linker == nullptr) {
    engine::Debug::LogError("[TrafficModeController] No scene registry: the drive cannot start", this);
    return;
  }
  _gameplayHandler = linker->Tarn_GamePlayHandler;
  _gameOverPanel = linker->Tarn_UIGameOver;
  _gameplayPanel = linker->Tarn_UIGameplayPanel;

  // Subscribed before gameplay->Init() below, so a spawn raised during that call is not missed.
  _spawned =
      Tarn_GamePlayHandler::OnPlayerSpawned().Subscribe([this](Tarn_PlayerHandler* p) { PlayerSpawned(p); });
  _died = Tarn_GamePlayHandler::OnPlayerDied().Subscribe(
      [this](Tarn_PlayerHandler* p, const RunScores& scores) { RunEnded(p, scores); });
  _exited = Tarn_GamePlayHandler::OnPlayerExitOnline().Subscribe(
      [this](Tarn_PlayerHandler* p, const RunScores& scores) { RunEnded(p, scores); });

  if (AdditionalParamsService::CurrentMode() == ModeType::Online)
    if (MainUIController* mainUI = linker->MainUIController.Get())
      if (PlayersPanel* standings = mainUI->_onlineRaceLeaderboard.Get()) standings->Show();
  if (Tarn_RoadPooling* roads = linker->Tarn_RoadPooling.Get()) roads->Init();
  if (GameController* game = linker->GameController.Get()) game->Init();
  // Comes last, so the roads and the game controller, where present, have been initialised before
  // gameplay starts.
  if (Tarn_GamePlayHandler* gameplay = _gameplayHandler.Get()) {
    gameplay->Init();
  } else {
    engine::Debug::LogError("[TrafficModeController] No gameplay controller: no car is spawned", this);
  }
}

void TrafficModeController::StopMode() {
  _spawned.Reset();
  _died.Reset();
  _exited.Reset();
}

void TrafficModeController::PlayerSpawned(Tarn_PlayerHandler* player) {
  // Only the first spawn sets up the HUD; later ones no longer arrive here.
  _spawned.Reset();
  Tarn_UIGamePlayPanel* hud = _gameplayPanel.Get();
  if (hud == nullptr) return;
  hud->SetStatsPanelState(true);
  // The controller's own record of the car; the event's car when it has none.
  Tarn_PlayerHandler* current = _gameplayHandler ? _gameplayHandler->Player() : nullptr;
  hud->Activate(current != nullptr ? current : player);
}

void TrafficModeController::RunEnded(Tarn_PlayerHandler* player, const RunScores& scores) {
  // Unsubscribing first lets a run end once: if a death is followed by the online exit, the second
  // event finds no handler and the results are not shown again.
  StopMode();
  if (Tarn_UIGameOverPanel* panel = _gameOverPanel.Get()) {
    panel->DisplayResults(player, scores);
  } else {
    engine::Debug::LogError("[TrafficModeController] No game-over panel for the run's results", this);
  }
}

}  // namespace tarn
