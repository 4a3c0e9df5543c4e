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
#include "platform/multiplayer/Transport.h"
#include "platform/multiplayer/Value.h"
#include "platform/multiplayer/ViewStream.h"

namespace tarn::engine {
class Application;
}

namespace tarn::platform::mp {

class Client;
struct Message;

// The six regions the server holds.
inline constexpr const char* kRegions[] = {"eu", "us", "ru", "asia", "in", "jp"};
inline constexpr int kMaxPlayersPerRoom = 10;
// Player views get ids actorNumber * kViewIdsPerActor + counter; scene views stay below it.
inline constexpr int kViewIdsPerActor = 1000;

enum class ClientState : std::uint8_t {
  PeerCreated,
  ConnectingToMaster,
  ConnectedToMaster,
  JoiningLobby,
  JoinedLobby,
  Joining,
  Joined,
  Leaving,
  Disconnecting,
  Disconnected,
};
const char* ToString(ClientState state);

// Why the connection ended; the numbers are the hosted service's.
enum class DisconnectCause : int {
  None = 0,
  ExceptionOnConnect = 1,
  Exception = 2,
  ServerTimeout = 3,
  ClientTimeout = 4,
  DisconnectByServerLogic = 5,
  InvalidRegion = 9,
  DisconnectByClientLogic = 15,
  MaxCcuReached = 8,
  InvalidVersion = 16,
};
const char* ToString(DisconnectCause cause);

// Return codes of failed joins and creations.
struct ErrorCode {
  static constexpr short Ok = 0;
  static constexpr short OperationNotAllowedInCurrentState = -3;
  static constexpr short InvalidOperation = -2;
  static constexpr short InternalServerError = -1;
  static constexpr short GameIdAlreadyExists = 32766;
  static constexpr short GameFull = 32765;
  static constexpr short GameClosed = 32764;
  static constexpr short ServerFull = 32762;
  static constexpr short NoRandomMatchFound = 32760;
  static constexpr short GameDoesNotExist = 32758;
  static constexpr short PasswordMismatch = 32750;  // our own: the room's password did not match
  // Our own, for requests that would pass the room server's caps (RoomServer.h):
  // a property set, or a room's creation, beyond the property limits; a cached
  // event, buffered call or networked object beyond what the room cache holds.
  static constexpr short PropertiesTooLarge = 32749;
  static constexpr short CacheFull = 32748;
};

enum class ReceiverGroup : std::uint8_t { Others = 0, All = 1, MasterClient = 2 };
enum class EventCaching : std::uint8_t { DoNotCache = 0, AddToRoomCache = 4 };
enum class RpcTarget : std::uint8_t {
  All = 0,
  Others = 1,
  MasterClient = 2,
  AllBuffered = 3,
  OthersBuffered = 4
};

struct RaiseEventOptions {
  RaiseEventOptions() = default;
  RaiseEventOptions(ReceiverGroup group, EventCaching cache = EventCaching::DoNotCache)  // NOLINT
      : receivers(group), caching(cache) {}
  ReceiverGroup receivers = ReceiverGroup::Others;
  std::vector<int> targetActors;  // when not empty, only these actors (receivers ignored)
  EventCaching caching = EventCaching::DoNotCache;
};
struct SendOptions {
  bool reliable = true;
  static SendOptions Reliable() { return {true}; }
  static SendOptions Unreliable() { return {false}; }
};

struct EventData {
  std::uint8_t code = 0;
  int sender = 0;  // stamped by the server, 0 for the server itself
  Value content;
  double sentServerTime = 0.0;
};

struct Player {
  int actorNumber = 0;
  std::string nickName;
  bool isLocal = false;
  bool isMasterClient = false;
  Hashtable customProperties;
  bool operator==(const Player& other) const { return actorNumber == other.actorNumber; }
};

// One row of the lobby's room list. A partial update carries changed rows and
// rows with removedFromList set.
struct RoomInfo {
  std::string name;
  int playerCount = 0;
  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removedFromList = false;
  Hashtable customProperties;  // only the lobby-visible ones
};

struct RoomOptions {
  int maxPlayers = kMaxPlayersPerRoom;  // 1..10; 0 counts as 10
  bool isVisible = true;
  bool isOpen = true;
  Hashtable customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;
  // Goes to the server alone; the lobby sees only the "password" property, which the
  // client turns into a marker (kPasswordMarker, or "" for none) before the properties leave it.
  std::string password;
};

// The room the client is in, as the client holds it.
class Room {
 public:
  const std::string& Name() const { return name_; }
  int PlayerCount() const { return static_cast<int>(players_.size()); }
  int MaxPlayers() const { return maxPlayers_; }
  bool IsOpen() const { return isOpen_; }
  bool IsVisible() const { return isVisible_; }
  void SetIsOpen(bool open);
  void SetIsVisible(bool visible);
  const Hashtable& CustomProperties() const { return properties_; }
  const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyKeys_; }
  // Merges `props` key by key (a null value removes the key). With `expected`, the
  // server applies it only when every expected key still holds that value (a null
  // expected value means "absent"); refused sets change nothing and raise no update.
  bool SetCustomProperties(const Hashtable& props, const Hashtable* expected = nullptr);
  // Players ordered by actor number.
  const std::vector<Player>& Players() const { return players_; }
  const Player* GetPlayer(int actorNumber) const;
  int MasterClientId() const { return masterActor_; }

