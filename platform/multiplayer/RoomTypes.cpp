/*
 * Turns connection states and disconnect causes into text, each from its own constant table that
 * pairs an enumerator with its name. The names are string literals, so a caller may keep them
 * without freeing or copying them.
 */
#include "platform/multiplayer/RoomTypes.h"

#include "engine/text/EnumNames.h"

namespace tarn::platform::mp {

const char* ToString(ClientState state) {
  static constexpr engine::EnumName<ClientState> kNames[] = {
      {ClientState::PeerCreated, "PeerCreated"},
      {ClientState::ConnectingToMaster, "ConnectingToMaster"},
      {ClientState::ConnectedToMaster, "ConnectedToMaster"},
      {ClientState::JoiningLobby, "JoiningLobby"},
      {ClientState::JoinedLobby, "JoinedLobby"},
      {ClientState::Joining, "Joining"},
      {ClientState::Joined, "Joined"},
      {ClientState::Leaving, "Leaving"},
      {ClientState::Disconnecting, "Disconnecting"},
      {ClientState::Disconnected, "Disconnected"},
  };
  // "Unknown" is the fallback for a state without a row, so a state added to the enum needs a row
  // here as well.
  return engine::EnumNameOr(state, kNames, "Unknown");
}

const char* ToString(DisconnectCause cause) {
  // The causes are numbered with gaps, 5 being followed by 8, so rows pair value and name instead
  // of relying on position.
  static constexpr engine::EnumName<DisconnectCause> kNames[] = {
      {DisconnectCause::None, "None"},
      {DisconnectCause::ExceptionOnConnect, "ExceptionOnConnect"},
      {DisconnectCause::Exception, "Exception"},
      {DisconnectCause::ServerTimeout, "ServerTimeout"},
      {DisconnectCause::ClientTimeout, "ClientTimeout"},
      {DisconnectCause::DisconnectByServerLogic, "DisconnectByServerLogic"},
      {DisconnectCause::InvalidRegion, "InvalidRegion"},
      {DisconnectCause::DisconnectByClientLogic, "DisconnectByClientLogic"},
      {DisconnectCause::MaxCcuReached, "MaxCcuReached"},
      {DisconnectCause::InvalidVersion, "InvalidVersion"},
  };
  return engine::EnumNameOr(cause, kNames, "Unknown");
}

}  // namespace tarn::platform::mp
