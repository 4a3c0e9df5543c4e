// Frames from the server to callbacks, events and streams, on the main thread.
#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"
#include "platform/multiplayer/internal/ClientShared.h"

namespace tarn::platform::mp {

using namespace client_detail;

// --- Service and dispatch

void Client::Service() {
  // Frames held during a scene load or a paused queue are replayed in arrival order before new
  // ones are read. The conditions are tested again for each frame because a dispatched one may
  // itself start a scene load, and the rest must then wait.
  while (!held_.empty() && queueRunning_ && !sceneLoading_) {
    // The frame is moved out and popped before dispatch, because a handler may leave the room and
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
  // Handlers called from here can move transport_ into retired_. The raw pointer stays valid
  // through that, since retired_ is emptied only at the end of this method.
  if (ClientTransport* transport = transport_.get()) transport->Service();
  // The transport is tested again because servicing it may just have ended the connection.
  if (transport_ && IsConnectedAndReady()) {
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
  // No transport code is on the stack from this method any more, so the parked transports can be
  // destroyed.
  retired_.clear();
}

// A frame is also held when older ones are still waiting, even if the queue runs again;
// dispatching it at once would overtake them. The bytes are copied because the span belongs to the
// caller.
void Client::OnFrame(std::span<const std::uint8_t> frame) {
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

// Works in two stages. The first switch handles connection, lobby and join messages, which need no
// room; whatever it doesn't know falls through to the second, which may use room_ freely because
// the check between them has passed.
void Client::Dispatch(const Message& m) {
  switch (m.op) {
    case Op::Welcome: {
      const std::string* region = m.String(Param::Region);
      const auto serverTime = m.Double(Param::ServerTime);
      const auto sentAt = m.Double(Param::ClientTime);
      if (!region || !serverTime || !sentAt) return Warn("dropped a malformed Welcome");
      // A Welcome without an encoding compares unequal as well, so it is turned away like a wrong
      // one and shown as encoding 0.
      if (m.Int(Param::Encoding) != kViewFrameEncoding) {
        // Every view frame of the room would be misread: better no room at all.
        if (transport_) transport_->Disconnect();
        OnTransportDisconnected("the server packs view frames otherwise (encoding " +
                                    std::to_string(m.Int(Param::Encoding).value_or(0)) + ", ours " +
                                    std::to_string(kViewFrameEncoding) + ")",
                                DisconnectCause::InvalidVersion);
        return;
      }
      region_ = *region;
      regionList_.clear();
      if (const ObjectArray* regions = m.Array(Param::Regions)) {
        for (const Value& r : *regions) {
          if (const std::string* s = r.As<std::string>()) regionList_.push_back(*s);
        }
      }
      // Half the round trip is taken as the reply's travel time. Sent at 10.0 and answered at 10.2
      // with server time 500.0, the offset is 500.0 + 0.1 - 10.2 = 489.9, so Time() gives 500.1 at
      // that moment.
      serverTimeOffset_ = *serverTime + (Now() - *sentAt) / 2.0 - Now();
      // Welcome already carried a time sample, so the first periodic sync waits a full period.
      lastTimeSync_ = Now();
      SetState(ClientState::ConnectedToMaster);
      ForTargets([&](CallbackTarget* t) { t->OnRegionListReceived(regionList_); });
      ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
      return;
    }
    case Op::TimeSync: {
      const auto serverTime = m.Double(Param::ServerTime);
      const auto sentAt = m.Double(Param::ClientTime);
      if (!serverTime || !sentAt) return Warn("dropped a malformed TimeSync");
      // The server echoes the client's send time, so no table of pending syncs is needed. Each
      // reply replaces the offset outright, without smoothing, and Time() can therefore step a
      // little either way.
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
      // Each row is a change, not the whole list: the old entry of that name is erased, then added
      // again unless the row marks it removed. Targets receive only the changed rows, removals
      // included; rows that don't parse are skipped.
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
      // A failed join returns to where it began, as noted in joinFromLobby_ when the request was
      // sent.
      SetState(joinFromLobby_ ? ClientState::JoinedLobby : ClientState::ConnectedToMaster);
      const Op op = static_cast<Op>(*kind);
      // The server names the request that failed, which picks the callback; any kind other than
      // CreateRoom or JoinRandom is reported as a failed JoinRoom.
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
      // Tested after LeaveLocalRoom because its callback may have changed the state. Joined is
      // accepted too, for a departure this client did not ask for.
      if (state_ == ClientState::Leaving || state_ == ClientState::Joined) {
        // As with the hosted service, leaving a room lands back on the master server.
        SetState(ClientState::ConnectedToMaster);
        ForTargets([](CallbackTarget* t) { t->OnConnectedToMaster(); });
      }
      return;
    case Op::Refused:
      WarnFromPeer("refused " + std::to_string(m.Int(Param::Kind).value_or(-1)),
                   "the server refused a request: " +
                       QuotePeerText(m.String(Param::Message) ? *m.String(Param::Message) : std::string()));
      // A refused Hello means the connection never becomes usable, so it is closed with a cause of
      // its own; other refusals are only logged.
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
      // A repeated join is ignored, which keeps actor numbers unique in the player list.
      if (FindPlayer(player->actorNumber)) return;
      room_->players_.push_back(*player);
      RefreshPlayerFlags();
      // Refreshing sorts the list, so the player is looked up again by actor number. Targets get a
      // copy because a callback may change the list or leave the room.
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
      // MergeInto updates the room's table and returns what changed; targets and the scene check
      // below work from that, not from everything the server sent.
      const Hashtable changed = MergeInto(room_->properties_, *props);
      if (auto open = m.Bool(Param::IsOpen)) room_->isOpen_ = *open;
      if (auto visible = m.Bool(Param::IsVisible)) room_->isVisible_ = *visible;
      if (!changed.empty()) ForTargets([&](CallbackTarget* t) { t->OnRoomPropertiesUpdate(changed); });
      // The callback above may have left the room, so room_ is tested again. The master is
      // excluded because it starts its own load in LoadLevel.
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
      // local_ keeps its own copy of this player's properties and has to follow the room's row.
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

// --- events

bool Client::RaiseEvent(std::uint8_t code, Value content, const RaiseEventOptions& options,
                        SendOptions send) {
  if (!room_) return false;
  if (offline_) {
    // The only offline player is actor 1, so the event comes back if the target list names 1 or,
    // without a list, if the receivers aren't Others. Targets {2, 3} deliver nothing, yet the call
    // still succeeds.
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
  // Targets are sent only when given; without them the receiver group decides alone.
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
  // The range is checked before narrowing to a byte; otherwise code 257 would pass as event 1.
  if (!code || !sender || *code < 0 || *code > 255) return Warn("dropped a malformed event");
  const auto byteCode = static_cast<std::uint8_t>(*code);
  // Codes reserved for the master are checked against the current master's actor number, so
  // another player can't raise them here. The warning is limited per code, so a flood of them
  // doesn't fill the log.
  if (masterOnlyCodes_.count(byteCode) && *sender != room_->masterActor_) {
    WarnFromPeer("forged event " + std::to_string(*code), "dropped event " + std::to_string(*code) +
                                                              " from actor " + std::to_string(*sender) +
                                                              ": only the master client sends it");
    return;
  }
  // Content and time are optional: a missing content becomes an empty Value and a missing time 0.
  EventData data{byteCode, *sender, m.Get(Param::Content) ? *m.Get(Param::Content) : Value(),
                 m.Double(Param::ServerTime).value_or(0.0)};
  DeliverEvent(data);
}

// Shared by server events and offline ones: callback targets hear the event first, then the
// EventReceived listeners.
void Client::DeliverEvent(const EventData& data) {
  ForTargets([&](CallbackTarget* t) { t->OnEvent(data); });
  EventReceived.Invoke(data);
}

}  // namespace tarn::platform::mp
