#include "platform/multiplayer/RoomServer.h"

#include <algorithm>
#include <exception>

#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Codec.h"

namespace tarn::platform::mp {

namespace {

constexpr const char* kLogPrefix = "[RoomServer] ";

bool InRegionList(const std::string& region) {
  return std::any_of(std::begin(kRegions), std::end(kRegions), [&](const char* r) { return region == r; });
}

bool ExpectationsHold(const Hashtable& current, const Hashtable* expected) {
  if (!expected) return true;
  for (std::size_t i = 0; i < expected->size(); ++i) {
    const Value* now = current.Find(expected->keys()[i]);
    const Value& want = expected->values()[i];
    if (want.IsNull()) {
      if (now && !now->IsNull()) return false;
    } else if (!now || !(*now == want)) {
      return false;
    }
  }
  return true;
}

// Merges key by key; a null value removes its key. Returns what changed.
Hashtable Merge(Hashtable& into, const Hashtable& props) {
  Hashtable changed;
  for (std::size_t i = 0; i < props.size(); ++i) {
    const Value& key = props.keys()[i];
    const Value& value = props.values()[i];
    if (value.IsNull()) {
      if (into.Remove(key)) changed.Set(key, Value());
    } else {
      into.Set(key, value);
      changed.Set(key, value);
    }
  }
  return changed;
}

// How deeply a value's containers nest (0 for a plain value).
int Nesting(const Value& value) {
  int deepest = 0;
  if (const ObjectArray* items = value.As<ObjectArray>()) {
    for (const Value& item : *items) deepest = std::max(deepest, Nesting(item));
    return deepest + 1;
  }
  if (const Hashtable* table = value.As<Hashtable>()) {
    for (std::size_t i = 0; i < table->size(); ++i) {
      deepest = std::max({deepest, Nesting(table->keys()[i]), Nesting(table->values()[i])});
    }
    return deepest + 1;
  }
  return 0;
}

// Properties travel again inside room-list and player rows, four containers below
// a frame's top, and a table may hold only so many keys: what could not be sent on
// from there is refused when it comes in, so a peer cannot make the room unsendable.
bool PropertiesFit(const Hashtable& merged, const Hashtable& incoming) {
  if (merged.size() > MaxTableEntries) return false;
  for (std::size_t i = 0; i < incoming.size(); ++i) {
    if (Nesting(incoming.keys()[i]) > MaxDepth - 4 || Nesting(incoming.values()[i]) > MaxDepth - 4)
      return false;
  }
  return true;
}

// A player's view id carries its owner's actor number; scene views (below 1000) have none.
int ViewOwner(int viewId) { return viewId >= kViewIdsPerActor ? viewId / kViewIdsPerActor : 0; }

}  // namespace

RoomServer::RoomServer(ServerTransport& transport) : transport_(transport) {
  pings_ = {{"eu", 30}, {"us", 90}, {"ru", 60}, {"asia", 180}, {"in", 150}, {"jp", 200}};
  ServerTransport::Handlers handlers;
  handlers.connected = [this](PeerId peer) { OnConnected(peer); };
  handlers.disconnected = [this](PeerId peer) { OnDisconnected(peer); };
  handlers.received = [this](PeerId peer, std::span<const std::uint8_t> frame) { OnFrame(peer, frame); };
  transport_.SetHandlers(std::move(handlers));
}

RoomServer::~RoomServer() { transport_.SetHandlers({}); }

void RoomServer::Service(double nowSeconds) {
  now_ = nowSeconds;
  transport_.Service();
}

const RoomServer::Room* RoomServer::FindRoom(const std::string& region, const std::string& name,
                                             const std::string& version) const {
  for (const auto& [key, room] : rooms_) {
    if (room.region == region && room.name == name && (version.empty() || room.version == version))
      return &room;
  }
  return nullptr;
}

std::vector<int> RoomServer::RoomActors(const std::string& region, const std::string& name,
                                        const std::string& version) const {
  std::vector<int> out;
  const Room* room = FindRoom(region, name, version);
  if (!room) return out;
  for (PeerId id : room->members) out.push_back(peers_.at(id).actor);
  return out;
}

int RoomServer::RoomMaster(const std::string& region, const std::string& name,
                           const std::string& version) const {
  const Room* room = FindRoom(region, name, version);
  return room ? room->master : 0;
}

void RoomServer::Log(const std::string& line) {
  if (log_) {
    log_(kLogPrefix + line);
  } else {
    engine::Debug::LogWarning(kLogPrefix + line);
  }
}

void RoomServer::OnConnected(PeerId peer) { peers_[peer].id = peer; }

void RoomServer::OnDisconnected(PeerId id) {
  Peer* peer = FindPeer(id);
  if (!peer) return;
  if (!peer->room.empty()) LeaveRoom(*peer, false);
  peers_.erase(id);
}

void RoomServer::OnFrame(PeerId id, std::span<const std::uint8_t> frame) {
  Peer* peer = FindPeer(id);
  if (!peer) return;
  std::string error;
  std::optional<Message> message = DecodeMessage(frame, &error);
  if (!message) {
    ++refused_;
    Log("dropped a malformed frame from peer " + std::to_string(id) + ": " + error);
    return;
  }
  Handle(*peer, *message);
}

void RoomServer::Handle(Peer& peer, const Message& m) {
  if (m.op == Op::Hello) return HandleHello(peer, m);
  if (!peer.hello) return Refuse(peer, std::string(ToString(m.op)) + " before hello");
  switch (m.op) {
    case Op::JoinLobby:
      peer.inLobby = true;
      Send(peer.id, Message(Op::LobbyJoined));
      SendRoomList(peer);
      return;
    case Op::LeaveLobby:
      peer.inLobby = false;
      Send(peer.id, Message(Op::LobbyLeft));
      return;
    case Op::CreateRoom:
      return HandleCreate(peer, m);
    case Op::JoinRoom:
    case Op::JoinRandom:
      return HandleJoin(peer, m, m.op);
    case Op::SetNickName: {
      const std::string* nick = m.String(Param::NickName);
      if (!nick) return Refuse(peer, "nickname is not a string", m.op);
      peer.nickName = *nick;
      if (Room* room = RoomOf(peer)) {
        Message update(Op::PlayerPropertiesChanged);
        update.Set(Param::Actor, Value(static_cast<std::int32_t>(peer.actor)))
            .Set(Param::Properties, Value(Hashtable{}))
            .Set(Param::NickName, Value(*nick));
        SendToRoom(*room, update, Delivery::Reliable);
      }
      return;
    }
    case Op::TimeSync: {
      Message reply(Op::TimeSync);
      reply.Set(Param::ClientTime, Value(m.Double(Param::ClientTime).value_or(0.0)));
      reply.Set(Param::ServerTime, Value(now_));
      Send(peer.id, reply);
      return;
    }
    default:
      break;
  }
  Room* room = RoomOf(peer);
  if (!room) return Refuse(peer, std::string(ToString(m.op)) + " outside a room");
  switch (m.op) {
    case Op::LeaveRoom:
      return LeaveRoom(peer, true);
    case Op::SetRoomProperties:
      return HandleRoomProperties(peer, *room, m);
    case Op::SetPlayerProperties:
      return HandlePlayerProperties(peer, *room, m);
    case Op::SetMaster: {
      const auto actor = m.Int(Param::Actor);
      if (peer.actor != room->master) return Refuse(peer, "only the master hands over the master role");
      if (!actor || !ActorPeer(*room, *actor)) return Refuse(peer, "no such player to make master");
      return SwitchMaster(*room, *actor);
    }
    case Op::RaiseEvent:
      return HandleEvent(peer, *room, m);
    case Op::Rpc:
      return HandleRpc(peer, *room, m);
    case Op::Instantiate:
      return HandleInstantiate(peer, *room, m);
    case Op::Destroy:
      return HandleDestroy(peer, *room, m);
    case Op::ViewData:
      return HandleViewData(peer, *room, m);
    default:
      return Refuse(peer, std::string("unexpected ") + ToString(m.op));
  }
}

void RoomServer::HandleHello(Peer& peer, const Message& m) {
  const std::string* version = m.String(Param::Version);
  const std::string* nick = m.String(Param::NickName);
  const std::string* region = m.String(Param::Region);
  if (!version) return Refuse(peer, "hello without a version");
  std::string chosen = region ? *region : std::string();
  if (chosen.empty()) {
    int best = 1 << 30;
    for (const char* r : kRegions) {
      auto it = pings_.find(r);
      const int ping = it == pings_.end() ? 1000 : it->second;
      if (ping < best) {
        best = ping;
        chosen = r;
      }
    }
  } else if (!InRegionList(chosen)) {
    const PeerId id = peer.id;
    Refuse(peer, "unknown region", Op::Hello);
    transport_.DisconnectPeer(id);
    peers_.erase(id);  // `peer` dies here
    return;
  }
  if (!peer.room.empty()) LeaveRoom(peer, true);
  peer.hello = true;
  peer.version = *version;
  peer.nickName = nick ? *nick : std::string();
  peer.region = chosen;
  ObjectArray regions, pings;
  for (const char* r : kRegions) {
    regions.emplace_back(std::string(r));
    auto it = pings_.find(r);
    pings.emplace_back(static_cast<std::int32_t>(it == pings_.end() ? 1000 : it->second));
  }
  Message welcome(Op::Welcome);
  welcome.Set(Param::Region, Value(chosen));
  welcome.Set(Param::Regions, Value(std::move(regions)));
  welcome.Set(Param::Pings, Value(std::move(pings)));
  welcome.Set(Param::ServerTime, Value(now_));
  welcome.Set(Param::ClientTime, Value(m.Double(Param::ClientTime).value_or(0.0)));
  Send(peer.id, welcome);
}

void RoomServer::HandleCreate(Peer& peer, const Message& m) {
  if (!peer.room.empty())
    return Fail(peer, Op::CreateRoom, ErrorCode::OperationNotAllowedInCurrentState, "Already in a room");
  std::string name = m.String(Param::RoomName) ? *m.String(Param::RoomName) : std::string();
  if (name.empty()) name = "room-" + std::to_string(++roomCounter_);
  const std::string key = RoomKey(peer.version, peer.region, name);
  if (rooms_.count(key))
    return Fail(peer, Op::CreateRoom, ErrorCode::GameIdAlreadyExists, "A room with that name already exists");
  Room room;
  room.version = peer.version;
  room.region = peer.region;
  room.name = name;
  const int max = m.Int(Param::MaxPlayers).value_or(0);
  room.maxPlayers = max <= 0 || max > kMaxPlayersPerRoom ? kMaxPlayersPerRoom : max;
  room.isOpen = m.Bool(Param::IsOpen).value_or(true);
  room.isVisible = m.Bool(Param::IsVisible).value_or(true);
  if (const Hashtable* props = m.Table(Param::Properties)) room.properties = *props;
  if (const ObjectArray* keys = m.Array(Param::LobbyKeys)) {
    for (const Value& k : *keys) {
      if (const std::string* s = k.As<std::string>()) room.lobbyKeys.push_back(*s);
    }
  }
  if (const std::string* password = m.String(Param::Password)) room.password = *password;
  // The lobby sees only whether there is a password, never the password.
  if (!room.password.empty()) {
    room.properties.Set(Value("password"), Value(kPasswordMarker));
  } else if (const Value* shown = room.properties.Find("password");
             shown && shown->As<std::string>() && !shown->As<std::string>()->empty()) {
    room.password = *shown->As<std::string>();
    room.properties.Set(Value("password"), Value(kPasswordMarker));
  }
  if (!PropertiesFit(room.properties, room.properties))
    return Fail(peer, Op::CreateRoom, ErrorCode::InvalidOperation, "Room properties too large or too deep");
  Room& stored = rooms_.emplace(key, std::move(room)).first->second;
  EnterRoom(peer, stored, true);
}

void RoomServer::HandleJoin(Peer& peer, const Message& m, Op kind) {
  if (!peer.room.empty())
    return Fail(peer, kind, ErrorCode::OperationNotAllowedInCurrentState, "Already in a room");
  Room* room = nullptr;
  if (kind == Op::JoinRandom) {
    for (auto& [key, r] : rooms_) {
      if (Sees(peer, r) && r.isOpen && r.isVisible && r.password.empty() &&
          static_cast<int>(r.members.size()) < r.maxPlayers) {
        room = &r;
        break;
      }
    }
    if (!room) return Fail(peer, kind, ErrorCode::NoRandomMatchFound, "No match found");
  } else {
    const std::string* name = m.String(Param::RoomName);
    if (!name) return Refuse(peer, "join without a room name");
    auto it = rooms_.find(RoomKey(peer.version, peer.region, *name));
    if (it == rooms_.end()) return Fail(peer, kind, ErrorCode::GameDoesNotExist, "Game does not exist");
    room = &it->second;
    if (!room->isOpen) return Fail(peer, kind, ErrorCode::GameClosed, "Game closed");
    if (static_cast<int>(room->members.size()) >= room->maxPlayers)
      return Fail(peer, kind, ErrorCode::GameFull, "Game full");
    const std::string* typed = m.String(Param::Password);
    if (!room->password.empty() && (!typed || *typed != room->password)) {
      return Fail(peer, kind, ErrorCode::PasswordMismatch, "Wrong password");
    }
  }
  EnterRoom(peer, *room, false);
}

void RoomServer::EnterRoom(Peer& peer, Room& room, bool created) {
  peer.inLobby = false;
  peer.room = RoomKey(room.version, room.region, room.name);
  peer.actor = room.nextActor++;
  peer.properties = {};
  room.members.push_back(peer.id);
  if (room.master == 0) room.master = peer.actor;

  ObjectArray players;
  for (PeerId id : room.members) players.emplace_back(PlayerRow(peers_.at(id)));
  ObjectArray lobbyKeys;
  for (const std::string& k : room.lobbyKeys) lobbyKeys.emplace_back(k);
  Message joined(Op::Joined);
  joined.Set(Param::RoomName, Value(room.name))
      .Set(Param::MaxPlayers, Value(static_cast<std::int32_t>(room.maxPlayers)))
      .Set(Param::IsOpen, Value(room.isOpen))
      .Set(Param::IsVisible, Value(room.isVisible))
      .Set(Param::Properties, Value(room.properties))
      .Set(Param::LobbyKeys, Value(std::move(lobbyKeys)))
      .Set(Param::Players, Value(std::move(players)))
      .Set(Param::Master, Value(static_cast<std::int32_t>(room.master)))
      .Set(Param::Actor, Value(static_cast<std::int32_t>(peer.actor)))
      .Set(Param::Created, Value(created));
  Send(peer.id, joined);
  // Late joiners get what the room keeps: objects, cached events and buffered calls, in order.
  for (const CacheEntry& entry : room.cache) Send(peer.id, entry.message);

  Message entered(Op::PlayerJoined);
  entered.Set(Param::Player, Value(PlayerRow(peer)));
  SendToRoom(room, entered, Delivery::Reliable, peer.id);
  ListRoomChange(room, false);
}

void RoomServer::LeaveRoom(Peer& peer, bool notifyPeer) {
  Room* room = RoomOf(peer);
  const int actor = peer.actor;
  peer.room.clear();
  peer.actor = 0;
  peer.properties = {};
  if (notifyPeer) Send(peer.id, Message(Op::LeftRoom));
  if (!room) return;
  std::erase(room->members, peer.id);
  std::erase_if(room->cache, [actor](const CacheEntry& e) { return e.sender == actor; });
  if (room->members.empty()) {
    ListRoomChange(*room, true);
    rooms_.erase(RoomKey(room->version, room->region, room->name));
    return;
  }
  Message left(Op::PlayerLeft);
  left.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  SendToRoom(*room, left, Delivery::Reliable);
  if (room->master == actor) {
    // The next actor after the leaver in the room's order, wrapping to the first.
    int next = peers_.at(room->members.front()).actor;
    for (PeerId id : room->members) {
      if (peers_.at(id).actor > actor) {
        next = peers_.at(id).actor;
        break;
      }
    }
    SwitchMaster(*room, next);
  }
  ListRoomChange(*room, false);
}

void RoomServer::SwitchMaster(Room& room, int actor) {
  room.master = actor;
  Message switched(Op::MasterChanged);
  switched.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  SendToRoom(room, switched, Delivery::Reliable);
}

void RoomServer::HandleRoomProperties(Peer& peer, Room& room, const Message& m) {
  const Hashtable* props = m.Table(Param::Properties);
  const Hashtable* expected = m.Table(Param::Expected);
  if (m.Has(Param::Expected) && !expected) return Refuse(peer, "expected values are not a table");
  if (props && props->Find(kRoomSceneKey) && peer.actor != room.master) {
    return Refuse(peer, "only the master sets the room's scene");
  }
  if (!ExpectationsHold(room.properties, expected)) {
    Message refused(Op::PropertiesRefused);
    refused.Set(Param::Message, Value("expected room properties did not match"));
    return Send(peer.id, refused);
  }
  Hashtable changed;
  if (props) {
    Hashtable incoming = *props;
    if (!room.password.empty() && incoming.Find("password"))
      incoming.Set(Value("password"), Value(kPasswordMarker));
    Hashtable merged = room.properties;
    changed = Merge(merged, incoming);
    if (!PropertiesFit(merged, incoming)) return Refuse(peer, "room properties too large or too deep");
    room.properties = std::move(merged);
  }
  Message update(Op::RoomPropertiesChanged);
  update.Set(Param::Properties, Value(std::move(changed)));
  if (auto open = m.Bool(Param::IsOpen)) {
    room.isOpen = *open;
    update.Set(Param::IsOpen, Value(*open));
  }
  if (auto visible = m.Bool(Param::IsVisible)) {
    room.isVisible = *visible;
    update.Set(Param::IsVisible, Value(*visible));
  }
  SendToRoom(room, update, Delivery::Reliable);
  ListRoomChange(room, false);
}

void RoomServer::HandlePlayerProperties(Peer& peer, Room& room, const Message& m) {
  const int actor = m.Int(Param::Actor).value_or(peer.actor);
  Peer* target = ActorPeer(room, actor);
  const Hashtable* props = m.Table(Param::Properties);
  const Hashtable* expected = m.Table(Param::Expected);
  if (!target || !props) return Refuse(peer, "player properties without a player or a table");
  if (!ExpectationsHold(target->properties, expected)) {
    Message refused(Op::PropertiesRefused);
    refused.Set(Param::Message, Value("expected player properties did not match"));
    return Send(peer.id, refused);
  }
  Hashtable merged = target->properties;
  Hashtable changed = Merge(merged, *props);
  if (!PropertiesFit(merged, *props)) return Refuse(peer, "player properties too large or too deep");
  target->properties = std::move(merged);
  Message update(Op::PlayerPropertiesChanged);
  update.Set(Param::Actor, Value(static_cast<std::int32_t>(actor)));
  update.Set(Param::Properties, Value(std::move(changed)));
  SendToRoom(room, update, Delivery::Reliable);
}

void RoomServer::HandleEvent(Peer& peer, Room& room, const Message& m) {
  const auto code = m.Int(Param::Code);
  if (!code || *code < 0 || *code > 255) return Refuse(peer, "event without a code");
  const bool reliable = m.Bool(Param::Reliable).value_or(true);
  Message out(Op::RaiseEvent);
  out.Set(Param::Code, Value(static_cast<std::uint8_t>(*code)));
  if (const Value* content = m.Get(Param::Content)) out.Set(Param::Content, *content);
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  const Delivery delivery = reliable ? Delivery::Reliable : Delivery::Unreliable;
  if (const ObjectArray* targets = m.Array(Param::Targets); targets && !targets->empty()) {
    std::set<int> named;  // an actor named twice still gets it once
    for (const Value& t : *targets) {
      if (const auto actor = IntOf(t)) named.insert(*actor);
    }
    for (int actor : named) {
      if (Peer* to = ActorPeer(room, actor)) Send(to->id, out, delivery);
    }
  } else {
    switch (static_cast<ReceiverGroup>(m.Int(Param::Receivers).value_or(0))) {
      case ReceiverGroup::All:
        SendToRoom(room, out, delivery);
        break;
      case ReceiverGroup::MasterClient:
        if (Peer* master = ActorPeer(room, room.master)) Send(master->id, out, delivery);
        break;
      default:
        SendToRoom(room, out, delivery, peer.id);
        break;
    }
  }
  if (m.Int(Param::Caching).value_or(0) == static_cast<int>(EventCaching::AddToRoomCache)) {
    room.cache.push_back({peer.actor, 0, false, out});
  }
}

void RoomServer::HandleRpc(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const std::string* method = m.String(Param::Method);
  const auto target = m.Int(Param::RpcTarget);
  if (!viewId || !method || !target || *target < 0 || *target > 4)
    return Refuse(peer, "malformed remote call");
  if (ViewOwner(*viewId) != 0 && ViewOwner(*viewId) != peer.actor) {
    return Refuse(peer, "remote call through view " + std::to_string(*viewId) + " from actor " +
                            std::to_string(peer.actor) + ", not its owner");
  }
  Message out(Op::Rpc);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Method, Value(*method));
  out.Set(Param::Args, m.Array(Param::Args) ? Value(*m.Array(Param::Args)) : Value(ObjectArray{}));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  switch (static_cast<RpcTarget>(*target)) {
    case RpcTarget::All:
    case RpcTarget::AllBuffered:
      SendToRoom(room, out, Delivery::Reliable);
      break;
    case RpcTarget::MasterClient:
      if (Peer* master = ActorPeer(room, room.master)) Send(master->id, out);
      break;
    default:
      SendToRoom(room, out, Delivery::Reliable, peer.id);
      break;
  }
  const auto t = static_cast<RpcTarget>(*target);
  if (t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered) {
    room.cache.push_back({peer.actor, *viewId, false, out});
  }
}