 private:
  friend class Client;
  Client* client_ = nullptr;
  std::string name_;
  int maxPlayers_ = kMaxPlayersPerRoom;
  bool isOpen_ = true;
  bool isVisible_ = true;
  Hashtable properties_;
  std::vector<std::string> lobbyKeys_;
  std::vector<Player> players_;
  int masterActor_ = 0;
};

// The callbacks of the client. Every method has an empty default; targets may be
// added and removed while callbacks run (a removed one gets no further call).
class CallbackTarget {
 public:
  virtual ~CallbackTarget() = default;
  virtual void OnConnected() {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause cause) {}
  virtual void OnRegionListReceived(const std::vector<std::string>& regions) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>& rooms) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(short returnCode, const std::string& message) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRoomFailed(short returnCode, const std::string& message) {}
  virtual void OnJoinRandomFailed(short returnCode, const std::string& message) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const Player& player) {}
  virtual void OnPlayerLeftRoom(const Player& player) {}
  virtual void OnMasterClientSwitched(const Player& newMaster) {}
  virtual void OnRoomPropertiesUpdate(const Hashtable& changed) {}
  virtual void OnPlayerPropertiesUpdate(const Player& target, const Hashtable& changed) {}
  virtual void OnEvent(const EventData& data) {}
};

enum class OwnershipOption : std::uint8_t { Fixed, Takeover, Request };
enum class ViewSynchronization : std::uint8_t {
  Off,
  ReliableDeltaCompressed,
  Unreliable,
  UnreliableOnChange
};

// A synchronised object's identity. Views live in the client; game components keep
// the id (or the pointer while the view is registered).
class View {
 public:
  // Called at the serialisation rate with a writing stream on the controller and a
  // reading one elsewhere (MessageInfo: sender, sent server time; see ViewStream.h).
  using Serializer = std::function<void(ViewStream& stream, const MessageInfo& info)>;
  using RpcHandler = std::function<void(const ObjectArray& args, const MessageInfo& info)>;

  int ViewID() const { return viewId_; }
  // The creator's actor; 0 for a scene view (owned by the room).
  int OwnerActorNr() const { return ownerActor_; }
  // Who writes its stream: the owner, or the current master for a scene view.
  int ControllerActorNr() const;
  bool IsMine() const;
  bool IsSceneView() const { return viewId_ < kViewIdsPerActor; }
  OwnershipOption ownershipTransfer = OwnershipOption::Fixed;
  ViewSynchronization synchronization = ViewSynchronization::UnreliableOnChange;

  // Observed components, serialised in the order added. Returns an id for RemoveObserved.
  int AddObserved(Serializer serializer);
  void RemoveObserved(int id);
  std::size_t ObservedCount() const { return observed_.size(); }

  // Remote calls by name through this view; a handler registered again replaces the old one.
  void RegisterRpc(const std::string& method, RpcHandler handler);
  void UnregisterRpc(const std::string& method);
  bool RPC(const std::string& method, RpcTarget target, ObjectArray args = {});

 private:
  friend class Client;
  Client* client_ = nullptr;
  int viewId_ = 0;
  int ownerActor_ = 0;
  int nextObservedId_ = 0;
  std::vector<std::pair<int, Serializer>> observed_;
  std::map<std::string, RpcHandler, std::less<>> rpcs_;
  ByteArray lastSent_;
};

// What the instantiate hook gets: the template path and the ids of the views the
// object must carry (already registered; look them up with FindView).
struct InstantiateData {
  std::string resourcePath;
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  std::uint8_t group = 0;
  int ownerActor = 0;
  std::vector<int> viewIds;
  bool isMine = false;
};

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
  std::set<std::pair<int, std::uint8_t>> loggedForged_;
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
