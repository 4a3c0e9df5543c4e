#pragma once

// The messages between the room client and the room server. A frame is one
// operation byte followed by one encoded property table of parameters keyed by
// one-byte parameter codes (Codec.h). Readers take every parameter through the
// typed getters, which return empty when a parameter is missing or of the wrong
// type, so a malformed frame is refused by whoever reads it rather than cast.
// The whole protocol and its limits: docs/room-protocol.md.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {

enum class Op : std::uint8_t {
  // client -> server
  Hello = 1,  // Version, NickName, Region (empty: best), ClientTime, Encoding
  JoinLobby = 2,
  LeaveLobby = 3,
  CreateRoom = 4,  // RoomName, MaxPlayers, IsOpen, IsVisible, Properties, LobbyKeys, Password
  JoinRoom = 5,    // RoomName, Password
  JoinRandom = 6,
  LeaveRoom = 7,            // Inactive
  SetRoomProperties = 8,    // Properties, Expected, IsOpen, IsVisible (each optional)
  SetPlayerProperties = 9,  // Actor, Properties, Expected
  SetMaster = 10,           // Actor
  RaiseEvent = 11,          // Code, Content, Receivers, Targets, Caching (server adds Sender, ServerTime)
  Rpc = 12,                 // ViewId, Method, Args, RpcTarget (server adds Sender, ServerTime)
  Instantiate = 13,         // Path, Position, Rotation, Group, ViewIds (server adds Sender)
  Destroy = 14,             // ViewId
  // ViewId, Data, Reliable, Layout (server adds Sender, ServerTime): a packed frame
  // of its own, not a table (ViewFrame.h)
  ViewData = 15,
  TimeSync = 16,     // ClientTime (reply adds ServerTime)
  SetNickName = 17,  // NickName; members see it as a PlayerPropertiesChanged with NickName

  // server -> client
  Welcome = 64,  // Region, Regions, Pings, ServerTime, ClientTime, Encoding
  LobbyJoined = 65,
  LobbyLeft = 66,
  // Rooms: array of tables (RoomName, PlayerCount, MaxPlayers, IsOpen, IsVisible, Removed,
  // Properties). After LobbyJoined the whole list comes as one or more pages (each
  // below kRoomListPageBytes), then only changed rows; a client merges every one by
  // name, a Removed row taking its room off.
  RoomList = 67,
  Joined =
      68,  // RoomName, MaxPlayers, IsOpen, IsVisible, Properties, LobbyKeys, Players, Master, Actor, Created
  JoinFailed = 69,               // Kind (the request's Op), ReturnCode, Message
  PlayerJoined = 70,             // Player (table: Actor, NickName, Properties)
  PlayerLeft = 71,               // Actor
  MasterChanged = 72,            // Actor
  RoomPropertiesChanged = 73,    // Properties (changed keys), IsOpen, IsVisible
  PlayerPropertiesChanged = 74,  // Actor, Properties
  PropertiesRefused = 75,        // Message: a compare-and-set that did not hold
  LeftRoom = 76,
  // Kind (the request's Op), Message, ReturnCode when it has one (PropertiesTooLarge,
  // CacheFull, NickNameTooLong, RateLimited): a request the server would not carry out
  Refused = 77,
};

enum class Param : std::uint8_t {
  Version = 1,
  NickName = 2,
  Region = 3,
  Regions = 4,
  Pings = 5,
  ServerTime = 6,
  ClientTime = 7,
  RoomName = 8,
  MaxPlayers = 9,
  IsOpen = 10,
  IsVisible = 11,
  Properties = 12,
  LobbyKeys = 13,
  Password = 14,
  Inactive = 15,
  Expected = 16,
  Actor = 17,
  Code = 18,
  Content = 19,
  Receivers = 20,
  Targets = 21,
  Caching = 22,
  Sender = 23,
  ViewId = 24,
  Method = 25,
  Args = 26,
  RpcTarget = 27,
  Path = 28,
  Position = 29,
  Rotation = 30,
  Group = 31,
  ViewIds = 32,
  Data = 33,
  Rooms = 34,
  PlayerCount = 35,
  Removed = 36,
  Players = 37,
  Master = 38,
  Created = 39,
  Kind = 40,
  ReturnCode = 41,
  Message = 42,
  Player = 43,
  Reliable = 44,  // how the sender sent it; the relay keeps it
  Layout = 45,    // a view record's layout code (ViewFrame.h); absent for tagged values
  Encoding = 46,  // hello and welcome: how view frames are packed (kViewFrameEncoding)
};

// The room property that holds the scene the master loaded (the client's
// networked scene sync); only the master may set it.
inline constexpr const char* kRoomSceneKey = "curScn";
// What the lobby-visible "password" property holds when a room has a password.
inline constexpr const char* kPasswordMarker = "*";

struct Message {
  Op op{};
  Hashtable params;

  Message() = default;
  explicit Message(Op o) : op(o) {}
  Message& Set(Param key, Value value);
  const Value* Get(Param key) const;
  bool Has(Param key) const { return Get(key) != nullptr; }

  // Typed reads: empty when absent or not of that type. Int accepts any integer
  // that fits in 32 bits; Double any number.
  std::optional<int> Int(Param key) const;
  std::optional<bool> Bool(Param key) const;
  std::optional<double> Double(Param key) const;
  const std::string* String(Param key) const;
  const Hashtable* Table(Param key) const;
  const ObjectArray* Array(Param key) const;
  const ByteArray* Bytes(Param key) const;
  std::optional<glm::vec3> Vector(Param key) const;
  std::optional<glm::quat> Quaternion(Param key) const;
};

const char* ToString(Op op);

ByteArray EncodeMessage(const Message& message);
// Refuses (empty, with `error` filled) anything but an operation byte the protocol
// knows followed by exactly one property table, or a whole view frame (ViewFrame.h).
// A ViewData message that has no frame throws std::invalid_argument when encoded.
std::optional<Message> DecodeMessage(std::span<const std::uint8_t> frame, std::string* error = nullptr);

// A table's key as the protocol reads it.
std::optional<int> IntOf(const Value& value);
// A property table's string-keyed entry, for tables read from peers.
const Value* FindKey(const Hashtable& table, std::string_view key);

}  // namespace tarn::platform::mp
