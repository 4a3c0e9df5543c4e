#pragma once

// The authority of the room service, on any ServerTransport (the in-process
// loopback in tests, ENet in tarn-server). The host makes it on its transport and
// calls Service(now) every tick with its clock in seconds; that clock is the
// server time the clients sync to.
//
// It stamps every event, remote call and view message with the sender's actor
// number, accepts view streams only from a view's controller and remote calls
// through a player's view only from its owner, keeps the room cache (cached
// events, buffered calls, networked objects) for late joiners, elects the next
// master when the master leaves, and checks room sizes and passwords.
//
// Every peer is assumed hostile: no frame ends the service, a peer whose handling
// failed half-way is dropped, and what a peer may make the server hold or send is
// capped (below; why each cap and what a refusal looks like: docs/room-protocol.md).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/Transport.h"

namespace tarn::platform::mp {

// What the host sets (tarn-server's options).
struct RoomServerLimits {
  // A larger frame is refused unread and its peer disconnected.
  std::size_t maxFrameBytes = std::size_t{64} * 1024;
  // A connection that has not said Hello this long after connecting is dropped (s).
  double helloTimeoutSeconds = 5.0;
};

// The fixed caps. Requests beyond a property or cache cap are refused with
// ErrorCode::PropertiesTooLarge or ErrorCode::CacheFull (RoomTypes.h).
inline constexpr std::size_t kMaxHelloBytes = std::size_t{4} * 1024;
// A room's custom properties in all, encoded; a player's likewise.
inline constexpr std::size_t kMaxPropertyBytes = std::size_t{64} * 1024;
// A lobby-visible property's value (its payload: a string's text, a number's bytes).
inline constexpr std::size_t kMaxLobbyValueBytes = 256;
inline constexpr std::size_t kMaxLobbyKeys = 32;
// Room names travel in every lobby row.
inline constexpr std::size_t kMaxRoomNameBytes = 256;
// Cached events, buffered calls and networked objects per room, by count and encoded size.
inline constexpr std::size_t kMaxCacheEntries = 1000;
inline constexpr std::size_t kMaxCacheBytes = std::size_t{1024} * 1024;
// After this many wrong passwords within the window, a peer's joins of rooms with a
// password are refused unchecked for the lock-out.
inline constexpr int kPasswordGuesses = 5;
inline constexpr double kPasswordGuessWindowSeconds = 60.0;
inline constexpr double kPasswordLockoutSeconds = 30.0;
// Refusals of one peer, operation and reason are logged once per window.
inline constexpr double kLogWindowSeconds = 10.0;

class RoomServer {
 public:
  using LogSink = std::function<void(std::string_view line)>;

  explicit RoomServer(ServerTransport& transport, RoomServerLimits limits = {});
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;
  ~RoomServer();

  // Services the transport (frames in, peers joining and leaving) at server time
  // `nowSeconds`, then drops connections that never said Hello.
  void Service(double nowSeconds);

  // The simulated round-trip times (ms) that make one region the best; "eu" by default.
  void SetRegionPings(std::map<std::string, int> pings) { pings_ = std::move(pings); }
  // Where the server's lines go; the engine log when unset.
  void SetLogSink(LogSink sink) { log_ = std::move(sink); }
  const RoomServerLimits& limits() const { return limits_; }

  std::size_t PeerCount() const { return peers_.size(); }
  std::size_t RoomCount() const { return rooms_.size(); }
  // Actor numbers in the room, in order (empty when there is no such room). Rooms
  // are kept apart by game version; an empty `version` finds the first of any.
  std::vector<int> RoomActors(const std::string& region, const std::string& name,
                              const std::string& version = {}) const;
  int RoomMaster(const std::string& region, const std::string& name, const std::string& version = {}) const;
  std::uint64_t refusedFrames() const { return refused_; }
  // The first of the server's own rules that does not hold (every room member is a
  // known peer in that room, every room has members and one master among them,
  // every peer in a room is among its members); empty when all hold.
  std::string BrokenInvariant() const;

 private:
  struct Peer {
    PeerId id = 0;
    double connectedAt = 0.0;
    bool hello = false;
    std::string version;  // clients of different game versions never meet
    std::string nickName;
    std::string region;
    bool inLobby = false;
    std::string room;  // key of the room it is in, empty when none
    int actor = 0;
    Hashtable properties;
    std::deque<double> wrongPasswords;  // when, within the guess window
    double passwordLockedUntil = -1.0;
  };
  struct CacheEntry {
    int sender = 0;
    int viewId = 0;  // instantiations: the object's first view id
    bool instantiation = false;
    Message message;  // as delivered, stamped
    std::size_t bytes = 0;
  };
  struct Room {
    std::string version;
    std::string region;
    std::string name;
    int maxPlayers = 10;
    bool isOpen = true;
    bool isVisible = true;
    Hashtable properties;
    std::vector<std::string> lobbyKeys;
    std::string password;
    std::vector<PeerId> members;  // ordered by actor number
    int nextActor = 1;
    int master = 0;
    std::vector<CacheEntry> cache;
    std::size_t cacheBytes = 0;
  };
  struct LogWindow {
    double opened = 0.0;
    std::uint64_t suppressed = 0;
  };
  using LogKey = std::tuple<PeerId, int, std::string>;

