/*
 * Registers the controller with the scene's linker on Awake, keeps a record for each car added and
 * exposes a mode event that belongs to no single controller; the other methods have empty bodies.
 */
#include "game/scene/GameController.h"

#include "engine/core/Application.h"
#include "game/scene/Linker.h"
#include "game/vehicle/CarRoot.h"

// Skeleton: the run's state, cameras and analytics are written with the gameplay scene.
namespace tarn {

namespace {
struct GameControllerEvents {
  GameController::SetModeEvent setMode;
};
}  // namespace

// Static, so code can subscribe without holding a controller; the reference leads to the shared
// event itself, not a copy.
GameController::SetModeEvent& GameController::SetMode() {
  return engine::Statics<GameControllerEvents>().setMode;
}

tarn::Linker* GameController::Linker() const { return tarn::Linker::Instance(); }

void GameController::AddPlayer(tarn::CarRoot* carRoot, const platform::mp::Player* player) {
  PlayerInfo record;
  record.carRoot = carRoot;
  // The player is copied, so the pointer need only be valid during this call; null leaves the
  // record without one.
  if (player != nullptr) record.player = *player;
  playerInfo.push_back(std::move(record));
}

void GameController::Init() {}
void GameController::SendFinishAnalytic(FinishedType, int, platform::mp::DisconnectCause, int) {}
void GameController::ShowLoadPanel() {}
void GameController::AddMoneyFly(int) {}
void GameController::ChangeCameraMode() {}
void GameController::StatusDrone(bool) {}
void GameController::ActiveMainCamera() {}
void GameController::Awake() { tarn::Linker::Register(&tarn::Linker::GameController, this); }
void GameController::OnEnable() {}
void GameController::OnDisable() {}
void GameController::Start() {}
void GameController::Update() {}

}  // namespace tarn
