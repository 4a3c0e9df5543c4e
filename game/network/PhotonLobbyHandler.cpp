/*
 * Passes the room client's callbacks on to any number of listeners through one registered target.
 * While the hub is enabled the client calls its overrides; each runs the base version and then
 * raises the matching event in HubState, except the room list, which is handed to the lobby
 * manager directly. PhotonEventListener is the receiving end: enabling it ties its virtual
 * handlers to those events, and disabling it releases them. An event raised while a listener is
 * disabled is not replayed to it later.
 */
#include "game/network/PhotonLobbyHandler.h"

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "game/core/services/AdditionalParamsService.h"
#include "game/network/PhotonLobbyManager.h"
#include "platform/multiplayer/Network.h"

namespace tarn {

namespace {

namespace mp = platform::mp;

// One set of events shared by all hubs and listeners. Because it lives outside the component, a
// listener can subscribe before a hub exists or after one has been replaced.
struct HubState {
  engine::Ref<PhotonLobbyHandler> instance;
  engine::Event<> connectedToMaster;
  engine::Event<> connected;
  engine::Event<> joinedLobby;
  engine::Event<> leftLobby;
  engine::Event<> joinedRoom;
  PhotonLobbyHandler::FailureEvent joinRandomFailed;
  PhotonLobbyHandler::FailureEvent joinRoomFailed;
  engine::Event<> leftRoom;
  engine::Event<> playerEntered;
  engine::Event<> playerLeft;
  engine::Event<const mp::EventData&> event;
  engine::Event<mp::DisconnectCause> disconnected;
  PhotonLobbyHandler::FailureEvent createRoomFailed;
};
HubState& Hub() { return engine::Statics<HubState>(); }

// Skips the call when nobody listens. The arguments go on by reference, so a handler that wants to
// keep a message or event data beyond the call must copy it.
template <class E, class... A>
void Raise(const E& event, const A&... args) {
  if (event.HasSubscribers()) event.Invoke(args...);
}

}  // namespace

PhotonLobbyHandler* PhotonLobbyHandler::Instance() {
  HubState& state = Hub();
  // The scene is searched again whenever the cached reference is empty, so a hub from a newly
  // loaded scene is picked up on the next call.
  if (!state.instance) state.instance = engine::FindObjectOfType<PhotonLobbyHandler>();
  if (!state.instance) engine::Debug::LogError("PhotonLobbyHandler instance not found in scene.");
  return state.instance.Get();
}

// These accessors return the stored event itself, not a copy: subscribing through them and raising
// in the callbacks below act on the same object.
engine::Event<>& PhotonLobbyHandler::OnConnectedToMaster_() { return Hub().connectedToMaster; }
engine::Event<>& PhotonLobbyHandler::OnConnected_() { return Hub().connected; }
engine::Event<>& PhotonLobbyHandler::OnJoinedLobby_() { return Hub().joinedLobby; }
engine::Event<>& PhotonLobbyHandler::OnLeftLobby_() { return Hub().leftLobby; }
engine::Event<>& PhotonLobbyHandler::OnJoinedRoom_() { return Hub().joinedRoom; }
PhotonLobbyHandler::FailureEvent& PhotonLobbyHandler::OnJoinRandomFailed_() { return Hub().joinRandomFailed; }
PhotonLobbyHandler::FailureEvent& PhotonLobbyHandler::OnJoinRoomFailed_() { return Hub().joinRoomFailed; }
engine::Event<>& PhotonLobbyHandler::OnLeftRoom_() { return Hub().leftRoom; }
engine::Event<>& PhotonLobbyHandler::OnPlayerEnteredRoom_() { return Hub().playerEntered; }
engine::Event<>& PhotonLobbyHandler::OnPlayerLeftRoom_() { return Hub().playerLeft; }
engine::Event<const mp::EventData&>& PhotonLobbyHandler::OnEvent_() { return Hub().event; }
engine::Event<mp::DisconnectCause>& PhotonLobbyHandler::OnDisconnected_() { return Hub().disconnected; }
PhotonLobbyHandler::FailureEvent& PhotonLobbyHandler::OnCreateRoomFailed_() { return Hub().createRoomFailed; }

// Looks the current mode up in _offlineModes. With the default list Career gives true, while
// Online, Race and None give false because they are not listed.
bool PhotonLobbyHandler::IsCurrentModeOffline() const {
  return std::find(_offlineModes.begin(), _offlineModes.end(), AdditionalParamsService::CurrentMode()) !=
         _offlineModes.end();
}

// Registration follows the enabled state, so a disabled hub publishes nothing and all its
// listeners fall silent with it.
void PhotonLobbyHandler::OnEnable() { mp::Network::AddCallbackTarget(this); }
void PhotonLobbyHandler::OnDisable() { mp::Network::RemoveCallbackTarget(this); }

void PhotonLobbyHandler::OnConnected() {
  CallbackTarget::OnConnected();
  Raise(OnConnected_());
}
void PhotonLobbyHandler::OnLeftRoom() {
  CallbackTarget::OnLeftRoom();
  Raise(OnLeftRoom_());
}
void PhotonLobbyHandler::OnJoinRoomFailed(short returnCode, const std::string& message) {
  CallbackTarget::OnJoinRoomFailed(returnCode, message);
  Raise(OnJoinRoomFailed_(), returnCode, message);
}
void PhotonLobbyHandler::OnJoinedLobby() {
  CallbackTarget::OnJoinedLobby();
  Raise(OnJoinedLobby_());
}
void PhotonLobbyHandler::OnLeftLobby() {
  CallbackTarget::OnLeftLobby();
  Raise(OnLeftLobby_());
}
void PhotonLobbyHandler::OnDisconnected(mp::DisconnectCause cause) {
  CallbackTarget::OnDisconnected(cause);
  Raise(OnDisconnected_(), cause);
}
void PhotonLobbyHandler::OnRoomListUpdate(const std::vector<mp::RoomInfo>& rooms) {
  CallbackTarget::OnRoomListUpdate(rooms);
  // A list that comes in another mode, or while no lobby manager is in the scene, is dropped and
  // not kept for later.
  if (!AdditionalParamsService::IsCurrentMode(ModeType::Online)) return;
  if (PhotonLobbyManager* lobby = PhotonLobbyManager::Instance()) lobby->OnRoomListUpdate(rooms);
}
void PhotonLobbyHandler::OnJoinedRoom() {
  CallbackTarget::OnJoinedRoom();
  Raise(OnJoinedRoom_());
}
// The player is not passed on. A subscriber learns that somebody came and has to ask the network
// for the room's present state.
void PhotonLobbyHandler::OnPlayerEnteredRoom(const mp::Player& player) {
  CallbackTarget::OnPlayerEnteredRoom(player);
  Raise(OnPlayerEnteredRoom_());
}
void PhotonLobbyHandler::OnPlayerLeftRoom(const mp::Player& player) {
  CallbackTarget::OnPlayerLeftRoom(player);
  Raise(OnPlayerLeftRoom_());
}
void PhotonLobbyHandler::OnJoinRandomFailed(short returnCode, const std::string& message) {
  CallbackTarget::OnJoinRandomFailed(returnCode, message);
  Raise(OnJoinRandomFailed_(), returnCode, message);
}
void PhotonLobbyHandler::OnConnectedToMaster() {
  CallbackTarget::OnConnectedToMaster();
  Raise(OnConnectedToMaster_());
}
void PhotonLobbyHandler::OnEvent(const mp::EventData& data) {
  CallbackTarget::OnEvent(data);
  Raise(OnEvent_(), data);
}
void PhotonLobbyHandler::OnCreateRoomFailed(short returnCode, const std::string& message) {
  CallbackTarget::OnCreateRoomFailed(returnCode, message);
  Raise(OnCreateRoomFailed_(), returnCode, message);
}

// A subclass that overrides OnEnable or OnDisable has to call the base version as well, or its
// handlers are not subscribed or not released.
void PhotonEventListener::OnEnable() {
  using Hub = PhotonLobbyHandler;
  _subscriptions.clear();
  // The lambdas call virtual handlers, so a subclass's override runs without subscribing anything
  // itself. They capture a plain this, which is why the subscriptions must be reset before the
  // component is gone.
  _subscriptions.push_back(Hub::OnConnectedToMaster_().Subscribe([this] { OnConnectedToMaster(); }));
  _subscriptions.push_back(Hub::OnConnected_().Subscribe([this] { OnConnected(); }));
  _subscriptions.push_back(Hub::OnJoinedLobby_().Subscribe([this] { OnJoinedLobby(); }));
  _subscriptions.push_back(Hub::OnLeftLobby_().Subscribe([this] { OnLeftLobby(); }));
  _subscriptions.push_back(Hub::OnJoinedRoom_().Subscribe([this] { OnJoinedRoom(); }));
  _subscriptions.push_back(Hub::OnJoinRandomFailed_().Subscribe(
      [this](short code, const std::string& message) { OnJoinRandomFailed(code, message); }));
  _subscriptions.push_back(Hub::OnLeftRoom_().Subscribe([this] { OnLeftRoom(); }));
  _subscriptions.push_back(
      Hub::OnDisconnected_().Subscribe([this](mp::DisconnectCause cause) { OnDisconnected(cause); }));
  // Both parameters are forwarded unchanged; the code lets a handler tell one refusal from
  // another, such as a wrong password.
  _subscriptions.push_back(Hub::OnJoinRoomFailed_().Subscribe(
      [this](short code, const std::string& message) { OnJoinRoomFailed(code, message); }));
  _subscriptions.push_back(Hub::OnPlayerEnteredRoom_().Subscribe([this] { OnPlayerEnteredRoom(); }));
  _subscriptions.push_back(Hub::OnPlayerLeftRoom_().Subscribe([this] { OnPlayerLeftRoom(); }));
  _subscriptions.push_back(Hub::OnEvent_().Subscribe([this](const mp::EventData& data) { OnEvent(data); }));
  _subscriptions.push_back(Hub::OnCreateRoomFailed_().Subscribe(
      [this](short code, const std::string& message) { OnCreateRoomFailed(code, message); }));
}

void PhotonEventListener::OnDisable() {
  // Front to back: the same order as they were added.
  for (engine::Subscription& subscription : _subscriptions) subscription.Reset();
  _subscriptions.clear();
}

}  // namespace tarn
