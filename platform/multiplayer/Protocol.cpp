/*
 * Converts protocol messages to wire frames and back, and gives checked, typed access to their
 * parameters. DecodeMessage tests the operation byte before parsing anything else, hands a
 * view-data frame to the packed view codec and reads the rest as one table; EncodeMessage makes
 * the same split on the way out. Set and Get both build their key through KeyOf, so writer and
 * reader agree on its type, and the typed getters sit on top of Get. Numeric reads go through
 * IntOf or ToNumber, while the other getters want the exact stored type.
 */
#include "platform/multiplayer/Protocol.h"

#include <limits>

#include "engine/text/EnumNames.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/ViewFrame.h"

namespace tarn::platform::mp {

namespace {

Value KeyOf(Param key) { return Value(static_cast<std::uint8_t>(key)); }

// The two ranges follow the two blocks of Op, 1 to 17 and 64 to 77. An operation added outside
// them is refused on decoding until they are widened, and KnownOpByte in RoomServer.cpp repeats
// the same numbers.
bool KnownOp(std::uint8_t op) { return (op >= 1 && op <= 17) || (op >= 64 && op <= 77); }

}  // namespace

Message& Message::Set(Param key, Value value) {
  params.Set(KeyOf(key), std::move(value));
  return *this;
}

const Value* Message::Get(Param key) const { return params.Find(KeyOf(key)); }

std::optional<int> IntOf(const Value& value) {
  const auto v = value.ToInteger();
  // The range is tested before the narrowing cast, so 2147483648 reads as empty instead of
  // wrapping to a negative number.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*v);
}

std::optional<int> Message::Int(Param key) const {
  const Value* v = Get(key);
  return v ? IntOf(*v) : std::nullopt;
}

std::optional<bool> Message::Bool(Param key) const {
  const Value* v = Get(key);
  // There is no conversion from numbers: an integer 1 reads as empty, and a caller's value_or
  // default then applies.
  if (!v || !v->Is<bool>()) return std::nullopt;
  return *v->As<bool>();
}

std::optional<double> Message::Double(Param key) const {
  const Value* v = Get(key);
  return v ? v->ToNumber() : std::nullopt;
}

const std::string* Message::String(Param key) const {
  const Value* v = Get(key);
  return v ? v->As<std::string>() : nullptr;
}

const Hashtable* Message::Table(Param key) const {
  const Value* v = Get(key);
  return v ? v->As<Hashtable>() : nullptr;
}

const ObjectArray* Message::Array(Param key) const {
  const Value* v = Get(key);
  return v ? v->As<ObjectArray>() : nullptr;
}

const ByteArray* Message::Bytes(Param key) const {
  const Value* v = Get(key);
  return v ? v->As<ByteArray>() : nullptr;
}

std::optional<glm::vec3> Message::Vector(Param key) const {
  const Value* v = Get(key);
  if (!v || !v->Is<glm::vec3>()) return std::nullopt;
  return *v->As<glm::vec3>();
}

std::optional<glm::quat> Message::Quaternion(Param key) const {
  const Value* v = Get(key);
  if (!v || !v->Is<glm::quat>()) return std::nullopt;
  return *v->As<glm::quat>();
}

const Value* FindKey(const Hashtable& table, std::string_view key) { return table.Find(key); }

const char* ToString(Op op) {
  static constexpr engine::EnumName<Op> kNames[] = {
      {Op::Hello, "Hello"},
      {Op::JoinLobby, "JoinLobby"},
      {Op::LeaveLobby, "LeaveLobby"},
      {Op::CreateRoom, "CreateRoom"},
      {Op::JoinRoom, "JoinRoom"},
      {Op::JoinRandom, "JoinRandom"},
      {Op::LeaveRoom, "LeaveRoom"},
      {Op::SetRoomProperties, "SetRoomProperties"},
      {Op::SetPlayerProperties, "SetPlayerProperties"},
      {Op::SetMaster, "SetMaster"},
      {Op::RaiseEvent, "RaiseEvent"},
      {Op::Rpc, "Rpc"},
      {Op::Instantiate, "Instantiate"},
      {Op::Destroy, "Destroy"},
      {Op::ViewData, "ViewData"},
      {Op::TimeSync, "TimeSync"},
      {Op::SetNickName, "SetNickName"},
      {Op::Welcome, "Welcome"},
      {Op::LobbyJoined, "LobbyJoined"},
      {Op::LobbyLeft, "LobbyLeft"},
      {Op::RoomList, "RoomList"},
      {Op::Joined, "Joined"},
      {Op::JoinFailed, "JoinFailed"},
      {Op::PlayerJoined, "PlayerJoined"},
      {Op::PlayerLeft, "PlayerLeft"},
      {Op::MasterChanged, "MasterChanged"},
      {Op::RoomPropertiesChanged, "RoomPropertiesChanged"},
      {Op::PlayerPropertiesChanged, "PlayerPropertiesChanged"},
      {Op::PropertiesRefused, "PropertiesRefused"},
      {Op::LeftRoom, "LeftRoom"},
      {Op::Refused, "Refused"},
  };
  return engine::EnumNameOr(op, kNames, "Unknown");
}

ByteArray EncodeMessage(const Message& message) {
  // A view frame has its own layout, so this must branch off before the writer puts down an
  // operation byte.
  if (message.op == Op::ViewData) return EncodeViewFrame(message);
  Writer writer;
  writer.PutU8(static_cast<std::uint8_t>(message.op));
  writer.Write(Value(message.params));
  return writer.Take();
}

std::optional<Message> DecodeMessage(std::span<const std::uint8_t> frame, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<Message> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  Reader reader(frame);
  std::uint8_t op = 0;
  if (!reader.TakeU8(op)) return fail("empty frame");
  // The cast to Op further down relies on this test having passed.
  if (!KnownOp(op)) return fail("unknown operation " + std::to_string(op));
  // The view decoder gets the whole frame, operation byte included, not what the reader has left.
  if (op == static_cast<std::uint8_t>(Op::ViewData)) return DecodeViewFrame(frame, error);
  DecodeResult result = reader.Next();
  if (!result) return fail(result.error.Describe());
  // A frame holds exactly one table. Bytes after it refuse the frame, and the reader's offset
  // tells where the table ended.
  if (!reader.AtEnd()) return fail("trailing bytes at byte " + std::to_string(reader.offset()));
  Hashtable* params = result.value.As<Hashtable>();
  if (!params) return fail("parameters are not a table");
  Message message(static_cast<Op>(op));
  message.params = std::move(*params);
  return message;
}

}  // namespace tarn::platform::mp