void RoomServer::HandleInstantiate(Peer& peer, Room& room, const Message& m) {
  const std::string* path = m.String(Param::Path);
  const ObjectArray* ids = m.Array(Param::ViewIds);
  if (!path || !ids || ids->empty() || !m.Vector(Param::Position) || !m.Quaternion(Param::Rotation)) {
    return Refuse(peer, "malformed instantiation");
  }
  for (const Value& id : *ids) {
    const auto v = IntOf(id);
    if (!v || ViewOwner(*v) != peer.actor)
      return Refuse(peer, "instantiation with a view id outside the sender's range");
  }
  Message out = m;
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  SendToRoom(room, out, Delivery::Reliable, peer.id);
  room.cache.push_back({peer.actor, *IntOf(ids->front()), true, out});
}

void RoomServer::HandleDestroy(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  if (!viewId) return Refuse(peer, "destroy without a view id");
  auto it = std::find_if(room.cache.begin(), room.cache.end(),
                         [&](const CacheEntry& e) { return e.instantiation && e.viewId == *viewId; });
  if (it == room.cache.end()) return Refuse(peer, "destroy of an unknown object");
  if (it->sender != peer.actor && peer.actor != room.master)
    return Refuse(peer, "destroy of another player's object");
  // Buffered calls through any of the object's views go with it.
  std::set<int> views{*viewId};
  if (const ObjectArray* ids = it->message.Array(Param::ViewIds)) {
    for (const Value& id : *ids) {
      if (const auto v = IntOf(id)) views.insert(*v);
    }
  }
  room.cache.erase(it);
  std::erase_if(room.cache, [&](const CacheEntry& e) { return !e.instantiation && views.count(e.viewId); });
  Message out(Op::Destroy);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  SendToRoom(room, out, Delivery::Reliable, peer.id);
}

