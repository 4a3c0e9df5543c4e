#pragma once

// What the client tells the game.

#include <string>
#include <vector>

#include "platform/multiplayer/RoomTypes.h"
#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

// The callbacks of the client. Every method has an empty default; targets may be
// added and removed while callbacks run (a removed one gets no further call).
class CallbackTarget {
 public:
  virtual ~CallbackTarget() = default;
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause cause) {}
  virtual void OnRegionListReceived(const std::vector<std::string>& regions) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(short returnCode, const std::string& message) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(short returnCode, const std::string& message) {}
  virtual void OnJoinRandomFailed(short returnCode, const std::string& message) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const Player& player) {}
  virtual void OnPlayerLeftRoom(const Player& player) {}
  virtual void OnMasterClientSwitched(const Player& newMaster) {}
  virtual void OnRoomPropertiesUpdate(const Hashtable& changed) {}
  virtual void OnPlayerPropertiesUpdate(const Player& target, const Hashtable& changed) {}
  virtual void OnEvent(const EventData& data) {}
};

}  // namespace tarn::platform::mp
