#pragma once

// What the client's files share: log lines, property merging and the wire rows of
// players and rooms.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"

namespace tarn::platform::mp::client_detail {

inline constexpr const char* kLog = "[Network] ";
inline constexpr double kTimeSyncPeriod = 2.0;
inline constexpr const char* kOfflineRoomName = "offline room";

inline void Warn(const std::string& line) { engine::Debug::LogWarning(kLog + line); }

inline bool ExpectationsHold(const Hashtable& current, const Hashtable* expected) {
  if (!expected) return true;
  for (std::size_t i = 0; i < expected->size(); ++i) {
    const Value* now = current.Find(expected->keys()[i]);
    const Value& want = expected->values()[i];
    if (want.IsNull() ? (now && !now->IsNull()) : (!now || !(*now == want))) return false;
  }
  return true;
}

// Linear in both tables' sizes: an update of many keys must not cost every member
// a scan per key.
inline Hashtable MergeInto(Hashtable& into, const Hashtable& props) { return into.Merge(props); }

// The server takes nicknames of at most this many bytes (RoomServer.h): a longer
// one is cut at a character's start, never inside one.
inline constexpr std::size_t kNickNameBytes = 64;
inline std::string CutNickName(std::string nick) {
  if (nick.size() <= kNickNameBytes) return nick;
  std::size_t end = kNickNameBytes;
  while (end > 0 && (static_cast<unsigned char>(nick[end]) & 0xC0) == 0x80) --end;
  nick.resize(end);
  return nick;
}

// The lobby may see that a room has a password, never the password itself.
inline void MaskPassword(Hashtable& props) {
  const Value* shown = props.Find("password");
  if (const std::string* text = shown ? shown->As<std::string>() : nullptr; text && !text->empty()) {
    props.Set(Value("password"), Value(kPasswordMarker));
  }
}

inline const Value* Field(const Hashtable& row, Param key) {
  return row.Find(Value(static_cast<std::uint8_t>(key)));
}

inline std::optional<Player> ParsePlayer(const Value& value) {
  const Hashtable* row = value.As<Hashtable>();
  if (!row) return std::nullopt;
  const Value* actor = Field(*row, Param::Actor);
  const Value* nick = Field(*row, Param::NickName);
  const Value* props = Field(*row, Param::Properties);
  if (!actor || !IntOf(*actor) || !nick || !nick->As<std::string>()) return std::nullopt;
  Player p;
  p.actorNumber = *IntOf(*actor);
  p.nickName = *nick->As<std::string>();
  if (props && props->As<Hashtable>()) p.customProperties = *props->As<Hashtable>();
  return p;
}

inline std::optional<RoomInfo> ParseRoomRow(const Value& value) {
  const Hashtable* row = value.As<Hashtable>();
  if (!row) return std::nullopt;
  const Value* name = Field(*row, Param::RoomName);
  if (!name || !name->As<std::string>()) return std::nullopt;
  RoomInfo info;
  info.name = *name->As<std::string>();
  auto intField = [&](Param key) {
    const Value* v = Field(*row, key);
    return v ? IntOf(*v).value_or(0) : 0;
  };
  auto boolField = [&](Param key, bool fallback) {
    const Value* v = Field(*row, key);
    return v && v->As<bool>() ? *v->As<bool>() : fallback;
  };
  info.playerCount = intField(Param::PlayerCount);
  info.maxPlayers = intField(Param::MaxPlayers);
  info.isOpen = boolField(Param::IsOpen, true);
  info.isVisible = boolField(Param::IsVisible, true);
  info.removedFromList = boolField(Param::Removed, false);
  if (const Value* props = Field(*row, Param::Properties); props && props->As<Hashtable>()) {
    info.customProperties = *props->As<Hashtable>();
  }
  return info;
}

}  // namespace tarn::platform::mp::client_detail

namespace tarn::platform::mp {

// Each target still registered when its turn comes: one removed by an earlier
// callback gets no call.
template <class F>
void Client::ForTargets(F&& call) {
  const std::vector<CallbackTarget*> snapshot = targets_;
  for (CallbackTarget* target : snapshot) {
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) call(target);
  }
}

}  // namespace tarn::platform::mp
