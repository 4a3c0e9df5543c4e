// The client's life: connecting, time sync, offline mode and sending.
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

// --- Client: life and connection

Client::Client() : app_(engine::Application::Current()) {}

// Closes a live transport first, since the handlers it was given in BeginConnect capture this
// client.
Client::~Client() {
  if (transport_) transport_->Disconnect();
}

// An installed clock wins over the application's unscaled time; with neither, time stands at 0.
// Time sync and the limit on peer warnings both read it.
double Client::Now() const {
  if (clock_) return clock_();
  return app_ ? app_->time().unscaledTime : 0.0;
}

// Null and already registered targets are ignored, so a target added twice still gets a callback
// once.
void Client::AddCallbackTarget(CallbackTarget* target) {
  if (target && std::find(targets_.begin(), targets_.end(), target) == targets_.end())
    targets_.push_back(target);
}

void Client::RemoveCallbackTarget(CallbackTarget* target) { std::erase(targets_, target); }

// Setting the current state again raises no event. The new value is stored before StateChanged
// runs, so a listener that reads the state sees the one it is told about.
void Client::SetState(ClientState state) {
  if (state == state_) return;
  const ClientState previous = state_;
  state_ = state;
  StateChanged.Invoke(previous, state);
}

// Warnings a peer can provoke pass a limiter keyed by kind. The next line let through also reports
// how many of its kind were held back, so the log stays short without hiding the volume.
void Client::WarnFromPeer(const std::string& kind, const std::string& line) {
  std::uint64_t heldBack = 0;
  if (!peerLog_.Allow(kind, Now(), &heldBack)) return;
  Warn(line + (heldBack > 0 ? " (" + std::to_string(heldBack) + " more like it were not logged)" : ""));
}

// The cut name is kept in three places: nickName_ for the next Hello, local_, and this player's
// row in the room if there is one. The server is told only on a ready connection; a name set
// before connecting travels with Hello.
void Client::SetNickName(std::string nickName) {
  nickName_ = CutNickName(std::move(nickName));
  local_.nickName = nickName_;
  if (Player* me = FindPlayer(local_.actorNumber)) me->nickName = nickName_;
  if (transport_ && IsConnectedAndReady() && !offline_) {
    Message set(Op::SetNickName);
    set.Set(Param::NickName, Value(nickName_));
    SendMessage(set, Delivery::Reliable);
  }
}

bool Client::ConnectUsingSettings() { return BeginConnect(settings_.fixedRegion); }
bool Client::ConnectToRegion(const std::string& region) { return BeginConnect(region); }
bool Client::ConnectToBestCloudServer() { return BeginConnect({}); }

bool Client::BeginConnect(const std::string& region) {
  if (offline_) {
    Warn("connect ignored in offline mode");
    return false;
  }
  // One connection at a time: a new one starts only with no transport held and from PeerCreated or
  // Disconnected.
  if (transport_ || (state_ != ClientState::PeerCreated && state_ != ClientState::Disconnected)) return false;
  if (!transportFactory_) {
    engine::Debug::LogError(std::string(kLog) + "no transport to connect with");
    return false;
  }
  transport_ = transportFactory_(settings_);
  if (!transport_) return false;
  requestedRegion_ = region;
  requestedDisconnect_ = false;
  lastCause_ = DisconnectCause::None;
  // The state must change before Connect is called: a failure while still ConnectingToMaster is
  // what OnTransportDisconnected reports as ExceptionOnConnect.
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
  Message hello(Op::Hello);
  hello.Set(Param::Version, Value(settings_.appVersion + "_" + gameVersion_))
      .Set(Param::NickName, Value(nickName_))
      .Set(Param::Region, Value(requestedRegion_))
      .Set(Param::ClientTime, Value(Now()))
      .Set(Param::Encoding, Value(kViewFrameEncoding));
  SendMessage(hello, Delivery::Reliable);
}