void RoomServer::HandleViewData(Peer& peer, Room& room, const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const ByteArray* data = m.Bytes(Param::Data);
  if (!viewId || !data) return Refuse(peer, "malformed view message");
  const int controller = ViewOwner(*viewId) != 0 ? ViewOwner(*viewId) : room.master;
  if (controller != peer.actor) {
    ++refused_;
    Log("refused view " + std::to_string(*viewId) + " from actor " + std::to_string(peer.actor) +
        ", not its controller");
    return;
  }
  Message out(Op::ViewData);
  out.Set(Param::ViewId, Value(static_cast<std::int32_t>(*viewId)));
  out.Set(Param::Data, Value(*data));
  out.Set(Param::Sender, Value(static_cast<std::int32_t>(peer.actor)));
  out.Set(Param::ServerTime, Value(now_));
  const bool reliable = m.Bool(Param::Reliable).value_or(false);
  SendToRoom(room, out, reliable ? Delivery::Reliable : Delivery::Unreliable, peer.id);
}

void RoomServer::Fail(Peer& peer, Op kind, short code, const std::string& message) {
  Message failed(Op::JoinFailed);
  failed.Set(Param::Kind, Value(static_cast<std::uint8_t>(kind)));
  failed.Set(Param::ReturnCode, Value(static_cast<std::int32_t>(code)));
  failed.Set(Param::Message, Value(message));
  Send(peer.id, failed);
}

