// Lobby, rooms and players.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- rooms

void Client::HandleJoined(const Message& m, bool created) {
  const std::string* name = m.String(Param::RoomName);
  const auto actor = m.Int(Param::Actor);
  const auto master = m.Int(Param::Master);
  const ObjectArray* players = m.Array(Param::Players);
  if (!name || !actor || !master || !players) return Warn("dropped a malformed Joined");
  auto room = std::make_unique<Room>();
  room->client_ = this;
  room->name_ = *name;
  room->maxPlayers_ = m.Int(Param::MaxPlayers).value_or(kMaxPlayersPerRoom);
  room->isOpen_ = m.Bool(Param::IsOpen).value_or(true);
  room->isVisible_ = m.Bool(Param::IsVisible).value_or(true);
  if (const Hashtable* props = m.Table(Param::Properties)) room->properties_ = *props;
  if (const ObjectArray* keys = m.Array(Param::LobbyKeys)) {
    for (const Value& k : *keys) {
      if (const std::string* s = k.As<std::string>()) room->lobbyKeys_.push_back(*s);
    }
  }
  for (const Value& row : *players) {
    if (std::optional<Player> p = ParsePlayer(row)) room->players_.push_back(std::move(*p));
  }
  room->masterActor_ = *master;
  room_ = std::move(room);
  // The actor number has to be set before RefreshPlayerFlags, which finds the local row by it and
  // copies that row's properties into local_.
  local_.actorNumber = *actor;
  local_.customProperties = {};
  // View ids are numbered afresh in each room.
  nextViewCounter_ = 1;
  RefreshPlayerFlags();
  SetState(ClientState::Joined);
  // The creator hears OnCreatedRoom and then OnJoinedRoom; others hear only the second.
  if (created) ForTargets([](CallbackTarget* t) { t->OnCreatedRoom(); });
  ForTargets([](CallbackTarget* t) { t->OnJoinedRoom(); });
  // A callback may already have left the room, hence the test. A client that joins late catches up
  // with the master's scene here.
  if (room_ && automaticallySyncScene && !IsMasterClient()) ApplyRoomScene();
}

