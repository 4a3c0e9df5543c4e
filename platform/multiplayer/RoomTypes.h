#pragma once

// The values the room client and the game exchange: states, causes, error codes,
// send options, players and room rows.

#include <cstdint>
#include <string>

#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

class Client;
struct Message;

// The six regions the server holds.
inline constexpr const char* kRegions[] = {"eu", "us", "ru", "asia", "in", "jp"};
inline constexpr int kMaxPlayersPerRoom = 10;
// Player views get ids actorNumber * kViewIdsPerActor + counter; scene views stay below it.
inline constexpr int kViewIdsPerActor = 1000;

enum class ClientState : std::uint8_t {
  PeerCreated,
  ConnectingToMaster,
  ConnectedToMaster,
  JoiningLobby,
  JoinedLobby,
  Joining,
  Joined,
  Leaving,
  Disconnecting,
  Disconnected,
};
const char* ToString(ClientState state);

// Why the connection ended; the numbers are the hosted service's.
enum class DisconnectCause : int {
  None = 0,
  ExceptionOnConnect = 1,
  Exception = 2,
  ServerTimeout = 3,
  ClientTimeout = 4,
  DisconnectByServerLogic = 5,
  InvalidRegion = 9,
  DisconnectByClientLogic = 15,
  MaxCcuReached = 8,
  InvalidVersion = 16,
};
const char* ToString(DisconnectCause cause);

// Return codes of failed joins and creations.
struct ErrorCode {
  static constexpr short Ok = 0;
  static constexpr short OperationNotAllowedInCurrentState = -3;
  static constexpr short InvalidOperation = -2;
  static constexpr short InternalServerError = -1;
  static constexpr short GameIdAlreadyExists = 32766;
  static constexpr short GameFull = 32765;
  static constexpr short GameClosed = 32764;
  static constexpr short ServerFull = 32762;
  static constexpr short NoRandomMatchFound = 32760;
  static constexpr short GameDoesNotExist = 32758;
  static constexpr short PasswordMismatch = 32750;  // our own: the room's password did not match
  // Our own, for requests that would pass the room server's caps (RoomServer.h):
  // a property set, or a room's creation, beyond the property limits; a cached
  // event, buffered call or networked object beyond what the room cache holds.
  static constexpr short PropertiesTooLarge = 32749;
  static constexpr short CacheFull = 32748;
  // Our own: a nickname longer than the server takes (RoomServer.h).
  static constexpr short NickNameTooLong = 32747;
  // Our own: more requests of one kind than the server takes from a member per second.
  static constexpr short RateLimited = 32746;
};

enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };
enum class EventCaching : std::uint8_t { DoNotCache = 0, AddToRoomCache = 4 };
enum class RpcTarget : std::uint8_t {
  All = 0,
  Others = 1,
  MasterClient = 2,
  AllBuffered = 3,
  OthersBuffered = 4
};

struct RaiseEventOptions {
  RaiseEventOptions() = default;
  RaiseEventOptions(ReceiverGroup group, EventCaching cache = EventCaching::DoNotCache)  // NOLINT
      : receivers(group), caching(cache) {}
  ReceiverGroup receivers = ReceiverGroup::Others;
  std::vector<int> targetActors;  // when not empty, only these actors (receivers ignored)
  EventCaching caching = EventCaching::DoNotCache;
};
struct SendOptions {
  bool reliable = true;
  static SendOptions Reliable() { return {true}; }
  static SendOptions Unreliable() { return {false}; }
};

struct EventData {
  std::uint8_t code = 0;
  int sender = 0;  // stamped by the server, 0 for the server itself
  Value content;
  double sentServerTime = 0.0;
};

struct Player {
  int actorNumber = 0;
  std::string nickName;
  bool isLocal = false;
  bool isMasterClient = false;
  Hashtable customProperties;
  bool operator==(const Player& other) const { return actorNumber == other.actorNumber; }
};

// One row of the lobby's room list. A partial update carries changed rows and
// rows with removedFromList set.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removedFromList = false;
  Hashtable customProperties;  // only the lobby-visible ones
};

struct RoomOptions {
  int maxPlayers = kMaxPlayersPerRoom;  // 1..10; 0 counts as 10
  bool isVisible = true;
  bool isOpen = true;
  Hashtable customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;
  // Goes to the server alone; the lobby sees only the "password" property, which the
  // client turns into a marker (kPasswordMarker, or "" for none) before the properties leave it.
  std::string password;
};

}  // namespace tarn::platform::mp