void RoomServer::Refuse(Peer& peer, const std::string& why, Op kind) {
  ++refused_;
  Log("refused a request of peer " + std::to_string(peer.id) + ": " + why);
  Message refused(Op::Refused);
  refused.Set(Param::Kind, Value(static_cast<std::uint8_t>(kind)));
  refused.Set(Param::Message, Value(why));
  Send(peer.id, refused);
}

std::optional<ByteArray> RoomServer::Encode(const Message& message) {
  try {
    return EncodeMessage(message);
  } catch (const std::exception& e) {
    // What a peer sent must never stop the server; the message is lost, the room goes on.
    Log(std::string("dropped an outgoing ") + ToString(message.op) + " that cannot be encoded: " + e.what());
    return std::nullopt;
  }
}

void RoomServer::Send(PeerId peer, const Message& message, Delivery delivery) {
  if (const std::optional<ByteArray> frame = Encode(message)) transport_.Send(peer, *frame, delivery);
}

void RoomServer::SendToRoom(const Room& room, const Message& message, Delivery delivery, PeerId except) {
  const std::optional<ByteArray> encoded = Encode(message);
  if (!encoded) return;
  const ByteArray& frame = *encoded;
  for (PeerId id : room.members) {
    if (id != except) transport_.Send(id, frame, delivery);
  }
}