// Run after the players, the local actor or the master change, so the flags in the list and in
// local_ agree. Sorting by actor number moves the rows, so a Player pointer taken earlier may
// point to someone else afterwards.
void Client::RefreshPlayerFlags() {
  if (!room_) return;
  std::sort(room_->players_.begin(), room_->players_.end(),
            [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
  for (Player& p : room_->players_) {
    p.isLocal = p.actorNumber == local_.actorNumber;
    p.isMasterClient = p.actorNumber == room_->masterActor_;
    if (p.isLocal) local_.customProperties = p.customProperties;
  }
  local_.isLocal = true;
  // Actor number 0 means not in a room and must never match a master.
  local_.isMasterClient = local_.actorNumber != 0 && local_.actorNumber == room_->masterActor_;
}

// The pointer leads into the room's list and holds only until that list is changed or sorted, or
// the room is left.
Player* Client::FindPlayer(int actor) {
  if (!room_) return nullptr;
  for (Player& p : room_->players_) {
    if (p.actorNumber == actor) return &p;
  }
  return nullptr;
}

void Client::HandlePlayerLeft(int actor) {
  Player* player = FindPlayer(actor);
  if (!player) return;
  const Player copy = *player;
  std::erase_if(room_->players_, [actor](const Player& p) { return p.actorNumber == actor; });
  // A leaving player's objects go with it.
  std::vector<int> gone;
  // The ids are collected first because HandleDestroy erases from netObjects_, which would break
  // this loop's iterator.
  for (const auto& [id, object] : netObjects_) {
    if (object.ownerActor == actor) gone.push_back(id);
  }
  for (int id : gone) HandleDestroy(id);
  std::vector<int> views;
  // A second pass removes views the player owned outside any networked object. Scene views belong
  // to the scene and stay, whoever owned them.
  for (const auto& [id, view] : views_) {
    if (!view->IsSceneView() && view->ownerActor_ == actor) views.push_back(id);
  }
  for (int id : views) views_.erase(id);
  // Raised last, so targets find the player and its objects already gone and learn who it was from
  // the copy.
  ForTargets([&](CallbackTarget* t) { t->OnPlayerLeftRoom(copy); });
}

// The caller has checked that the actor is in the room, which the lookup below relies on.
void Client::HandleMasterSwitch(int actor) {
  room_->masterActor_ = actor;
  RefreshPlayerFlags();
  const Player copy = *FindPlayer(actor);
  ForTargets([&](CallbackTarget* t) { t->OnMasterClientSwitched(copy); });
}

// Only sends the request. The state waits at JoiningLobby until LobbyJoined arrives.
bool Client::JoinLobby() {
  if (offline_ || !transport_ || state_ != ClientState::ConnectedToMaster) return false;
  SetState(ClientState::JoiningLobby);
  SendMessage(Message(Op::JoinLobby), Delivery::Reliable);
  return true;
}

// The state stays JoinedLobby until the server's LobbyLeft, which also clears the room list.
bool Client::LeaveLobby() {
  if (offline_ || !transport_ || state_ != ClientState::JoinedLobby) return false;
  SendMessage(Message(Op::LeaveLobby), Delivery::Reliable);
  return true;
}

// Builds the room a server would otherwise describe, with this client as both actor 1 and master,
// and raises the same callbacks in the same order as HandleJoined.
void Client::CreateOfflineRoom(const std::string& name, const RoomOptions& options) {
  auto room = std::make_unique<Room>();
  room->client_ = this;
  room->name_ = name.empty() ? kOfflineRoomName : name;
  // Zero, negative and too large counts all become kMaxPlayersPerRoom; a count within range is
  // kept.
  room->maxPlayers_ = options.maxPlayers <= 0 || options.maxPlayers > kMaxPlayersPerRoom ? kMaxPlayersPerRoom
                                                                                         : options.maxPlayers;
  room->isOpen_ = options.isOpen;
  room->isVisible_ = options.isVisible;
  room->properties_ = options.customRoomProperties;
  // Only a marker goes into the properties, so the room shows that it has a password without
  // holding the text.
  if (!options.password.empty()) room->properties_.Set(Value("password"), Value(kPasswordMarker));
  MaskPassword(room->properties_);
  room->lobbyKeys_ = options.customRoomPropertiesForLobby;
  local_.actorNumber = 1;
  local_.customProperties = {};
  // The row is copied from local_, so its actor number and emptied properties must be set first.
  Player me = local_;
  room->players_.push_back(me);
  room->masterActor_ = 1;
  room_ = std::move(room);
  nextViewCounter_ = 1;
  RefreshPlayerFlags();
  SetState(ClientState::Joined);
  ForTargets([](CallbackTarget* t) { t->OnCreatedRoom(); });
  ForTargets([](CallbackTarget* t) { t->OnJoinedRoom(); });
}

bool Client::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (room_) return false;
  if (offline_) {
    CreateOfflineRoom(name, options);
    return true;
  }
  if (!transport_ || (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby))
    return false;
  Hashtable props = options.customRoomProperties;
  std::string password = options.password;
  // A password may also be given as a custom property, but the option wins if both are set. It has
  // to be read before MaskPassword works on the table.
  if (const Value* shown = props.Find("password"); password.empty() && shown && shown->As<std::string>()) {
    password = *shown->As<std::string>();
  }
  MaskPassword(props);
  // Other clients can see the properties, so they carry just the marker; the password itself goes
  // to the server in its own parameter.
  if (!password.empty()) props.Set(Value("password"), Value(kPasswordMarker));
  ObjectArray keys;
  for (const std::string& k : options.customRoomPropertiesForLobby) keys.emplace_back(k);
  Message create(Op::CreateRoom);
  create.Set(Param::RoomName, Value(name))
      .Set(Param::MaxPlayers, Value(static_cast<std::int32_t>(options.maxPlayers)))
      .Set(Param::IsOpen, Value(options.isOpen))
      .Set(Param::IsVisible, Value(options.isVisible))
      .Set(Param::Properties, Value(std::move(props)))
      .Set(Param::LobbyKeys, Value(std::move(keys)))
      .Set(Param::Password, Value(password));
  // Noted before the state becomes Joining, since JoinFailed needs it to return to the lobby or
  // the master server.
  joinFromLobby_ = state_ == ClientState::JoinedLobby;
  SetState(ClientState::Joining);
  SendMessage(create, Delivery::Reliable);
  return true;
}

// Offline any name succeeds: the room is created on the spot and the password is not looked at.
// Online, true means only that the request was sent; Joined or JoinFailed brings the outcome.
bool Client::JoinRoom(const std::string& name, const std::string& password) {
  if (room_) return false;
  if (offline_) {
    CreateOfflineRoom(name, {});
    return true;
  }
  if (!transport_ || (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby))
    return false;
  Message join(Op::JoinRoom);
  join.Set(Param::RoomName, Value(name)).Set(Param::Password, Value(password));
  joinFromLobby_ = state_ == ClientState::JoinedLobby;
  SetState(ClientState::Joining);
  SendMessage(join, Delivery::Reliable);
  return true;
}

bool Client::JoinRandomRoom() {
  if (room_) return false;
  if (offline_) {
    CreateOfflineRoom(kOfflineRoomName, {});
    return true;
  }
  if (!transport_ || (state_ != ClientState::ConnectedToMaster && state_ != ClientState::JoinedLobby))
    return false;
  joinFromLobby_ = state_ == ClientState::JoinedLobby;
  SetState(ClientState::Joining);
  SendMessage(Message(Op::JoinRandom), Delivery::Reliable);
  return true;
}

// Online the room stays in place until the server's LeftRoom arrives; meanwhile the Leaving state
// stops view data from going out. Offline the whole sequence happens here, ending with
// OnConnectedToMaster as it would online.
bool Client::LeaveRoom(bool becomeInactive) {
  if (!room_) return false;
  if (offline_) {
    LeaveLocalRoom(true);
    SetState(ClientState::ConnectedToMaster);
    ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
    return true;
  }
  Message leave(Op::LeaveRoom);
  leave.Set(Param::Inactive, Value(becomeInactive));
  SendMessage(leave, Delivery::Reliable);
  SetState(ClientState::Leaving);
  return true;
}

// The one place where room state is torn down, shared by leaving, disconnecting and the offline
// switches. It doesn't set the client state, so callers do that themselves.
void Client::LeaveLocalRoom(bool raiseLeft) {
  for (auto& [id, object] : netObjects_) {
    if (engine::GameObject* go = object.object.Get()) engine::Destroy(go);
  }
  netObjects_.clear();
  // Scene views outlive the room because they belong to the scene, not to a player.
  std::erase_if(views_, [](const auto& entry) { return !entry.second->IsSceneView(); });
  room_.reset();
  local_.actorNumber = 0;
  local_.isMasterClient = false;
  local_.customProperties = {};
  // Forgetting the loaded scene lets the next room load the same index again.
  roomScene_ = -1;
  loadedScene_ = -1;
  sceneLoading_ = false;
  // Held frames belong to the room just left and must not be replayed into the next one.
  held_.clear();
  // Raised when everything is already cleared, so a target may join or create another room from
  // the callback.
  if (raiseLeft) ForTargets([](CallbackTarget* t) { t->OnLeftRoom(); });
}

// Sends a request without touching the local properties; those change when RoomPropertiesChanged
// comes back. With an expected table the server can make the change conditional. The open and
// visible arguments say whether to include those settings, not what their values are.
void Client::SendRoomProperties(const Hashtable& props, const Hashtable* expected, bool open, bool visible) {
  if (!room_ || offline_) return;
  Message set(Op::SetRoomProperties);
  set.Set(Param::Properties, Value(props));
  if (expected) set.Set(Param::Expected, Value(*expected));
  if (open) set.Set(Param::IsOpen, Value(room_->isOpen_));
  if (visible) set.Set(Param::IsVisible, Value(room_->isVisible_));
  SendMessage(set, Delivery::Reliable);
}

// --- players

std::vector<Player> Client::PlayerList() const { return room_ ? room_->players_ : std::vector<Player>{}; }

std::vector<Player> Client::PlayerListOthers() const {
  std::vector<Player> out = PlayerList();
  std::erase_if(out, [](const Player& p) { return p.isLocal; });
  return out;
}

const Player* Client::MasterClient() const { return room_ ? room_->GetPlayer(room_->masterActor_) : nullptr; }

// Compares actor numbers directly rather than reading a cached flag, so it is right even before
// RefreshPlayerFlags has run.
bool Client::IsMasterClient() const {
  return room_ != nullptr && local_.actorNumber != 0 && room_->masterActor_ == local_.actorNumber;
}

// Only the current master may hand over the role, and only to a player in the room. The local
// master changes when MasterChanged arrives, not here; offline there is nobody to hand it to.
bool Client::SetMasterClient(int actorNumber) {
  if (!room_ || !IsMasterClient() || !room_->GetPlayer(actorNumber) || offline_) return false;
  Message set(Op::SetMaster);
  set.Set(Param::Actor, Value(static_cast<std::int32_t>(actorNumber)));
  SendMessage(set, Delivery::Reliable);
  return true;
}

// Offline the expectation is checked and the merge done at once, so false can mean a failed
// expectation. Online the expectation goes to the server, true means only that the request was
// sent, and the local row changes with PlayerPropertiesChanged.
bool Client::SetPlayerCustomProperties(int actorNumber, const Hashtable& props, const Hashtable* expected) {
  Player* player = FindPlayer(actorNumber);
  if (!player) return false;
  if (offline_) {
    if (!ExpectationsHold(player->customProperties, expected)) return false;
    const Hashtable changed = MergeInto(player->customProperties, props);
    if (player->isLocal) local_.customProperties = player->customProperties;
    // Copied after the merge, so targets see the new properties and are unaffected if a callback
    // leaves the room.
    const Player copy = *player;
    ForTargets([&](CallbackTarget* t) { t->OnPlayerPropertiesUpdate(copy, changed); });
    return true;
  }
  Message set(Op::SetPlayerProperties);
  set.Set(Param::Actor, Value(static_cast<std::int32_t>(actorNumber))).Set(Param::Properties, Value(props));
  if (expected) set.Set(Param::Expected, Value(*expected));
  SendMessage(set, Delivery::Reliable);
  return true;
}

}  // namespace tarn::platform::mp