  void OnConnected(PeerId peer);
  void OnDisconnected(PeerId peer);
  void OnFrame(PeerId peer, std::span<const std::uint8_t> frame);
  void OnOversized(PeerId peer, std::size_t bytes);
  void HandleFrame(Peer& peer, std::span<const std::uint8_t> frame);
  void Handle(Peer& peer, const Message& message);
  void HandleHello(Peer& peer, const Message& message);
  void HandleCreate(Peer& peer, const Message& message);
  void HandleJoin(Peer& peer, const Message& message, Op kind);
  bool PasswordRefused(Peer& peer, const Room& room, const Message& message, Op kind);
  void HandleRoomProperties(Peer& peer, Room& room, const Message& message);
  void HandlePlayerProperties(Peer& peer, Room& room, const Message& message);
  void HandleEvent(Peer& peer, Room& room, const Message& message);
  void HandleRpc(Peer& peer, Room& room, const Message& message);
  void HandleInstantiate(Peer& peer, Room& room, const Message& message);
  void HandleDestroy(Peer& peer, Room& room, const Message& message);
  void HandleViewData(Peer& peer, Room& room, const Message& message);
  void EnterRoom(Peer& peer, Room& room, bool created);
  void LeaveRoom(Peer& peer, bool notifyPeer);
  void SwitchMaster(Room& room, int actor);
  // Ends a peer's session: out of its room (with the hand-over a leave makes),
  // disconnected, forgotten.
  void DropPeer(PeerId id);
  // After a handler failed half-way: members the peer table no longer knows are
  // taken out and every room left with members gets a master among them.
  void RepairRooms();
  void DropSilentConnections();
  // Whether the room can keep `entry` as well; refuses the request when not.
  bool CacheFits(Peer& peer, const Room& room, Op kind, std::size_t bytes);
  // The first cap `properties` (the room's, merged) breaks, or empty.
  std::string RoomPropertiesCap(const Room& room, const Hashtable& properties) const;
  void Fail(Peer& peer, Op kind, short code, const std::string& message);
  void Refuse(Peer& peer, const std::string& why, Op kind = Op::Refused, short code = 0);
  std::optional<ByteArray> Encode(const Message& message);
  void Send(PeerId peer, const Message& message, Delivery delivery = Delivery::Reliable);
  void SendFrame(PeerId peer, const ByteArray& frame, Delivery delivery = Delivery::Reliable);
  void SendToRoom(const Room& room, const Message& message, Delivery delivery, PeerId except = 0);
  void SendFrameToRoom(const Room& room, const ByteArray& frame, Delivery delivery, PeerId except = 0);
  void ListRoomChange(const Room& room, bool removed);
  void SendRoomList(Peer& peer);
  Hashtable RoomRow(const Room& room, bool removed) const;
  Hashtable PlayerRow(const Peer& peer) const;
  bool Listed(const Room& room) const;
  bool LobbyVisibleChange(const Room& room, const Hashtable& changed) const;
  Peer* FindPeer(PeerId id);
  const Peer* FindPeer(PeerId id) const;
  Peer* ActorPeer(const Room& room, int actor);
  Room* RoomOf(const Peer& peer);
  static std::string RoomKey(const std::string& version, const std::string& region, const std::string& name) {
    return version + '\n' + region + "/" + name;
  }
  const Room* FindRoom(const std::string& region, const std::string& name, const std::string& version) const;
  bool Sees(const Peer& peer, const Room& room) const {
    return peer.version == room.version && peer.region == room.region;
  }
  void Log(const std::string& line);
  // A refused frame's line: the first of its peer, operation and reason in a
  // window is logged, the rest counted until the window closes.
  void LogRefusal(PeerId peer, int op, const std::string& line);
  void CloseLogWindows(bool all);

  ServerTransport& transport_;
  RoomServerLimits limits_;
  LogSink log_;
  std::map<std::string, int> pings_;
  std::map<PeerId, Peer> peers_;
  std::map<std::string, Room> rooms_;
  std::map<LogKey, LogWindow> logWindows_;
  double now_ = 0.0;
  int currentOp_ = -1;  // the operation byte of the frame being handled, for log lines
  std::uint64_t refused_ = 0;
  int roomCounter_ = 0;
};

}  // namespace tarn::platform::mp