// The cause is settled before any state changes, in order of priority: the caller's own cause, a
// requested disconnect, a failure while connecting, a close by the server, then a timeout. So a
// server that closes during ConnectingToMaster yields ExceptionOnConnect, not
// DisconnectByServerLogic.
void Client::OnTransportDisconnected(const std::string& reason, std::optional<DisconnectCause> given) {
  const DisconnectCause cause = given                  ? *given
                                : requestedDisconnect_ ? DisconnectCause::DisconnectByClientLogic
                                : state_ == ClientState::ConnectingToMaster
                                    ? DisconnectCause::ExceptionOnConnect
                                : reason == kClosedByServer ? DisconnectCause::DisconnectByServerLogic
                                                            : DisconnectCause::ServerTimeout;
  // This may run inside the transport's own callback, so the object is parked rather than
  // destroyed; Service frees it at the end of its pass.
  if (transport_) retired_.push_back(std::move(transport_));
  if (cause != DisconnectCause::DisconnectByClientLogic) Warn("disconnected: " + reason);
  // The room goes first, so targets hear OnLeftRoom before OnDisconnected.
  if (room_) LeaveLocalRoom(true);
  lastCause_ = cause;
  SetState(ClientState::Disconnected);
  ForTargets([cause](CallbackTarget* t) { t->OnDisconnected(cause); });
}

// Offline there is no transport to report the end, so the teardown is done here. Online,
// requestedDisconnect_ is set before closing so that the cause comes out as
// DisconnectByClientLogic.
void Client::Disconnect() {
  if (offline_) {
    if (room_) LeaveLocalRoom(true);
    offline_ = false;
    lastCause_ = DisconnectCause::DisconnectByClientLogic;
    SetState(ClientState::Disconnected);
    ForTargets([](CallbackTarget* t) { t->OnDisconnected(DisconnectCause::DisconnectByClientLogic); });
    return;
  }
  if (!transport_) return;
  requestedDisconnect_ = true;
  transport_->Disconnect();
  OnTransportDisconnected("disconnected by the client");
}

// Going offline drops the connection and the room without raising OnLeftRoom, then reports
// ConnectedToMaster so that game code proceeds as it would online. Going back ends in
// Disconnected, and BeginConnect accepts that state.
void Client::SetOfflineMode(bool offline) {
  if (offline == offline_) return;
  if (offline) {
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
  if (room_) LeaveLocalRoom(true);
  offline_ = false;
  SetState(ClientState::Disconnected);
}

bool Client::IsConnected() const {
  if (offline_) return true;
  return transport_ && state_ != ClientState::ConnectingToMaster && state_ != ClientState::Disconnected &&
         state_ != ClientState::PeerCreated;
}

// Narrower than IsConnected: transitional states such as Joining and Leaving count as connected
// but not ready, and Service sends no time sync or view data during them.
bool Client::IsConnectedAndReady() const {
  if (offline_) return true;
  return transport_ && (state_ == ClientState::ConnectedToMaster || state_ == ClientState::JoinedLobby ||
                        state_ == ClientState::Joined);
}

int Client::GetPing() const { return transport_ ? transport_->RoundTripMs() : 0; }
int Client::RoundTripTimeVariance() const {
  return !offline_ && transport_ ? transport_->RoundTripVarianceMs() : 0;
}
int Client::ResentReliableCommands() const {
  return !offline_ && transport_ ? transport_->ResentReliableCommands() : 0;
}

// Local clock plus the offset learned from Welcome and TimeSync; offline the local clock is the
// room's clock.
double Client::Time() const { return Now() + (offline_ ? 0.0 : serverTimeOffset_); }

// Without a transport the message is dropped silently, so callers that must report failure check
// the connection first.
void Client::SendMessage(const Message& message, Delivery delivery) {
  if (!transport_) return;
  const ByteArray frame = EncodeMessage(message);
  transport_->Send(frame, delivery);
}

}  // namespace tarn::platform::mp
