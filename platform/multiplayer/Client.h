#pragma once

// The room client: one per application, reached by the game through the Network
// facade (Network.h). It speaks the room protocol (Protocol.h) to a RoomServer over
// a ClientTransport (loopback in tests, ENet to tarn-server), or runs a local room
// with no server at all in offline mode.
//
// Dispatch: every callback, event, remote call and view stream is delivered on the
// main thread from Service(). The facade's client registers Service() as a frame
// step of its application, so ticking the application is enough; a client made
// by hand must have Service() called by its owner.

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "platform/multiplayer/CallbackTarget.h"
#include "platform/multiplayer/PeerText.h"
#include "platform/multiplayer/Room.h"
#include "platform/multiplayer/RoomTypes.h"
#include "platform/multiplayer/Transport.h"
#include "platform/multiplayer/Value.h"
#include "platform/multiplayer/View.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::engine {
class Application;
}

namespace tarn::platform::mp {

// Where the client connects; the transport factory reads host and port.
struct ServerSettings {
  std::string appVersion = "1";
  std::string fixedRegion;  // empty: the best region
  std::string host = "127.0.0.1";
  std::uint16_t port = 5055;
};

class Client {
 public:
  using TransportFactory = std::function<std::unique_ptr<ClientTransport>(const ServerSettings&)>;
  using InstantiateHook = std::function<engine::GameObject*(const InstantiateData&)>;
  using SceneLoader = std::function<void(int sceneIndex)>;

  Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  // Delivers what has arrived and runs callbacks, view serialisation and time sync.
  void Service();

  // The local clock the server time is kept against; defaults to the current
  // application's unscaled time (tests drive it with their frames).
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

  // --- settings and connection
  void SetTransportFactory(TransportFactory factory) { transportFactory_ = std::move(factory); }
  ServerSettings& settings() { return settings_; }
  bool ConnectUsingSettings();  // fixed region, else best region
  bool ConnectToRegion(const std::string& region);
  bool ConnectToBestCloudServer();
  void Disconnect();
  // Switching it on drops any connection and raises connected-to-master at once.
  void SetOfflineMode(bool offline);
  bool OfflineMode() const { return offline_; }
  bool automaticallySyncScene = false;
  void SetSendRate(int perSecond) { sendRate_ = perSecond > 0 ? perSecond : 1; }
  int SendRate() const { return sendRate_; }
  void SetSerializationRate(int perSecond) { serializationRate_ = perSecond > 0 ? perSecond : 1; }
  int SerializationRate() const { return serializationRate_; }
  const std::string& GameVersion() const { return gameVersion_; }
  void SetGameVersion(std::string version) { gameVersion_ = std::move(version); }
  const std::string& NickName() const { return nickName_; }
  void SetNickName(std::string nickName);

  // --- state
  bool IsConnected() const;
  bool IsConnectedAndReady() const;  // offline counts as ready
  bool InLobby() const { return state_ == ClientState::JoinedLobby; }
  bool InRoom() const { return room_ != nullptr; }
  ClientState NetworkClientState() const { return state_; }
  engine::Event<ClientState, ClientState> StateChanged;  // previous, current
  const std::string& CloudRegion() const { return region_; }
  const std::vector<std::string>& RegionList() const { return regionList_; }
  int GetPing() const;
  // The transport's round-trip-time variance (ms) and resent reliable frames; 0 offline.
  int RoundTripTimeVariance() const;
  int ResentReliableCommands() const;
  double Time() const;  // server time in seconds
  DisconnectCause LastDisconnectCause() const { return lastCause_; }

  // --- lobby
  bool JoinLobby();
  bool LeaveLobby();
  // The lobby's rooms as last listed (rows removed from the list are dropped).
  const std::vector<RoomInfo>& RoomList() const { return roomList_; }

  // --- rooms; each returns whether the request went out, the outcome comes as a callback
  bool CreateRoom(const std::string& name, const RoomOptions& options = {});
  bool JoinRoom(const std::string& name, const std::string& password = {});
  bool JoinRandomRoom();
  bool LeaveRoom(bool becomeInactive = false);
  Room* CurrentRoom() { return room_.get(); }
  const Room* CurrentRoom() const { return room_.get(); }

  // A compare-and-set of room or player properties that the server refused (its
  // expected values no longer held); nothing changed.
  engine::Event<const std::string&> PropertiesSetFailed;

  // --- players
  const Player& LocalPlayer() const { return local_; }
  std::vector<Player> PlayerList() const;
  std::vector<Player> PlayerListOthers() const;
  const Player* MasterClient() const;
  bool IsMasterClient() const;
  bool SetMasterClient(int actorNumber);
  bool SetPlayerCustomProperties(int actorNumber, const Hashtable& props,
                                 const Hashtable* expected = nullptr);
  bool SetLocalPlayerCustomProperties(const Hashtable& props) {
    return SetPlayerCustomProperties(local_.actorNumber, props);
  }

  // --- raised events
  bool RaiseEvent(std::uint8_t code, Value content, const RaiseEventOptions& options = {},
                  SendOptions send = SendOptions::Reliable());
  // Every received event, after the callback targets' OnEvent; handlers may attach
  // and detach while it is being invoked.
  engine::Event<const EventData&> EventReceived;
  // Codes applied only when their stamped sender is the current master.
  void SetMasterOnlyEventCodes(std::set<std::uint8_t> codes) { masterOnlyCodes_ = std::move(codes); }