bool RoomServer::Listed(const Room& room) const { return room.isVisible; }

Hashtable RoomServer::RoomRow(const Room& room, bool removed) const {
  Hashtable row;
  row.Set(Value(static_cast<std::uint8_t>(Param::RoomName)), Value(room.name));
  row.Set(Value(static_cast<std::uint8_t>(Param::PlayerCount)),
          Value(static_cast<std::int32_t>(room.members.size())));
  row.Set(Value(static_cast<std::uint8_t>(Param::MaxPlayers)),
          Value(static_cast<std::int32_t>(room.maxPlayers)));
  row.Set(Value(static_cast<std::uint8_t>(Param::IsOpen)), Value(room.isOpen));
  row.Set(Value(static_cast<std::uint8_t>(Param::IsVisible)), Value(room.isVisible));
  row.Set(Value(static_cast<std::uint8_t>(Param::Removed)), Value(removed));
  Hashtable visible;
  for (const std::string& key : room.lobbyKeys) {
    if (const Value* v = room.properties.Find(key)) visible.Set(Value(key), *v);
  }
  row.Set(Value(static_cast<std::uint8_t>(Param::Properties)), Value(std::move(visible)));
  return row;
}

Hashtable RoomServer::PlayerRow(const Peer& peer) const {
  Hashtable row;
  row.Set(Value(static_cast<std::uint8_t>(Param::Actor)), Value(static_cast<std::int32_t>(peer.actor)));
  row.Set(Value(static_cast<std::uint8_t>(Param::NickName)), Value(peer.nickName));
  row.Set(Value(static_cast<std::uint8_t>(Param::Properties)), Value(peer.properties));
  return row;
}

