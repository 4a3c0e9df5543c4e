/*
 * Runs a game client's connection to a multiplayer server as a state machine driven from Service.
 * Incoming frames are decoded and go through Dispatch, which updates the room, players, views and
 * networked objects and then tells the callback targets; requests go out as messages whose answers
 * come back the same way. While a scene loads or the queue is stopped, frames wait in held_ and
 * are later replayed in order. In offline mode the same calls act on a local room and nothing is
 * sent. Callbacks may change the client, so much of the code works on copies or looks things up
 * again afterwards.
 */
#include "platform/multiplayer/Client.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Protocol.h"

namespace tarn::platform::mp {

namespace {

constexpr const char* kLog = "[Network] ";
constexpr double kTimeSyncPeriod = 2.0;
constexpr const char* kOfflineRoomName = "offline room";

void Warn(const std::string& line) { engine::Debug::LogWarning(kLog + line); }

// The test behind conditional updates: every expected key must hold its value now, and an expected
// null means the key must be absent or null. Expecting {a: 1, b: null}, a table with just a = 1
// passes, while one that also has b = 2 fails. Without expectations the test passes.
bool ExpectationsHold(const Hashtable& current, const Hashtable* expected) {
  if (!expected) return true;
  for (std::size_t i = 0; i < expected->size(); ++i) {
    const Value* now = current.Find(expected->keys()[i]);
    const Value& want = expected->values()[i];
    if (want.IsNull() ? (now && !now->IsNull()) : (!now || !(*now == want))) return false;
  }
  return true;
}

// Applies props and returns what to report. A null value deletes its key and is reported only if
// the key was there; other values are reported even when they equal the old one. Merging {a: null,
// b: 2} into {a: 1} leaves {b: 2} and returns {a: null, b: 2}; merging it again returns just {b:
// 2}.
Hashtable MergeInto(Hashtable& into, const Hashtable& props) {
  Hashtable changed;
  for (std::size_t i = 0; i < props.size(); ++i) {
    if (props.values()[i].IsNull()) {
      if (into.Remove(props.keys()[i])) changed.Set(props.keys()[i], Value());
    } else {
      into.Set(props.keys()[i], props.values()[i]);
      changed.Set(props.keys()[i], props.values()[i]);
    }
  }
  return changed;
}

// The lobby may see that a room has a password, never the password itself.
void MaskPassword(Hashtable& props) {
  const Value* shown = props.Find("password");
  // A password that is absent, empty or not a string stays as it is, so masking a table twice
  // changes nothing more.
  if (const std::string* text = shown ? shown->As<std::string>() : nullptr; text && !text->empty()) {
    props.Set(Value("password"), Value(kPasswordMarker));
  }
}

const Value* Field(const Hashtable& row, Param key) {
  return row.Find(Value(static_cast<std::uint8_t>(key)));
}

// Actor number and nickname are required, and a row lacking either is refused as a whole;
// properties stay empty when missing or not a table. The local and master flags are not set here:
// RefreshPlayerFlags works them out once the player is in the room.
std::optional<Player> ParsePlayer(const Value& value) {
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

// Only the name is required. The other fields fall back one by one, counts to 0, open and visible
// to true, removed to false, so a removal that carries just a name and the flag still parses.
std::optional<RoomInfo> ParseRoomRow(const Value& value) {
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

}  // namespace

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
  // Reached when the value matches no case, as an integer cast to the enum might.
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

// --- Room

void Room::SetIsOpen(bool open) {
  // Stored before sending, because SendRoomProperties reads the value back from the room; its two
  // booleans only say which flag goes along. Offline that call sends nothing and the local value
  // stands.
  isOpen_ = open;
  if (client_) client_->SendRoomProperties({}, nullptr, true, false);
}

void Room::SetIsVisible(bool visible) {
  isVisible_ = visible;
  if (client_) client_->SendRoomProperties({}, nullptr, false, true);
}

// Offline the merge happens here and the result tells whether the expectations held. Online, true
// only means the request was passed on: properties_ changes when RoomPropertiesChanged arrives,
// and a refusal is raised through PropertiesSetFailed.
bool Room::SetCustomProperties(const Hashtable& props, const Hashtable* expected) {
  if (!client_) return false;
  // Masking works on a copy, so the caller's table keeps its text while the stored or sent one
  // carries the marker.
  Hashtable masked = props;
  MaskPassword(masked);
  if (client_->offline_) {
    if (!ExpectationsHold(properties_, expected)) return false;
    const Hashtable changed = MergeInto(properties_, masked);
    client_->ForTargets([&](CallbackTarget* t) { t->OnRoomPropertiesUpdate(changed); });
    return true;
  }
  client_->SendRoomProperties(masked, expected, false, false);
  return true;
}

// The pointer aims into players_, so it holds only until a player joins or leaves or the list is
// sorted again.
const Player* Room::GetPlayer(int actorNumber) const {
  for (const Player& p : players_) {
    if (p.actorNumber == actorNumber) return &p;
  }
  return nullptr;
}

// --- View

int View::ControllerActorNr() const {
  // A scene view is controlled by whoever is master at the moment, so control moves with a master
  // switch without touching the view; outside a room the answer is 0.
  if (!IsSceneView()) return ownerActor_;
  const Room* room = client_ ? client_->CurrentRoom() : nullptr;
  return room ? room->MasterClientId() : 0;
}

bool View::IsMine() const {
  if (!client_) return false;
  if (IsSceneView()) return client_->IsMasterClient();
  // The local actor number is 0 after leaving a room, so without the first test a view with no
  // owner would count as ours there.
  return ownerActor_ != 0 && ownerActor_ == client_->LocalPlayer().actorNumber;
}

int View::AddObserved(Serializer serializer) {
  // RemoveObserved does not turn this counter back, so a stale id cannot remove a serializer that
  // was added later.
  const int id = ++nextObservedId_;
  observed_.emplace_back(id, std::move(serializer));
  return id;
}

void View::RemoveObserved(int id) {
  std::erase_if(observed_, [id](const auto& entry) { return entry.first == id; });
}

// One handler per method name: registering a name again replaces the handler it had.
void View::RegisterRpc(const std::string& method, RpcHandler handler) { rpcs_[method] = std::move(handler); }

void View::UnregisterRpc(const std::string& method) { rpcs_.erase(method); }

// False means there is no client or no room. True does not prove that a handler ran; a missing one
// is only logged where the call arrives.
bool View::RPC(const std::string& method, RpcTarget target, ObjectArray args) {
  return client_ && client_->SendRpc(*this, method, target, std::move(args));
}

// --- Client: life and connection

Client::Client() : app_(engine::Application::Current()) {}

Client::~Client() {
  if (transport_) transport_->Disconnect();
}

double Client::Now() const {
  // A clock set on the client wins over the application's unscaled time. With neither, time stands
  // at 0.
  if (clock_) return clock_();
  return app_ ? app_->time().unscaledTime : 0.0;
}

template <class F>
void Client::ForTargets(F&& call) {
  // The loop runs over a copy because a callback may add or remove targets, which would invalidate
  // iterators into targets_. The lookup before each call compares addresses only, so if A removes
  // and deletes B, B is skipped without being touched. A target added meanwhile is first called at
  // the next notification.
  const std::vector<CallbackTarget*> snapshot = targets_;
  for (CallbackTarget* target : snapshot) {
    if (std::find(targets_.begin(), targets_.end(), target) != targets_.end()) call(target);
  }
}

void Client::AddCallbackTarget(CallbackTarget* target) {
  // Null and duplicates are ignored, so a target added twice is still called once per
  // notification.
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end())
    targets_.push_back(target);
}

void Client::RemoveCallbackTarget(CallbackTarget* target) { std::erase(targets_, target); }

void Client::SetState(ClientState state) {
  // Setting the same state again raises nothing. A real change is stored before StateChanged is
  // raised, so a listener that reads the client finds the new state.
  if (state == state_) return;
  const ClientState previous = state_;
  state_ = state;
  StateChanged.Invoke(previous, state);
}

void Client::SetNickName(std::string nickName) {
  nickName_ = std::move(nickName);
  local_.nickName = nickName_;
  // The name is kept in nickName_, in local_ and in the room's own player list, and the three must
  // agree. The server is told here only when the connection is ready; a name set before connecting
  // travels in the Hello.
  if (Player* me = FindPlayer(local_.actorNumber)) me->nickName = nickName_;
  if (transport_ && IsConnectedAndReady() && !offline_) {
    Message set(Op::SetNickName);
    set.Set(Param::NickName, Value(nickName_));
    SendMessage(set, Delivery::Reliable);
  }
}

// The three ways to connect differ only in the region they ask for; the last one names none.
bool Client::ConnectUsingSettings() { return BeginConnect(settings_.fixedRegion); }
bool Client::ConnectToRegion(const std::string& region) { return BeginConnect(region); }
bool Client::ConnectToBestCloudServer() { return BeginConnect({}); }

bool Client::BeginConnect(const std::string& region) {
  if (offline_) {
    Warn("connect ignored in offline mode");
    return false;
  }
  // A connection starts only from a fresh or disconnected client. A call while another connection
  // is under way returns false and leaves that one alone.
  if (transport_ || (state_ != ClientState::PeerCreated && state_ != ClientState::Disconnected)) return false;
  if (!transportFactory_) {
    engine::Debug::LogError(std::string(kLog) + "no transport to connect with");
    return false;
  }
  transport_ = transportFactory_(settings_);
  if (!transport_) return false;
  requestedRegion_ = region;
  // Must be reset for each connection: left over from the last one, it would make a later network
  // failure look like DisconnectByClientLogic.
  requestedDisconnect_ = false;
  lastCause_ = DisconnectCause::None;
  // Set before Connect, so a transport that fails at once already finds the state from which
  // OnTransportDisconnected derives ExceptionOnConnect.
  SetState(ClientState::ConnectingToMaster);
  ClientTransport::Handlers handlers;
  handlers.connected = [this] { OnTransportConnected(); };
  handlers.disconnected = [this](const std::string& reason) { OnTransportDisconnected(reason); };
  handlers.received = [this](std::span<const std::uint8_t> frame) { OnFrame(frame); };
  transport_->Connect(std::move(handlers));
  return true;
}

void Client::OnTransportConnected() {
  ForTargets([](CallbackTarget* t) { t->OnConnected(); });
  // The state stays ConnectingToMaster until the Welcome arrives. The version joins two parts, so
  // "1.2" and "7" give "1.2_7". ClientTime is read back from the answer to measure the round trip.
  Message hello(Op::Hello);
  hello.Set(Param::Version, Value(settings_.appVersion + "_" + gameVersion_))
      .Set(Param::NickName, Value(nickName_))
      .Set(Param::Region, Value(requestedRegion_))
      .Set(Param::ClientTime, Value(Now()));
  SendMessage(hello, Delivery::Reliable);
}

void Client::OnTransportDisconnected(const std::string& reason, std::optional<DisconnectCause> given) {
  // The first rule that fits decides: a given cause, the client's own request, a failure while
  // still connecting, then the reason text, with ServerTimeout for the rest. A close by the server
  // during ConnectingToMaster is therefore ExceptionOnConnect, not DisconnectByServerLogic. This
  // has to be worked out before SetState overwrites the state.
  const DisconnectCause cause = given                  ? *given
                                : requestedDisconnect_ ? DisconnectCause::DisconnectByClientLogic
                                : state_ == ClientState::ConnectingToMaster
                                    ? DisconnectCause::ExceptionOnConnect
                                : reason == kClosedByServer ? DisconnectCause::DisconnectByServerLogic
                                                            : DisconnectCause::ServerTimeout;
  // The transport may be the very caller of this method, so it is parked instead of destroyed, and
  // Service frees it later. Emptying transport_ also lets a target connect again from inside
  // OnDisconnected.
  if (transport_) retired_.push_back(std::move(transport_));
  if (cause != DisconnectCause::DisconnectByClientLogic) Warn("disconnected: " + reason);
  // The room ends first, so targets get OnLeftRoom before OnDisconnected.
  if (room_) LeaveLocalRoom(true);
  lastCause_ = cause;
  SetState(ClientState::Disconnected);
  // The lambda holds its own copy of the cause: a target that reconnects here resets lastCause_ to
  // None, and the targets after it must still get the real one.
  ForTargets([cause](CallbackTarget* t) { t->OnDisconnected(cause); });
}

void Client::Disconnect() {
  if (offline_) {
    if (room_) LeaveLocalRoom(true);
    // Disconnecting also ends offline mode; otherwise BeginConnect would go on refusing to
    // connect.
    offline_ = false;
    lastCause_ = DisconnectCause::DisconnectByClientLogic;
    SetState(ClientState::Disconnected);
    ForTargets([](CallbackTarget* t) { t->OnDisconnected(DisconnectCause::DisconnectByClientLogic); });
    return;
  }
  if (!transport_) return;
  // Marks the end as the client's own before it is reported, so the cause comes out as
  // DisconnectByClientLogic and no warning is logged.
  requestedDisconnect_ = true;
  transport_->Disconnect();
  OnTransportDisconnected("disconnected by the client");
}

void Client::SetOfflineMode(bool offline) {
  if (offline == offline_) return;
  if (offline) {
    // Going offline drops a live connection without raising OnDisconnected here, and the room
    // below goes without OnLeftRoom. Targets then get OnConnectedToMaster, as after a real
    // connect, so the game can go on to create or join a room by the same path.
    if (transport_) {
      requestedDisconnect_ = true;
      transport_->Disconnect();
      retired_.push_back(std::move(transport_));
    }
    if (room_) LeaveLocalRoom(false);
    offline_ = true;
    region_.clear();
    SetState(ClientState::ConnectedToMaster);
    ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
    return;
  }
  // Coming back online raises OnLeftRoom for an open room but, unlike Disconnect, no
  // OnDisconnected.
  if (room_) LeaveLocalRoom(true);
  offline_ = false;
  SetState(ClientState::Disconnected);
}

bool Client::IsConnected() const {
  if (offline_) return true;
  return transport_ && state_ != ClientState::ConnectingToMaster && state_ != ClientState::Disconnected &&
         state_ != ClientState::PeerCreated;
}

// Narrower than IsConnected, which is also true in passing states such as Joining or Leaving. Time
// syncs, view data and nickname changes are sent only when this holds.
bool Client::IsConnectedAndReady() const {
  if (offline_) return true;
  return transport_ && (state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby ||
                        state_ == ClientState::Joined);
}

int Client::GetPing() const { return transport_ ? transport_->RoundTripMs() : 0; }

// The local clock shifted by the offset from the latest Welcome or TimeSync. Offline the offset is
// left out, since one kept from an earlier connection would skew the time.
double Client::Time() const { return Now() + (offline_ ? 0.0 : serverTimeOffset_); }

void Client::SendMessage(const Message& message, Delivery delivery) {
  if (!transport_) return;
  const ByteArray frame = EncodeMessage(message);
  transport_->Send(frame, delivery);
}

// --- Service and dispatch

void Client::Service() {
  // Held frames are older than what the transport has yet to deliver, so they go first. The
  // condition is tested on each turn because a replayed frame may itself start a scene load, and
  // the frames behind it must then wait on.
  while (!held_.empty() && queueRunning_ && !sceneLoading_) {
    // Taken out of the queue before it is handled, because handling it may leave the room, and
    // LeaveLocalRoom clears held_.
    std::vector<std::uint8_t> frame = std::move(held_.front());
    held_.pop_front();
    std::string error;
    if (std::optional<Message> message = DecodeMessage(frame, &error)) {
      Dispatch(*message);
    } else {
      Warn("dropped a malformed frame from the server: " + error);
    }
  }
  // A raw pointer is enough here: a handler that drops the connection during this call moves the
  // transport to retired_, which keeps it alive until the end of Service.
  if (ClientTransport* transport = transport_.get()) transport->Service();
  if (transport_ && IsConnectedAndReady()) {
    // After a sync at 10.0 the next one leaves on the first ready frame at 12.0 or later.
    if (Now() - lastTimeSync_ >= kTimeSyncPeriod) {
      lastTimeSync_ = Now();
      Message sync(Op::TimeSync);
      sync.Set(Param::ClientTime, Value(Now()));
      SendMessage(sync, Delivery::Reliable);
    }
    if (room_ && !sceneLoading_ && queueRunning_) SerializeViews();
  }
  // What this frame wrote leaves in this frame, not at the next frame's service.
  if (ClientTransport* transport = transport_.get()) transport->Flush();
  // The calls into the transport are over, so those parked during this frame can be destroyed now.
  retired_.clear();
}

void Client::OnFrame(std::span<const std::uint8_t> frame) {
  // A frame also waits while older ones are still held, even if the queue runs again, or it would
  // overtake them. The bytes are copied because a span does not own what it shows.
  if (!queueRunning_ || sceneLoading_ || !held_.empty()) {
    held_.emplace_back(frame.begin(), frame.end());
    return;
  }
  std::string error;
  std::optional<Message> message = DecodeMessage(frame, &error);
  if (!message) {
    Warn("dropped a malformed frame from the server: " + error);
    return;
  }
  Dispatch(*message);
}

void Client::Dispatch(const Message& m) {
  // This switch takes messages that make sense with or without a room. The second one is reached
  // only with a room, which is why its handlers use room_ without testing it.
  switch (m.op) {
    case Op::Welcome: {
      const std::string* region = m.String(Param::Region);
      const auto serverTime = m.Double(Param::ServerTime);
      const auto sentAt = m.Double(Param::ClientTime);
      if (!region || !serverTime || !sentAt) return Warn("dropped a malformed Welcome");
      region_ = *region;
      regionList_.clear();
      if (const ObjectArray* regions = m.Array(Param::Regions)) {
        for (const Value& r : *regions) {
          if (const std::string* s = r.As<std::string>()) regionList_.push_back(*s);
        }
      }
      // Half the round trip is taken as the age of the server's time. Sent at 10.0, answered at
      // 10.2 with server time 500.0: 500.0 + 0.1 - 10.2 = 489.9, so Time() now gives 500.1.
      serverTimeOffset_ = *serverTime + (Now() - *sentAt) / 2.0 - Now();
      lastTimeSync_ = Now();
      SetState(ClientState::ConnectedToMaster);
      // The regions are reported first, so a target already has them when OnConnectedToMaster
      // reaches it.
      ForTargets([&](CallbackTarget* t) { t->OnRegionListReceived(regionList_); });
      ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
      return;
    }
    case Op::TimeSync: {
      const auto serverTime = m.Double(Param::ServerTime);
      const auto sentAt = m.Double(Param::ClientTime);
      if (!serverTime || !sentAt) return Warn("dropped a malformed TimeSync");
      // The same estimate as for Welcome. It replaces the old offset outright, so Time() can jump
      // slightly, also backwards.
      serverTimeOffset_ = *serverTime + (Now() - *sentAt) / 2.0 - Now();
      return;
    }
    case Op::LobbyJoined:
      roomList_.clear();
      SetState(ClientState::JoinedLobby);
      ForTargets([](CallbackTarget* t) { t->OnJoinedLobby(); });
      return;
    case Op::LobbyLeft:
      roomList_.clear();
      SetState(ClientState::ConnectedToMaster);
      ForTargets([](CallbackTarget* t) { t->OnLeftLobby(); });
      return;
    case Op::RoomList: {
      const ObjectArray* rows = m.Array(Param::Rooms);
      if (!rows) return Warn("dropped a malformed RoomList");
      std::vector<RoomInfo> update;
      // Rows are merged by name: the old row goes and the new one is appended unless it is marked
      // removed, so a changed room moves to the end of roomList_. The update passed to targets
      // keeps removed rows, which tells them what vanished. A row that does not parse is skipped
      // and the others still count.
      for (const Value& row : *rows) {
        std::optional<RoomInfo> info = ParseRoomRow(row);
        if (!info) continue;
        std::erase_if(roomList_, [&](const RoomInfo& r) { return r.name == info->name; });
        if (!info->removedFromList) roomList_.push_back(*info);
        update.push_back(std::move(*info));
      }
      ForTargets([&](CallbackTarget* t) { t->OnRoomListUpdate(update); });
      return;
    }
    case Op::Joined:
      return HandleJoined(m, m.Bool(Param::Created).value_or(false));
    case Op::JoinFailed: {
      const auto kind = m.Int(Param::Kind);
      const short code =
          static_cast<short>(m.Int(Param::ReturnCode).value_or(ErrorCode::InternalServerError));
      const std::string text = m.String(Param::Message) ? *m.String(Param::Message) : std::string();
      if (!kind) return Warn("dropped a malformed JoinFailed");
      SetState(joinFromLobby_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster);
      // The kind names the request that failed and so picks the callback; anything but a create or
      // a random join is reported as a failed JoinRoom.
      const Op op = static_cast<Op>(*kind);
      ForTargets([&](CallbackTarget* t) {
        if (op == Op::CreateRoom) {
          t->OnCreateRoomFailed(code, text);
        } else if (op == Op::JoinRandom) {
          t->OnJoinRandomFailed(code, text);
        } else {
          t->OnJoinRoomFailed(code, text);
        }
      });
      return;
    }
    case Op::LeftRoom:
      if (room_) LeaveLocalRoom(true);
      // The state is tested after OnLeftRoom has run, because a target may have disconnected there
      // and must not be put back to ConnectedToMaster. Joined is accepted too, for a LeftRoom that
      // no LeaveRoom call asked for.
      if (state_ == ClientState::Leaving || state_ == ClientState::Joined) {
        // As with the hosted service, leaving a room lands back on the master server.
        SetState(ClientState::ConnectedToMaster);
        ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
      }
      return;
    case Op::Refused:
      Warn("the server refused a request: " +
           (m.String(Param::Message) ? *m.String(Param::Message) : std::string()));
      // Only a refused Hello ends the connection; other refusals are just logged. The cause is
      // passed in because the state is still ConnectingToMaster, which would otherwise give
      // ExceptionOnConnect.
      if (m.Int(Param::Kind) == static_cast<int>(Op::Hello) && transport_) {
        transport_->Disconnect();
        OnTransportDisconnected("refused by the server", DisconnectCause::InvalidRegion);
      }
      return;
    case Op::PropertiesRefused: {
      const std::string text = m.String(Param::Message) ? *m.String(Param::Message) : std::string();
      PropertiesSetFailed.Invoke(text);
      return;
    }
    default:
      break;
  }
  if (!room_) return;  // room traffic that arrived after we left
  switch (m.op) {
    case Op::PlayerJoined: {
      const Value* row = m.Get(Param::Player);
      std::optional<Player> player = row ? ParsePlayer(*row) : std::nullopt;
      if (!player) return Warn("dropped a malformed PlayerJoined");
      // A second join of the same actor is ignored, which keeps one list entry per actor number
      // and one callback per arrival.
      if (FindPlayer(player->actorNumber)) return;
      room_->players_.push_back(*player);
      RefreshPlayerFlags();
      // Looked up again after the refresh, because sorting moves entries and the flags are set
      // only there. The copy stays valid even if a target leaves the room during the callbacks.
      const Player copy = *FindPlayer(player->actorNumber);
      ForTargets([&](CallbackTarget* t) { t->OnPlayerEnteredRoom(copy); });
      return;
    }
    case Op::PlayerLeft: {
      const auto actor = m.Int(Param::Actor);
      if (!actor) return Warn("dropped a malformed PlayerLeft");
      return HandlePlayerLeft(*actor);
    }
    case Op::MasterChanged: {
      const auto actor = m.Int(Param::Actor);
      if (!actor || !FindPlayer(*actor)) return Warn("dropped a malformed MasterChanged");
      return HandleMasterSwitch(*actor);
    }
    case Op::RoomPropertiesChanged: {
      const Hashtable* props = m.Table(Param::Properties);
      if (!props) return Warn("dropped a malformed RoomPropertiesChanged");
      const Hashtable changed = MergeInto(room_->properties_, *props);
      if (auto open = m.Bool(Param::IsOpen)) room_->isOpen_ = *open;
      if (auto visible = m.Bool(Param::IsVisible)) room_->isVisible_ = *visible;
      if (!changed.empty()) ForTargets([&](CallbackTarget* t) { t->OnRoomPropertiesUpdate(changed); });
      // A target may have left the room during the callback, hence the new test of room_. The
      // master does not follow the key, since its own LoadLevel wrote it and started the load.
      if (room_ && changed.Find(kRoomSceneKey) && automaticallySyncScene && !IsMasterClient())
        ApplyRoomScene();
      return;
    }
    case Op::PlayerPropertiesChanged: {
      const auto actor = m.Int(Param::Actor);
      const Hashtable* props = m.Table(Param::Properties);
      Player* player = actor ? FindPlayer(*actor) : nullptr;
      if (!player || !props) return Warn("dropped a malformed PlayerPropertiesChanged");
      const Hashtable changed = MergeInto(player->customProperties, *props);
      if (const std::string* nick = m.String(Param::NickName)) player->nickName = *nick;
      // local_ carries its own copy of these properties and has to follow the list entry. Targets
      // get a copy as well, since a callback may change the list that player points into.
      if (player->isLocal) local_.customProperties = player->customProperties;
      const Player copy = *player;
      ForTargets([&](CallbackTarget* t) { t->OnPlayerPropertiesUpdate(copy, changed); });
      return;
    }
    case Op::RaiseEvent:
      return HandleEvent(m);
    case Op::Rpc:
      return HandleRpc(m);
    case Op::ViewData:
      return HandleView(m);
    case Op::Instantiate:
      return HandleInstantiate(m);
    case Op::Destroy: {
      const auto viewId = m.Int(Param::ViewId);
      if (!viewId) return Warn("dropped a malformed Destroy");
      return HandleDestroy(*viewId);
    }
    default:
      Warn(std::string("dropped an unexpected ") + ToString(m.op));
      return;
  }
}

// --- rooms

void Client::HandleJoined(const Message& m, bool created) {
  const std::string* name = m.String(Param::RoomName);
  const auto actor = m.Int(Param::Actor);
  const auto master = m.Int(Param::Master);
  const ObjectArray* players = m.Array(Param::Players);
  if (!name || !actor || !master || !players) return Warn("dropped a malformed Joined");
  // The room is filled in completely before it replaces room_, and the flags are refreshed before
  // the state changes, so listeners and targets see a finished room. Whoever created it gets
  // OnCreatedRoom and then OnJoinedRoom.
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
    // A player row that does not parse is left out; the join itself goes on.
    if (std::optional<Player> p = ParsePlayer(row)) room->players_.push_back(std::move(*p));
  }
  room->masterActor_ = *master;
  room_ = std::move(room);
  local_.actorNumber = *actor;
  local_.customProperties = {};
  // View ids contain the actor number, which is given per room, so their counter starts over with
  // each room.
  nextViewCounter_ = 1;
  RefreshPlayerFlags();
  SetState(ClientState::Joined);
  if (created) ForTargets([](CallbackTarget* t) { t->OnCreatedRoom(); });
  ForTargets([](CallbackTarget* t) { t->OnJoinedRoom(); });
  // Someone who joins late catches up here with the scene the room is already in. OnJoinedRoom may
  // have led a target to leave, so room_ is tested first.
  if (room_ && automaticallySyncScene && !IsMasterClient()) ApplyRoomScene();
}

void Client::RefreshPlayerFlags() {
  if (!room_) return;
  // Needed after players are added or after the master or the local actor changes, as the flags
  // are derived, not sent. Sorting moves the entries, so a pointer from FindPlayer or GetPlayer
  // taken before this call may show another player afterwards.
  std::sort(room_->players_.begin(), room_->players_.end(),
            [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
  for (Player& p : room_->players_) {
    p.isLocal = p.actorNumber == local_.actorNumber;
    p.isMasterClient = p.actorNumber == room_->masterActor_;
    if (p.isLocal) local_.customProperties = p.customProperties;
  }
  local_.isLocal = true;
  local_.isMasterClient = local_.actorNumber != 0 && local_.actorNumber == room_->masterActor_;
}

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
  // Erasing makes the pointer invalid, and the callback at the end still needs the player.
  const Player copy = *player;
  std::erase_if(room_->players_, [actor](const Player& p) { return p.actorNumber == actor; });
  // A leaving player's objects go with it.
  std::vector<int> gone;
  // The ids are gathered first because HandleDestroy erases from netObjects_, which would break a
  // loop running over it.
  for (const auto& [id, object] : netObjects_) {
    if (object.ownerActor == actor) gone.push_back(id);
  }
  for (int id : gone) HandleDestroy(id);
  std::vector<int> views;
  // Catches the player's views that belong to no networked object and so were not removed above.
  // Objects and views are gone before OnPlayerLeftRoom is raised.
  for (const auto& [id, view] : views_) {
    if (!view->IsSceneView() && view->ownerActor_ == actor) views.push_back(id);
  }
  for (int id : views) views_.erase(id);
  ForTargets([&](CallbackTarget* t) { t->OnPlayerLeftRoom(copy); });
}

// The actor must be in the room, since the lookup below is used unchecked; Dispatch makes sure of
// it. Scene views need no update, as they ask for the master whenever their controller is wanted.
void Client::HandleMasterSwitch(int actor) {
  room_->masterActor_ = actor;
  RefreshPlayerFlags();
  const Player copy = *FindPlayer(actor);
  ForTargets([&](CallbackTarget* t) { t->OnMasterClientSwitched(copy); });
}

bool Client::JoinLobby() {
  if (offline_ || !transport_ || state_ != ClientState::ConnectedToMaster) return false;
  // Moving the state on at once makes a second call return false. The lobby is entered only when
  // LobbyJoined arrives.
  SetState(ClientState::JoiningLobby);
  SendMessage(Message(Op::JoinLobby), Delivery::Reliable);
  return true;
}

bool Client::LeaveLobby() {
  if (offline_ || !transport_ || state_ != ClientState::JoinedLobby) return false;
  // The client stays in JoinedLobby until the server's LobbyLeft, so true only means that the
  // request was made.
  SendMessage(Message(Op::LeaveLobby), Delivery::Reliable);
  return true;
}

void Client::CreateOfflineRoom(const std::string& name, const RoomOptions& options) {
  auto room = std::make_unique<Room>();
  room->client_ = this;
  room->name_ = name.empty() ? kOfflineRoomName : name;
  // Zero, a negative number and anything above the limit all become the limit.
  room->maxPlayers_ = options.maxPlayers <= 0 || options.maxPlayers > kMaxPlayersPerRoom ? kMaxPlayersPerRoom
                                                                                         : options.maxPlayers;
  room->isOpen_ = options.isOpen;
  room->isVisible_ = options.isVisible;
  room->properties_ = options.customRoomProperties;
  // Only the marker is stored, whether the password came in the options or as a custom property.
  if (!options.password.empty()) room->properties_.Set(Value("password"), Value(kPasswordMarker));
  MaskPassword(room->properties_);
  room->lobbyKeys_ = options.customRoomPropertiesForLobby;
  // The offline player is actor 1 and master of the room. RaiseEvent relies on this number when it
  // looks for the local player among the target actors.
  local_.actorNumber = 1;
  local_.customProperties = {};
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
  // The password may come in the options or as a custom property, and the options win. It has to
  // be read before MaskPassword overwrites it; the message then carries the text in its own field
  // and only the marker among the properties.
  if (const Value* shown = props.Find("password"); password.empty() && shown && shown->As<std::string>()) {
    password = *shown->As<std::string>();
  }
  MaskPassword(props);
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
  // Has to be noted before the state becomes Joining: JoinFailed uses it to return the client to
  // the lobby or to the master server, wherever the request began.
  joinFromLobby_ = state_ == ClientState::JoinedLobby;
  SetState(ClientState::Joining);
  SendMessage(create, Delivery::Reliable);
  return true;
}

bool Client::JoinRoom(const std::string& name, const std::string& password) {
  if (room_) return false;
  if (offline_) {
    // Offline there are no rooms to look up, so joining makes one of that name, and targets get
    // OnCreatedRoom as well as OnJoinedRoom.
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

bool Client::LeaveRoom(bool becomeInactive) {
  if (!room_) return false;
  if (offline_) {
    LeaveLocalRoom(true);
    SetState(ClientState::ConnectedToMaster);
    ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
    return true;
  }
  // Online the room stays until LeftRoom arrives, so its messages are still handled in the
  // meantime. Offline it is already gone when the call returns.
  Message leave(Op::LeaveRoom);
  leave.Set(Param::Inactive, Value(becomeInactive));
  SendMessage(leave, Delivery::Reliable);
  SetState(ClientState::Leaving);
  return true;
}

void Client::LeaveLocalRoom(bool raiseLeft) {
  // Removes what belongs to the room before OnLeftRoom is raised, so a target can join another one
  // from there. Scene views stay registered, since their ids depend on no actor, and serve the
  // next room. The client state is left to the caller.
  for (auto& [id, object] : netObjects_) {
    if (engine::GameObject* go = object.object.Get()) engine::Destroy(go);
  }
  netObjects_.clear();
  std::erase_if(views_, [](const auto& entry) { return !entry.second->IsSceneView(); });
  room_.reset();
  local_.actorNumber = 0;
  local_.isMasterClient = false;
  local_.customProperties = {};
  // No scene index matches -1, so the next room's scene is loaded even if it has the same index as
  // the last.
  roomScene_ = -1;
  loadedScene_ = -1;
  sceneLoading_ = false;
  // Frames still waiting are dropped with the room instead of being replayed into the next one.
  held_.clear();
  if (raiseLeft) ForTargets([](CallbackTarget* t) { t->OnLeftRoom(); });
}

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

bool Client::IsMasterClient() const {
  return room_ != nullptr && local_.actorNumber != 0 && room_->masterActor_ == local_.actorNumber;
}

bool Client::SetMasterClient(int actorNumber) {
  // Only the present master can hand over, and only to an actor in the room; offline the answer is
  // false. The switch itself takes effect when MasterChanged comes back.
  if (!room_ || !IsMasterClient() || !room_->GetPlayer(actorNumber) || offline_) return false;
  Message set(Op::SetMaster);
  set.Set(Param::Actor, Value(static_cast<std::int32_t>(actorNumber)));
  SendMessage(set, Delivery::Reliable);
  return true;
}

bool Client::SetPlayerCustomProperties(int actorNumber, const Hashtable& props, const Hashtable* expected) {
  Player* player = FindPlayer(actorNumber);
  if (!player) return false;
  // Offline the expectations are tested and the merge is done at once. Online the list stays as it
  // is until PlayerPropertiesChanged arrives, so true does not mean the values were accepted.
  if (offline_) {
    if (!ExpectationsHold(player->customProperties, expected)) return false;
    const Hashtable changed = MergeInto(player->customProperties, props);
    if (player->isLocal) local_.customProperties = player->customProperties;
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

// --- events

bool Client::RaiseEvent(std::uint8_t code, Value content, const RaiseEventOptions& options,
                        SendOptions send) {
  if (!room_) return false;
  if (offline_) {
    // Offline the event either comes back to the sender, inside this call, or goes nowhere. Named
    // targets win over the receiver group: targets {2} deliver nothing whatever the group, {1, 2}
    // deliver here, and with no targets everything but Others does. The call returns true in each
    // case.
    const bool toMe = options.targetActors.empty()
                          ? options.receivers != ReceiverGroup::Others
                          : std::find(options.targetActors.begin(), options.targetActors.end(), 1) !=
                                options.targetActors.end();
    if (toMe) DeliverEvent(EventData{code, local_.actorNumber, std::move(content), Time()});
    return true;
  }
  Message raise(Op::RaiseEvent);
  raise.Set(Param::Code, Value(code))
      .Set(Param::Content, std::move(content))
      .Set(Param::Receivers, Value(static_cast<std::uint8_t>(options.receivers)))
      .Set(Param::Caching, Value(static_cast<std::uint8_t>(options.caching)))
      .Set(Param::Reliable, Value(send.reliable));
  if (!options.targetActors.empty()) {
    ObjectArray targets;
    for (int a : options.targetActors) targets.emplace_back(static_cast<std::int32_t>(a));
    raise.Set(Param::Targets, Value(std::move(targets)));
  }
  SendMessage(raise, send.reliable ? Delivery::Reliable : Delivery::Unreliable);
  return true;
}

void Client::HandleEvent(const Message& m) {
  const auto code = m.Int(Param::Code);
  const auto sender = m.Int(Param::Sender);
  // The range test must come before the cast to a byte, which would turn 256 into 0 and deliver it
  // as a different event.
  if (!code || !sender || *code < 0 || *code > 255) return Warn("dropped a malformed event");
  const auto byteCode = static_cast<std::uint8_t>(*code);
  // These codes count only when they come from the present master. insert reports success just the
  // first time, so each pair of sender and code is logged once and repeats do not flood the log.
  if (masterOnlyCodes_.count(byteCode) && *sender != room_->masterActor_) {
    if (loggedForged_.insert({*sender, byteCode}).second) {
      Warn("dropped event " + std::to_string(*code) + " from actor " + std::to_string(*sender) +
           ": only the master client sends it");
    }
    return;
  }
  EventData data{byteCode, *sender, m.Get(Param::Content) ? *m.Get(Param::Content) : Value(),
                 m.Double(Param::ServerTime).value_or(0.0)};
  DeliverEvent(data);
}

void Client::DeliverEvent(const EventData& data) {
  // Online and offline events both end here; callback targets are served before the listeners of
  // EventReceived.
  ForTargets([&](CallbackTarget* t) { t->OnEvent(data); });
  EventReceived.Invoke(data);
}

// --- views and remote calls

View* Client::RegisterSceneView(int viewId) {
  // Ids below kViewIdsPerActor are kept for scene views, and players' ids start above them, so the
  // two cannot collide. Registering an id again returns the view already there, with its handlers
  // and serializers.
  if (viewId <= 0 || viewId >= kViewIdsPerActor) {
    Warn("a scene view id must be between 1 and 999, not " + std::to_string(viewId));
    return nullptr;
  }
  auto& slot = views_[viewId];
  if (!slot) {
    slot = std::make_unique<View>();
    slot->client_ = this;
    slot->viewId_ = viewId;
  }
  return slot.get();
}

View* Client::AllocatePlayerView() {
  if (!room_ || local_.actorNumber <= 0 || nextViewCounter_ >= kViewIdsPerActor) return nullptr;
  // With 1000 ids per actor, actor 3 gets 3001, then 3002, and dividing by 1000 gives the owner
  // back, which HandleInstantiate checks. RemoveView does not free a number, so once the actor's
  // block is used up the method returns null until another room is entered.
  const int id = local_.actorNumber * kViewIdsPerActor + nextViewCounter_++;
  auto view = std::make_unique<View>();
  view->client_ = this;
  view->viewId_ = id;
  view->ownerActor_ = local_.actorNumber;
  View* raw = view.get();
  views_[id] = std::move(view);
  return raw;
}

View* Client::FindView(int viewId) {
  auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

void Client::RemoveView(int viewId) { views_.erase(viewId); }

bool Client::SendRpc(View& view, const std::string& method, RpcTarget target, ObjectArray args) {
  if (!room_) return false;
  if (offline_) {
    // Offline every target but the two Others kinds includes the local player, so the handler runs
    // inside this call. Online nothing runs here; handlers are then reached through HandleRpc.
    if (target != RpcTarget::Others && target != RpcTarget::OthersBuffered) {
      InvokeRpc(view.ViewID(), method, args, MessageInfo{local_.actorNumber, Time(), view.ViewID()});
    }
    return true;
  }
  Message rpc(Op::Rpc);
  rpc.Set(Param::ViewId, Value(static_cast<std::int32_t>(view.ViewID())))
      .Set(Param::Method, Value(method))
      .Set(Param::Args, Value(std::move(args)))
      .Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(target)));
  SendMessage(rpc, Delivery::Reliable);
  return true;
}

void Client::HandleRpc(const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const std::string* method = m.String(Param::Method);
  const ObjectArray* args = m.Array(Param::Args);
  const auto sender = m.Int(Param::Sender);
  if (!viewId || !method || !args || !sender) return Warn("dropped a malformed remote call");
  InvokeRpc(*viewId, *method, *args,
            MessageInfo{*sender, m.Double(Param::ServerTime).value_or(0.0), *viewId});
}

void Client::InvokeRpc(int viewId, const std::string& method, const ObjectArray& args,
                       const MessageInfo& info) {
  View* view = FindView(viewId);
  // Not necessarily an error at the sender: the call may arrive after the view's object was
  // destroyed here.
  if (!view) return Warn("remote call " + method + " for missing view " + std::to_string(viewId));
  auto it = view->rpcs_.find(method);
  if (it == view->rpcs_.end()) {
    return Warn("remote call " + method + " has no handler on view " + std::to_string(viewId));
  }
  const View::RpcHandler handler = it->second;  // the handler may unregister itself
  handler(args, info);
}

void Client::SerializeViews() {
  const double now = Now();
  const double period = 1.0 / serializationRate_;
  // The small tolerance absorbs rounding, so a frame that lands on its slot is not put off to the
  // next frame.
  if (now < nextSerialize_ - 1e-9) return;
  // The beat keeps its period whatever the frames' lengths: the next slot follows
  // this one, and slots a late frame missed are skipped rather than sent in a burst.
  const double behind = std::max(0.0, now - nextSerialize_);
  // At rate 10 the period is 0.1. With the slot at 5.00 and now at 5.02, floor(0.2) is 0 and the
  // next slot is 5.10. With now at 5.25, floor(2.5) is 2 and the next is 5.30, so 5.10 and 5.20
  // are passed over.
  nextSerialize_ += period * (std::floor(behind / period + 1e-9) + 1.0);
  // Ids are collected first and looked up one at a time, because serializers are game code and may
  // remove views, which would break a loop over views_.
  std::vector<int> mine;
  for (const auto& [id, view] : views_) {
    if (view->IsMine() && !view->observed_.empty() && view->synchronization != ViewSynchronization::Off) {
      mine.push_back(id);
    }
  }
  for (int id : mine) {
    View* view = FindView(id);
    if (!view) continue;
    ViewStream stream;
    const MessageInfo info{local_.actorNumber, Time(), id};
    stream.SetInfo(info);
    // Copied because a serializer may add or remove entries while the loop runs. It may also
    // remove the view itself, hence the second FindView before the view is used again.
    const auto observed = view->observed_;
    for (const auto& [observedId, serializer] : observed) serializer(stream, info);
    if (stream.Count() == 0) continue;  // writing nothing sends nothing
    view = FindView(id);
    if (!view) continue;
    ByteArray bytes = stream.TakeBytes();
    // In this mode a view whose bytes equal the last ones sent stays silent; the other modes send
    // on every beat.
    if (view->synchronization == ViewSynchronization::UnreliableOnChange && bytes == view->lastSent_)
      continue;
    const bool reliable = view->synchronization == ViewSynchronization::ReliableDeltaCompressed;
    Message data(Op::ViewData);
    data.Set(Param::ViewId, Value(static_cast<std::int32_t>(id)))
        .Set(Param::Data, Value(bytes))
        .Set(Param::Reliable, Value(reliable));
    // Moved only now, after the message has taken its own copy, because the move leaves bytes
    // without its content.
    view->lastSent_ = std::move(bytes);
    SendMessage(data, reliable ? Delivery::Reliable : Delivery::Unreliable);
  }
}

void Client::HandleView(const Message& m) {
  const auto viewId = m.Int(Param::ViewId);
  const ByteArray* data = m.Bytes(Param::Data);
  const auto sender = m.Int(Param::Sender);
  if (!viewId || !data || !sender) return Warn("dropped a malformed view message");
  View* view = FindView(*viewId);
  // Data for an unknown view is dropped without a warning, since unreliable data can arrive after
  // the object is gone. A view controlled here takes no state from others.
  if (!view || view->IsMine()) return;
  // Unreliable data may overtake a master switch; only the controller we know counts.
  if (view->ControllerActorNr() != *sender) return;
  const MessageInfo info{*sender, m.Double(Param::ServerTime).value_or(0.0), *viewId};
  std::optional<ViewStream> stream = ViewStream::ForReading(*data, info);
  if (!stream) return Warn("dropped a malformed stream of view " + std::to_string(*viewId));
  const auto observed = view->observed_;
  // The serializers share one stream and read it one after another, so both ends must register
  // them in the same order and each must read just what its counterpart wrote.
  for (const auto& [observedId, serializer] : observed) serializer(*stream, info);
}

// --- networked creation

engine::GameObject* Client::Instantiate(const std::string& resourcePath, glm::vec3 position,
                                        glm::quat rotation, std::uint8_t group, int viewCount) {
  // The same list is checked in HandleInstantiate, so a template appears on another client only if
  // that client allows it too.
  if (!allowedTemplates_.count(resourcePath)) {
    Warn("refused to instantiate " + resourcePath + ": not a networked template");
    return nullptr;
  }
  if (!room_) {
    Warn("instantiate " + resourcePath + " outside a room");
    return nullptr;
  }
  // The last value tells the hook that this client makes the object; HandleInstantiate passes
  // false.
  InstantiateData data{resourcePath, position, rotation, group, local_.actorNumber, {}, true};
  // A count of 0 or less still gives one view, because the first view id is the object's key in
  // netObjects_ and the id that Destroy takes.
  for (int i = 0; i < std::max(1, viewCount); ++i) {
    View* view = AllocatePlayerView();
    if (!view) return nullptr;
    data.viewIds.push_back(view->ViewID());
  }
  // The views exist by now, so the hook can find them by id. Without a hook the object is still
  // recorded and announced to the others, so a null result does not prove that nothing was made.
  engine::GameObject* go = instantiateHook_ ? instantiateHook_(data) : nullptr;
  netObjects_[data.viewIds.front()] = NetObject{resourcePath, local_.actorNumber, data.viewIds, go};
  if (!offline_) {
    ObjectArray ids;
    for (int id : data.viewIds) ids.emplace_back(static_cast<std::int32_t>(id));
    Message m(Op::Instantiate);
    m.Set(Param::Path, Value(resourcePath))
        .Set(Param::Position, Value(position))
        .Set(Param::Rotation, Value(rotation))
        .Set(Param::Group, Value(group))
        .Set(Param::ViewIds, Value(std::move(ids)));
    SendMessage(m, Delivery::Reliable);
  }
  return go;
}

void Client::HandleInstantiate(const Message& m) {
  const std::string* path = m.String(Param::Path);
  const ObjectArray* ids = m.Array(Param::ViewIds);
  const auto sender = m.Int(Param::Sender);
  const auto position = m.Vector(Param::Position);
  const auto rotation = m.Quaternion(Param::Rotation);
  if (!path || !ids || ids->empty() || !sender || !position || !rotation) {
    return Warn("dropped a malformed instantiation");
  }
  if (!allowedTemplates_.count(*path))
    return Warn("refused to instantiate " + *path + ": not a networked template");
  InstantiateData data{
      *path,   *position, *rotation, static_cast<std::uint8_t>(m.Int(Param::Group).value_or(0)),
      *sender, {},        false};
  for (const Value& v : *ids) {
    const auto id = IntOf(v);
    // An id belongs to the sender if its block number is the sender's actor number: 3002 / 1000 is
    // 3, so actor 3 may use it, while 4001 from actor 3 drops the whole message. The loop finishes
    // before the first view is made, so a dropped message leaves nothing behind.
    if (!id || *id / kViewIdsPerActor != *sender)
      return Warn("dropped an instantiation with foreign view ids");
    data.viewIds.push_back(*id);
  }
  // The object is already known by its first id; a repeat would replace its views and make a
  // second game object.
  if (netObjects_.count(data.viewIds.front())) return;
  for (int id : data.viewIds) {
    auto view = std::make_unique<View>();
    view->client_ = this;
    view->viewId_ = id;
    view->ownerActor_ = *sender;
    views_[id] = std::move(view);
  }
  engine::GameObject* go = instantiateHook_ ? instantiateHook_(data) : nullptr;
  netObjects_[data.viewIds.front()] = NetObject{*path, *sender, data.viewIds, go};
}

bool Client::Destroy(int viewId) {
  // The id must be the object's first view id, the key in netObjects_; its further ids give false.
  // A player may destroy its own objects, and the master anyone's.
  auto it = netObjects_.find(viewId);
  if (it == netObjects_.end() || (it->second.ownerActor != local_.actorNumber && !IsMasterClient()))
    return false;
  HandleDestroy(viewId);
  if (!offline_) {
    Message m(Op::Destroy);
    m.Set(Param::ViewId, Value(static_cast<std::int32_t>(viewId)));
    SendMessage(m, Delivery::Reliable);
  }
  return true;
}

void Client::HandleDestroy(int viewId) {
  auto it = netObjects_.find(viewId);
  if (it == netObjects_.end()) return;
  // The record leaves the map before the teardown, so if that leads back here for the same id,
  // nothing is found and nothing is destroyed twice.
  NetObject object = std::move(it->second);
  netObjects_.erase(it);
  for (int id : object.viewIds) views_.erase(id);
  if (engine::GameObject* go = object.object.Get()) engine::Destroy(go);
}

// --- networked scenes

bool Client::LoadLevel(int sceneIndex) {
  if (!allowedScenes_.count(sceneIndex)) {
    Warn("refused to load scene " + std::to_string(sceneIndex) + ": not a scene a room may load");
    return false;
  }
  if (!sceneLoader_) {
    Warn("no scene loader to load scene " + std::to_string(sceneIndex));
    return false;
  }
  // The master publishes the scene as a room property, which the others follow through
  // ApplyRoomScene if they sync scenes; offline it is written straight into the room. For anyone
  // else this is just a local load.
  if (room_ && IsMasterClient()) {
    roomScene_ = sceneIndex;
    Hashtable props;
    props.Set(Value(kRoomSceneKey), Value(static_cast<std::int32_t>(sceneIndex)));
    if (offline_) {
      room_->properties_.Set(Value(kRoomSceneKey), Value(static_cast<std::int32_t>(sceneIndex)));
    } else {
      SendRoomProperties(props, nullptr, false, false);
    }
  }
  // From here until SceneLoaded, incoming frames are held and views send nothing. It is set before
  // the loader runs, because a loader that finishes inside the call would otherwise have its
  // SceneLoaded overwritten, and the frames would stay held.
  sceneLoading_ = true;
  loadedScene_ = sceneIndex;
  sceneLoader_(sceneIndex);
  return true;
}

void Client::ApplyRoomScene() {
  // Needs a room; both callers test room_ first.
  const Value* scene = room_->properties_.Find(kRoomSceneKey);
  const auto index = scene ? IntOf(*scene) : std::nullopt;
  if (!index) return;
  roomScene_ = *index;
  // The scene is loaded or loading already, so a repeated key does not start it again.
  if (*index == loadedScene_) return;
  // The index comes from the room's properties, so it must pass the same list as one given to
  // LoadLevel.
  if (!allowedScenes_.count(*index)) {
    return Warn("refused to load scene " + std::to_string(*index) + ": not a scene a room may load");
  }
  if (!sceneLoader_) return Warn("no scene loader to load scene " + std::to_string(*index));
  sceneLoading_ = true;
  loadedScene_ = *index;
  sceneLoader_(*index);
}

// Has to be called once the scene is up. It replays nothing itself: the next Service hands out the
// held frames in order before it takes new ones.
void Client::SceneLoaded() { sceneLoading_ = false; }

}  // namespace tarn::platform::mp