  // --- views
  // A scene view with a fixed id below 1000 (the room owns it).
  View* RegisterSceneView(int viewId);
  // A new player view of the local player (actor * 1000 + counter); null outside a room.
  View* AllocatePlayerView();
  View* FindView(int viewId);
  void RemoveView(int viewId);

  // --- networked creation
  void SetInstantiateHook(InstantiateHook hook) { instantiateHook_ = std::move(hook); }
  const InstantiateHook& instantiateHook() const { return instantiateHook_; }
  void SetAllowedTemplates(std::set<std::string> paths) { allowedTemplates_ = std::move(paths); }
  void AddAllowedTemplate(std::string path) { allowedTemplates_.insert(std::move(path)); }
  // Creates the object locally and for every member, now and for later joiners.
  engine::GameObject* Instantiate(const std::string& resourcePath, glm::vec3 position, glm::quat rotation,
                                  std::uint8_t group = 0, int viewCount = 1);
  // Destroys a networked object of ours (by its first view id) everywhere.
  bool Destroy(int viewId);

  // --- networked scene loading
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  void SetAllowedScenes(std::set<int> scenes) { allowedScenes_ = std::move(scenes); }
  // The master's load sets the room's scene; dispatch is held until SceneLoaded().
  bool LoadLevel(int sceneIndex);
  void SceneLoaded();
  bool IsMessageQueueRunning() const { return queueRunning_; }
  void SetIsMessageQueueRunning(bool running) { queueRunning_ = running; }
  int RoomScene() const { return roomScene_; }

  // --- callbacks
  void AddCallbackTarget(CallbackTarget* target);
  void RemoveCallbackTarget(CallbackTarget* target);

 private:
  friend class Room;
  friend class View;
  struct NetObject {
    std::string path;
    int ownerActor = 0;
    std::vector<int> viewIds;
    engine::Ref<engine::GameObject> object;
  };

  void SetState(ClientState state);
  bool BeginConnect(const std::string& region);
  void SendMessage(const Message& message, Delivery delivery);
  void OnTransportConnected();
  void OnTransportDisconnected(const std::string& reason,
                               std::optional<DisconnectCause> cause = std::nullopt);
  void OnFrame(std::span<const std::uint8_t> frame);
  void Dispatch(const Message& message);
  void HandleJoined(const Message& message, bool created);
  void HandleEvent(const Message& message);
  void HandleRpc(const Message& message);
  void HandleView(const Message& message);
  void HandleInstantiate(const Message& message);
  void HandleDestroy(int viewId);
  void HandlePlayerLeft(int actor);
  void HandleMasterSwitch(int actor);
  void ApplyRoomScene();
  void DeliverEvent(const EventData& data);
  void InvokeRpc(int viewId, const std::string& method, const ObjectArray& args, const MessageInfo& info);
  void SerializeViews();
  void SendRoomProperties(const Hashtable& props, const Hashtable* expected, bool open, bool visible);
  bool SendRpc(View& view, const std::string& method, RpcTarget target, ObjectArray args);
  void LeaveLocalRoom(bool raiseLeft);
  void CreateOfflineRoom(const std::string& name, const RoomOptions& options);
  void RefreshPlayerFlags();
  Player* FindPlayer(int actor);
  template <class F>
  void ForTargets(F&& call);

  double Now() const;
  // A warning about what a peer (or the server on its behalf) sent: rate-limited by
  // `kind`, which never holds the peer's text.
  void WarnFromPeer(const std::string& kind, const std::string& line);

  engine::Application* app_ = nullptr;
  ServerSettings settings_;
  std::function<double()> clock_;
  TransportFactory transportFactory_;
  std::unique_ptr<ClientTransport> transport_;
  std::vector<std::unique_ptr<ClientTransport>> retired_;  // closed inside their own callbacks
  ClientState state_ = ClientState::PeerCreated;
  DisconnectCause lastCause_ = DisconnectCause::None;
  bool offline_ = false;
  bool requestedDisconnect_ = false;
  std::string requestedRegion_;
  int sendRate_ = 30;
  int serializationRate_ = 10;
  std::string gameVersion_ = "1";
  std::string nickName_;
  std::string region_;
  std::vector<std::string> regionList_;
  std::vector<RoomInfo> roomList_;
  std::unique_ptr<Room> room_;
  Player local_;
  std::set<std::uint8_t> masterOnlyCodes_;
  // What peers sent that is dropped is said once per kind per window for the
  // whole session, whoever sent it and under whichever actor number.
  PeerLogLimiter peerLog_;
  std::map<int, std::unique_ptr<View>> views_;
  int nextViewCounter_ = 1;
  std::map<int, NetObject> netObjects_;  // by first view id
  InstantiateHook instantiateHook_;
  std::set<std::string> allowedTemplates_;
  SceneLoader sceneLoader_;
  std::set<int> allowedScenes_;
  int roomScene_ = -1;
  int loadedScene_ = -1;
  bool queueRunning_ = true;
  bool sceneLoading_ = false;
  std::deque<std::vector<std::uint8_t>> held_;  // frames kept while dispatch is paused
  std::vector<CallbackTarget*> targets_;
  double serverTimeOffset_ = 0.0;
  double lastTimeSync_ = -1e9;
  double nextSerialize_ = -1e9;  // when the views are next due; far past: at once
  bool joinFromLobby_ = false;
};

}  // namespace tarn::platform::mp