void RoomServer::ListRoomChange(const Room& room, bool removed) {
  Message list(Op::RoomList);
  list.Set(Param::Rooms, Value(ObjectArray{Value(RoomRow(room, removed || !Listed(room)))}));
  const std::optional<ByteArray> encoded = Encode(list);
  if (!encoded) return;
  const ByteArray& frame = *encoded;
  for (const auto& [id, peer] : peers_) {
    if (peer.inLobby && Sees(peer, room)) transport_.Send(id, frame, Delivery::Reliable);
  }
}

void RoomServer::SendRoomList(Peer& peer) {
  ObjectArray rows;
  for (const auto& [key, room] : rooms_) {
    if (Sees(peer, room) && Listed(room)) rows.emplace_back(RoomRow(room, false));
  }
  Message list(Op::RoomList);
  list.Set(Param::Rooms, Value(std::move(rows)));
  Send(peer.id, list);
}

RoomServer::Peer* RoomServer::FindPeer(PeerId id) {
  auto it = peers_.find(id);
  return it == peers_.end() ? nullptr : &it->second;
}

RoomServer::Peer* RoomServer::ActorPeer(const Room& room, int actor) {
  for (PeerId id : room.members) {
    Peer& p = peers_.at(id);
    if (p.actor == actor) return &p;
  }
  return nullptr;
}

RoomServer::Room* RoomServer::RoomOf(const Peer& peer) {
  if (peer.room.empty()) return nullptr;
  auto it = rooms_.find(peer.room);
  return it == rooms_.end() ? nullptr : &it->second;
}

}  // namespace tarn::platform::mp
