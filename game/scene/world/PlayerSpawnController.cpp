/*
 * Gives out the first listed spawn point and holds the car-spawned event; the three room
 * operations share one helper that warns once.
 */
#include "game/scene/world/PlayerSpawnController.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace tarn {

namespace {
struct SpawnEvents {
  engine::Event<const std::string&> onCarSpawned;
};
}  // namespace

engine::Event<const std::string&>& PlayerSpawnController::OnCarSpawned() {
  // Kept in the application's statics rather than in the component, so subscribers need no
  // controller instance.
  return engine::Statics<SpawnEvents>().onCarSpawned;
}

SpawnPoints PlayerSpawnController::GetFreePoint() const {
  if (spawnPoints.empty()) {
    engine::Debug::LogWarning("[PlayerSpawnController] No spawn points: the origin is used");
    return {};
  }
  return spawnPoints.front();
}

// Each operation passes its own flag by reference, so a warning from EnteredRoom does not silence
// the one from JoinedRoom.
void PlayerSpawnController::NotImplemented(const char* operation, bool& logged) {
  if (logged) return;
  logged = true;
  engine::Debug::LogWarning(std::string("[PlayerSpawnController] ") + operation + " is not implemented");
}

void PlayerSpawnController::EnteredRoom(const platform::mp::Player& /*player*/) {
  NotImplemented("EnteredRoom", _enteredLogged);
}

void PlayerSpawnController::JoinedRoom() { NotImplemented("JoinedRoom", _joinedLogged); }

void PlayerSpawnController::LeftRoom(const platform::mp::Player& /*player*/) {
  NotImplemented("LeftRoom", _leftLogged);
}

}  // namespace tarn
