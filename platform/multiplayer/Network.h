/*
 * Passes static calls straight to one client and hands its answers back unchanged, adding no
 * checks, caching or state. The client is looked up afresh on each call, so two calls made under
 * different current applications reach different clients. References, pointers and events returned
 * here therefore belong to the client that was current at that moment. Code that keeps one across
 * a change of application goes on using the earlier client.
 */
#pragma once

// The static face of the room client: every call reaches the current
// engine::Application's own Client, so several applications in one process are
// several players. The client is made on first use and services itself as a frame
// step of its application (after Update and the routines), so callbacks arrive
// while the application ticks.

#include <string>

#include "platform/multiplayer/Client.h"

namespace tarn::platform::mp {

class Network {
 public:
  // The current application's client (made on first use).
  static Client& client();

  // A mutable reference: writing through it changes the client's settings directly, with no setter
  // in between.
  static ServerSettings& settings() { return client().settings(); }
  static void SetTransportFactory(Client::TransportFactory factory) {
    client().SetTransportFactory(std::move(factory));
  }
  static bool ConnectUsingSettings() { return client().ConnectUsingSettings(); }
  static bool ConnectToRegion(const std::string& region) { return client().ConnectToRegion(region); }
  static bool ConnectToBestCloudServer() { return client().ConnectToBestCloudServer(); }
  static void Disconnect() { client().Disconnect(); }
  static bool OfflineMode() { return client().OfflineMode(); }
  static void SetOfflineMode(bool offline) { client().SetOfflineMode(offline); }
  // Reads and writes a plain public field of the client, unlike the neighbouring pairs, which go
  // through its methods.
  static bool AutomaticallySyncScene() { return client().automaticallySyncScene; }
  static void SetAutomaticallySyncScene(bool sync) { client().automaticallySyncScene = sync; }
  static int SendRate() { return client().SendRate(); }
  static void SetSendRate(int rate) { client().SetSendRate(rate); }
  static int SerializationRate() { return client().SerializationRate(); }
  static void SetSerializationRate(int rate) { client().SetSerializationRate(rate); }
  // Returned by reference, so take a copy if the text must outlast the client or a later change of
  // version.
  static const std::string& GameVersion() { return client().GameVersion(); }
  static void SetGameVersion(std::string version) { client().SetGameVersion(std::move(version)); }
  static const std::string& NickName() { return client().NickName(); }
  static void SetNickName(std::string nickName) { client().SetNickName(std::move(nickName)); }

  static bool IsConnected() { return client().IsConnected(); }
  static bool IsConnectedAndReady() { return client().IsConnectedAndReady(); }
  static bool InLobby() { return client().InLobby(); }
  static bool InRoom() { return client().InRoom(); }
  static ClientState NetworkClientState() { return client().NetworkClientState(); }
  // The client's own event, not a copy: a handler added here hears only the client that was
  // current when it subscribed.
  static engine::Event<ClientState, ClientState>& StateChanged() { return client().StateChanged; }
  static const std::string& CloudRegion() { return client().CloudRegion(); }
  static int GetPing() { return client().GetPing(); }
  static int RoundTripTimeVariance() { return client().RoundTripTimeVariance(); }
  static int ResentReliableCommands() { return client().ResentReliableCommands(); }
  static double Time() { return client().Time(); }

  static bool JoinLobby() { return client().JoinLobby(); }
  static bool LeaveLobby() { return client().LeaveLobby(); }
  static bool CreateRoom(const std::string& name, const RoomOptions& options = {}) {
    return client().CreateRoom(name, options);
  }
  static bool JoinRoom(const std::string& name, const std::string& password = {}) {
    return client().JoinRoom(name, password);
  }
  static bool JoinRandomRoom() { return client().JoinRandomRoom(); }
  static bool LeaveRoom(bool becomeInactive = false) { return client().LeaveRoom(becomeInactive); }
  // Null when there is no room, so test it before use, as NetworkView does when it looks up a
  // player.
  static Room* CurrentRoom() { return client().CurrentRoom(); }

  static const Player& LocalPlayer() { return client().LocalPlayer(); }
  // Returned by value: the list is a snapshot, and changing its entries does not change the room's
  // players.
  static std::vector<Player> PlayerList() { return client().PlayerList(); }
  static std::vector<Player> PlayerListOthers() { return client().PlayerListOthers(); }
  // A pointer where LocalPlayer() gives a reference, so callers have to allow for null.
  static const Player* MasterClient() { return client().MasterClient(); }
  static bool IsMasterClient() { return client().IsMasterClient(); }
  static bool SetMasterClient(int actorNumber) { return client().SetMasterClient(actorNumber); }

  // `content` is taken by value and moved on, so a caller done with a large value can move it in
  // and avoid a copy. Delivery is reliable unless `send` says otherwise.
  static bool RaiseEvent(std::uint8_t code, Value content, const RaiseEventOptions& options = {},
                         SendOptions send = SendOptions::Reliable()) {
    return client().RaiseEvent(code, std::move(content), options, send);
  }
  static engine::Event<const EventData&>& EventReceived() { return client().EventReceived; }

  // Null when the client has no such view. NetworkView repeats this lookup by id at each use
  // instead of keeping the pointer, since the client may drop a view at any time.
  static View* FindView(int viewId) { return client().FindView(viewId); }
  static engine::GameObject* Instantiate(const std::string& resourcePath, glm::vec3 position,
                                         glm::quat rotation, std::uint8_t group = 0) {
    return client().Instantiate(resourcePath, position, rotation, group);
  }
  static bool LoadLevel(int sceneIndex) { return client().LoadLevel(sceneIndex); }
  static void SceneLoaded() { client().SceneLoaded(); }
  static bool IsMessageQueueRunning() { return client().IsMessageQueueRunning(); }
  static void SetIsMessageQueueRunning(bool running) { client().SetIsMessageQueueRunning(running); }

  // The raw pointer hands over no ownership: the caller keeps the target alive while it is
  // registered. Removal must happen under the same current application as the adding, or it
  // reaches another client.
  static void AddCallbackTarget(CallbackTarget* target) { client().AddCallbackTarget(target); }
  static void RemoveCallbackTarget(CallbackTarget* target) { client().RemoveCallbackTarget(target); }
};

}  // namespace tarn::platform::mp
