#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/multiplayer/Value.h"

namespace tarn::platform::mp {
class Room;
}

namespace tarn {

// What the game puts on the room service's wire: property keys, event codes and
// payloads, remote call names and the custom type code. Every writer and reader
// takes them from here so that all clients agree.
namespace RoomProtocol {

// ---- room custom properties (case-sensitive)
inline constexpr std::string_view MapKey = "map";            // int: the map's TraceType
inline constexpr std::string_view PasswordKey = "password";  // string: non-empty when the room has one
inline constexpr std::string_view MapNameKey = "mapName";    // int: the map's TraceName
inline constexpr std::string_view IsLoadedKey = "isLoaded";  // bool: the room is listed only while true
inline constexpr std::string_view IsCompetitiveKey = "IsCompetitive";  // bool
inline constexpr std::string_view FinishOrderKey = "FinishOrder";      // string: {"Order":[nicknames]}
// The keys the lobby lists, in the order the lobby manager gives them.
inline constexpr std::array<std::string_view, 5> LobbyVisibleRoomKeys = {MapKey, PasswordKey, MapNameKey,
                                                                         IsLoadedKey, IsCompetitiveKey};
std::vector<std::string> LobbyVisibleRoomKeyList();

// ---- player custom properties
inline constexpr std::string_view PlayerLoadedKey = "pLoaded";  // bool, true once the race scene is ready

// ---- raised event codes
inline constexpr std::uint8_t CompetitiveStartEvent = 1;     // double: server time + 5 s; all, reliable
inline constexpr std::uint8_t TrafficCarOnEvent = 50;        // [int car index, float speed]; others, reliable
inline constexpr std::uint8_t TrafficCarOffEvent = 51;       // int car index; others, reliable
inline constexpr std::uint8_t TrafficStateEvent = 52;        // 9 entries per car, below; others, unreliable
inline constexpr std::uint8_t WorldShiftEvent = 91;          // Vector3 offset; others, reliable
inline constexpr std::uint8_t MasterChunkEvent = 92;         // int chunk number; reliable
inline constexpr std::uint8_t MasterChunkRequestEvent = 93;  // no content; to the master, reliable
// Only the master raises these; a client applies them only from the current master
// (a start from anyone else would start or hold every countdown of the race).
inline constexpr std::array<std::uint8_t, 6> MasterOnlyEventCodes = {CompetitiveStartEvent, TrafficCarOnEvent,
                                                                     TrafficCarOffEvent,    TrafficStateEvent,
                                                                     WorldShiftEvent,       MasterChunkEvent};
std::set<std::uint8_t> MasterOnlyEventCodeSet();

// ---- remote procedure calls
inline constexpr std::string_view SetOwnerRpc = "SetOwner";  // int view id; all
inline constexpr std::string_view SendMessageToChatRpc =
    "SendMessageToChat";                                            // nickname, ": text", actor; all
inline constexpr std::string_view SyncTuningRpc = "SyncTuningRPC";  // type-68 records; others, buffered

// ---- custom types
inline constexpr std::uint8_t TuningPropertyTypeCode = 68;  // PropertyValueData

// ---- event 52: the traffic state, nine entries per active car in list order
inline constexpr std::size_t TrafficStateEntriesPerCar = 9;

struct TrafficCarState {
  int carIndex = 0;               // the car's place in the traffic manager's list
  int chunk = 0;                  // the car's chunk number on the master
  glm::vec3 localPosition{0.0F};  // z is world z minus zLimit times the chunk number
  float heading = 0.0F;           // rotation about the vertical axis, degrees 0..360
  glm::vec3 velocity{0.0F};       // world velocity
  bool operator==(const TrafficCarState&) const = default;
};

struct TrafficStateRead {
  std::vector<TrafficCarState> cars;
  // Records left out: an entry that is no number, an index or chunk beyond int32, or
  // a value that is not finite as a float.
  std::size_t skipped = 0;
  // Empty when the payload was accepted; otherwise the whole payload is rejected.
  std::string error;
  bool ok() const { return error.empty(); }
};

// The readers' conversions of a peer's number. An int32: integers as they are, other
// numbers rounded to the nearest (ties to even); nothing beyond the int32 range or for
// anything that is no number.
std::optional<int> ToInt32(const platform::mp::Value& value);
// A float: a float as it is, any other number converted; beyond the float range it is
// an infinity of its sign, and anything that is no number (text included) is NaN.
float ToFloat(const platform::mp::Value& value);

platform::mp::ObjectArray WriteTrafficState(const std::vector<TrafficCarState>& cars);
// Reads index and chunk with ToInt32 and the seven numbers with ToFloat. A record
// with an entry that is no number, or a value that is not finite, is skipped alone.
TrafficStateRead ReadTrafficState(const platform::mp::Value& content);

// ---- "FinishOrder": compare-and-set of the finishing order
// The nicknames the property's value lists; anything but a string counts as missing.
std::vector<std::string> ReadFinishOrder(const platform::mp::Value* current);
std::string WriteFinishOrderJson(const std::vector<std::string>& order);

struct FinishOrderAppend {
  bool alreadyListed = false;
  platform::mp::Hashtable properties;  // {"FinishOrder": new JSON}
  platform::mp::Hashtable expected;    // {"FinishOrder": the value read, null when missing}
  std::vector<std::string> order;      // the order with the nickname appended
};
// What to ask of the service to append `nickName` to the room's finish order.
FinishOrderAppend AppendFinishOrder(const platform::mp::Hashtable& roomProperties,
                                    const std::string& nickName);
// Sends the append as a compare-and-set; false when the name was already listed or
// the request could not go out. A refused set arrives as no property update.
bool TryAppendFinishOrder(platform::mp::Room& room, const std::string& nickName);

// ---- "isLoaded": only that key is sent (the room merges it), so a write never
// carries back a stale copy of another key such as "FinishOrder".
bool WriteIsLoaded(platform::mp::Room& room, bool loaded);

}  // namespace RoomProtocol

}  // namespace tarn
