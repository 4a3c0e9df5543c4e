#pragma once

#include "engine/core/Object.h"

namespace tarn {

class CreateRoomHandler;

// The main menu's way into rooms, online or offline. Only the entry points the hub
// calls for now, counting their calls; connecting, the room list and room creation
// arrive with the lobby.
class PhotonLobbyManager : public engine::Component {
 public:
  engine::Ref<CreateRoomHandler> createRoomHandler;  // the map and room panel

  // The menu's online choice.
  void SellectOnlineMode() { ++onlineModeRequests; }
  // The room panel's create button and the career start.
  void CreateRoom() { ++createRoomRequests; }

  int onlineModeRequests = 0;
  int createRoomRequests = 0;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace tarn
