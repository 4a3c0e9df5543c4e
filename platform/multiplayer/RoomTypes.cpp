#include "platform/multiplayer/RoomTypes.h"

namespace tarn::platform::mp {

const char* ToString(ClientState state) {
  switch (state) {
    case ClientState::PeerCreated:
      return "PeerCreated";
    case ClientState::ConnectingToMaster:
      return "ConnectingToMaster";
    case ClientState::ConnectedToMaster:
      return "ConnectedToMaster";
    case ClientState::JoiningLobby:
      return "JoiningLobby";
    case ClientState::JoinedLobby:
      return "JoinedLobby";
    case ClientState::Joining:
      return "Joining";
    case ClientState::Joined:
      return "Joined";
    case ClientState::Leaving:
      return "Leaving";
    case ClientState::Disconnecting:
      return "Disconnecting";
    case ClientState::Disconnected:
      return "Disconnected";
  }
  return "Unknown";
}

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "None";
    case DisconnectCause::ExceptionOnConnect:
      return "ExceptionOnConnect";
    case DisconnectCause::Exception:
      return "Exception";
    case DisconnectCause::ServerTimeout:
      return "ServerTimeout";
    case DisconnectCause::ClientTimeout:
      return "ClientTimeout";
    case DisconnectCause::DisconnectByServerLogic:
      return "DisconnectByServerLogic";
    case DisconnectCause::InvalidRegion:
      return "InvalidRegion";
    case DisconnectCause::DisconnectByClientLogic:
      return "DisconnectByClientLogic";
    case DisconnectCause::MaxCcuReached:
      return "MaxCcuReached";
    case DisconnectCause::InvalidVersion:
      return "InvalidVersion";
  }
  return "Unknown";
}

}  // namespace tarn::platform::mp
