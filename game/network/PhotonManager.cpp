/*
 * Joins a room by a chain of callbacks: ConnectGame opens the connection, reaching the master asks
 * for a random room, and a failed random join creates one instead. The callbacks arrive while the
 * component is enabled, so it must be enabled before ConnectGame runs.
 */
#include "game/network/PhotonManager.h"

#include "engine/ui/InputField.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace mp = platform::mp;

void PhotonManager::OnEnable() { mp::Network::AddCallbackTarget(this); }
void PhotonManager::OnDisable() { mp::Network::RemoveCallbackTarget(this); }

void PhotonManager::ConnectGame() {
  if (engine::ui::InputFieldBase* input = nicknameInput.Get()) {
    // The nickname is set before connecting, so it is in place when the join follows.
    mp::Network::SetNickName(input->text());
    mp::Network::ConnectUsingSettings();
    input->gameObject()->SetActive(false);
    return;
  }
  mp::Network::ConnectUsingSettings();
}

void PhotonManager::OnConnectedToMaster() { mp::Network::JoinRandomRoom(); }

void PhotonManager::OnJoinRandomFailed(short, const std::string&) { mp::Network::CreateRoom(TestRoomName); }

void PhotonManager::OnJoinedRoom() {
  // Nothing uses the count yet.
  [[maybe_unused]] const int count =
      mp::Network::CurrentRoom() != nullptr ? mp::Network::CurrentRoom()->PlayerCount() : 0;
}

}  // namespace tarn
