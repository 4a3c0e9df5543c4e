#include "game/network/RoomItem.h"

#include "game/network/PhotonLobbyManager.h"

namespace tarn {

void RoomItem::SetUp(const platform::mp::RoomInfo& room, PhotonLobbyManager* lobby) {
  _info = room;
  photonLobby = lobby;
}

}  // namespace tarn
