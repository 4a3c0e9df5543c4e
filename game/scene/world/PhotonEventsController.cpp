/*
 * Registers with the network layer while enabled and passes four of its callbacks on with their
 * arguments unchanged. A callback that finds no subscriber is dropped, not kept for a later one.
 */
#include "game/scene/world/PhotonEventsController.h"

#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

void PhotonEventsController::OnEnable() {
  mp::Network::AddCallbackTarget(this);
  _callbacksAdded = true;
}

void PhotonEventsController::OnDisable() {
  // The flag pairs each removal with an earlier registration, so a repeated OnDisable removes
  // nothing.
  if (_callbacksAdded) mp::Network::RemoveCallbackTarget(this);
  _callbacksAdded = false;
}

void PhotonEventsController::OnDisconnected(mp::DisconnectCause cause) {
  if (Disconnected.HasSubscribers()) Disconnected.Invoke(cause);
}

void PhotonEventsController::OnJoinedRoom() {
  if (PlayerJoinedRoom.HasSubscribers()) PlayerJoinedRoom.Invoke();
}

void PhotonEventsController::OnPlayerEnteredRoom(const mp::Player& player) {
  if (PlayerEnteredRoom.HasSubscribers()) PlayerEnteredRoom.Invoke(player);
}

void PhotonEventsController::OnPlayerLeftRoom(const mp::Player& player) {
  if (PlayerLeftRoom.HasSubscribers()) PlayerLeftRoom.Invoke(player);
}

}  // namespace tarn
