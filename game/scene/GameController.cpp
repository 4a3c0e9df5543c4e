#include "game/scene/GameController.h"

#include "game/scene/Linker.h"
#include "game/vehicle/CarRoot.h"

namespace tarn {

void GameController::AddPlayer(tarn::CarRoot* carRoot, const platform::mp::Player* player) {
  PlayerRecord record;
  record.carRoot = carRoot;
  if (player != nullptr) record.player = *player;
  Players.push_back(std::move(record));
}

void GameController::Awake() { Linker::Register(&Linker::GameController, this); }

}  // namespace tarn
