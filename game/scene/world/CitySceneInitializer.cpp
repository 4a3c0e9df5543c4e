/*
 * Passes three room events on to the spawn controller between enable and disable.
 */
#include "game/scene/world/CitySceneInitializer.h"

#include "game/scene/world/PhotonEventsController.h"
#include "game/scene/world/PlayerSpawnController.h"

namespace tarn {

namespace mp = platform::mp;

void CitySceneInitializer::OnEnable() {
  PhotonEventsController* events = photonEventsController.Get();
  // The events controller is read only here, so one assigned later takes effect at the next
  // enable.
  if (events == nullptr) return;
  _entered = events->PlayerEnteredRoom.Subscribe([this](const mp::Player& player) {
    // The spawn controller is resolved at each event, so a replacement is picked up and an absent
    // one drops the event.
    if (PlayerSpawnController* spawn = playerSpawnController.Get()) spawn->EnteredRoom(player);
  });
  _joined = events->PlayerJoinedRoom.Subscribe([this] {
    if (PlayerSpawnController* spawn = playerSpawnController.Get()) spawn->JoinedRoom();
  });
  _left = events->PlayerLeftRoom.Subscribe([this](const mp::Player& player) {
    if (PlayerSpawnController* spawn = playerSpawnController.Get()) spawn->LeftRoom(player);
  });
}

void CitySceneInitializer::OnDisable() {
  _entered.Reset();
  _joined.Reset();
  _left.Reset();
}

}  // namespace tarn
