#include "platform/multiplayer/Protocol.h"

#include <limits>

#include "platform/multiplayer/Codec.h"

namespace tarn::platform::mp {

namespace {

Value KeyOf(Param key) { return Value(static_cast<std::uint8_t>(key)); }

bool KnownOp(std::uint8_t op) { return (op >= 1 && op <= 17) || (op >= 64 && op <= 77); }

}  // namespace

Message& Message::Set(Param key, Value value) {
  params.Set(KeyOf(key), std::move(value));
  return *this;
}

const Value* Message::Get(Param key) const { return params.Find(KeyOf(key)); }

std::optional<int> IntOf(const Value& value) {
  const auto v = value.ToInteger();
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
  switch (op) {
    case Op::Hello:
      return "Hello";
    case Op::JoinLobby:
      return "JoinLobby";
    case Op::LeaveLobby:
      return "LeaveLobby";
    case Op::CreateRoom:
      return "CreateRoom";
    case Op::JoinRoom:
      return "JoinRoom";
    case Op::JoinRandom:
      return "JoinRandom";
    case Op::LeaveRoom:
      return "LeaveRoom";
    case Op::SetRoomProperties:
      return "SetRoomProperties";
    case Op::SetPlayerProperties:
      return "SetPlayerProperties";
    case Op::SetMaster:
      return "SetMaster";
    case Op::RaiseEvent:
      return "RaiseEvent";
    case Op::Rpc:
      return "Rpc";
    case Op::Instantiate:
      return "Instantiate";
    case Op::Destroy:
      return "Destroy";
    case Op::ViewData:
      return "ViewData";
    case Op::TimeSync:
      return "TimeSync";
    case Op::SetNickName:
      return "SetNickName";
    case Op::Welcome:
      return "Welcome";
    case Op::LobbyJoined:
      return "LobbyJoined";
    case Op::LobbyLeft:
      return "LobbyLeft";
    case Op::RoomList:
      return "RoomList";
    case Op::Joined:
      return "Joined";
    case Op::JoinFailed:
      return "JoinFailed";
    case Op::PlayerJoined:
      return "PlayerJoined";
    case Op::PlayerLeft:
      return "PlayerLeft";
    case Op::MasterChanged:
      return "MasterChanged";
    case Op::RoomPropertiesChanged:
      return "RoomPropertiesChanged";
    case Op::PlayerPropertiesChanged:
      return "PlayerPropertiesChanged";
    case Op::PropertiesRefused:
      return "PropertiesRefused";
    case Op::LeftRoom:
      return "LeftRoom";
    case Op::Refused:
      return "Refused";
  }
  return "Unknown";
}

ByteArray EncodeMessage(const Message& message) {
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
  if (!KnownOp(op)) return fail("unknown operation " + std::to_string(op));
  DecodeResult result = reader.Next();
  if (!result) return fail(result.error.Describe());
  if (!reader.AtEnd()) return fail("trailing bytes at byte " + std::to_string(reader.offset()));
  Hashtable* params = result.value.As<Hashtable>();
  if (!params) return fail("parameters are not a table");
  Message message(static_cast<Op>(op));
  message.params = std::move(*params);
  return message;
}

}  // namespace tarn::platform::mp
