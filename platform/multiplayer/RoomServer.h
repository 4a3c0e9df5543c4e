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
// failed half-way is dropped, what a peer may make the server hold or send is capped,
// password guessing is slowed per source address, every member's requests are
// rate-limited per kind, and peer text is logged quoted and escaped (PeerText.h).
// The lobby hears each room as one bounded row, the room list comes in pages, and
// the operator hears of connections, joins, leaves and rooms (never passwords or what
// players send). Why each cap and what a refusal looks like: docs/room-protocol.md.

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

// What one member may send per second of a kind, and the burst it may save up.
struct RateLimit {
  double perSecond;
  double burst;
};

// The rates are many times what the game sends: view streams at 20 Hz for each of a
// master's traffic cars, the traffic state at 5 Hz, a property set at a race's steps.
// Beyond, a request is refused with ErrorCode::RateLimited (answered and logged once
// per window, the rest dropped).
struct RateLimits {
  RateLimit properties{20.0, 40.0};
  RateLimit events{200.0, 400.0};
  RateLimit calls{100.0, 200.0};
  RateLimit views{2000.0, 4000.0};
  RateLimit objects{50.0, 100.0};
  // Hello, nickname, lobby, join, create and leave requests.
  RateLimit session{10.0, 20.0};
  // For tests of other caps: no rate holds anything back.
  static RateLimits Unlimited() {
    const RateLimit none{1e12, 1e12};
    return RateLimits{none, none, none, none, none, none};
  }
};

// What the host sets (tarn-server's options).
struct RoomServerLimits {
  // A larger frame is refused unread and its peer disconnected. At most
  // kMaxFrameBytesCap: a decoded frame takes up to kDecodedBytesPerInputByte
  // times its size (Codec.h), and the server's own frames may be 16 times it.
  std::size_t maxFrameBytes = std::size_t{64} * 1024;
  // A connection that has not said Hello this long after connecting is dropped (s).
  double helloTimeoutSeconds = 5.0;
  // The transport's slots (0: unknown). Connections that never said Hello are
  // dropped, oldest first, before the slots run out, so a real client finds one.
  std::size_t maxPeers = 0;
  // Connections the transport takes from one address (0: unknown); likewise kept
  // from being filled by connections that never said Hello.
  std::size_t maxPeersPerAddress = 0;
  RateLimits rates;
};

inline constexpr std::size_t kMaxFrameBytesCap = std::size_t{1024} * 1024;

// The fixed caps. Requests beyond a property or cache cap are refused with
// ErrorCode::PropertiesTooLarge or ErrorCode::CacheFull (RoomTypes.h).
inline constexpr std::size_t kMaxHelloBytes = std::size_t{4} * 1024;
// A room's custom properties in all, encoded; a player's likewise.
inline constexpr std::size_t kMaxPropertyBytes = std::size_t{64} * 1024;
// A lobby-visible property's value (its payload: a string's text, a number's bytes).
inline constexpr std::size_t kMaxLobbyValueBytes = 256;
inline constexpr std::size_t kMaxLobbyKeyBytes = 64;
inline constexpr std::size_t kMaxLobbyKeys = 32;
// A room's whole lobby row (name, counts, flags, lobby-visible properties), encoded.
inline constexpr std::size_t kMaxLobbyRowBytes = std::size_t{2} * 1024;
// The rows one room-list frame carries at most, encoded: far below what a client takes.
inline constexpr std::size_t kRoomListPageBytes = std::size_t{32} * 1024;
// Nicknames travel in every player row; longer ones are refused (NickNameTooLong).
inline constexpr std::size_t kMaxNickNameBytes = 64;
// Room names travel in every lobby row.
inline constexpr std::size_t kMaxRoomNameBytes = 256;
// Cached events, buffered calls and networked objects per room, by count and encoded size.
inline constexpr std::size_t kMaxCacheEntries = 1000;
inline constexpr std::size_t kMaxCacheBytes = std::size_t{1024} * 1024;
// After this many wrong passwords within the window from one source address for
// one room, that address's joins of the room are refused unchecked for the
// lock-out, whichever connection they come on.
inline constexpr int kPasswordGuesses = 5;
inline constexpr double kPasswordGuessWindowSeconds = 60.0;
inline constexpr double kPasswordLockoutSeconds = 30.0;
// Refusals of one operation and reason are logged once per window.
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
  struct Bucket {
    double tokens = -1.0;  // negative until first used: starts full
    double at = 0.0;
  };
  enum RateKind : std::uint8_t {
    kRateProperties,
    kRateEvents,
    kRateCalls,
    kRateViews,
    kRateObjects,
    kRateSession,
    kRateKinds
  };
  struct Peer {
    PeerId id = 0;
    std::string address;  // the source address, as the transport names it
    double connectedAt = 0.0;
    bool hello = false;
    std::string version;  // clients of different game versions never meet
    std::string nickName;
    std::string region;
    bool inLobby = false;
    std::string room;  // key of the room it is in, empty when none
    int actor = 0;
    Hashtable properties;
    Bucket buckets[kRateKinds];
  };
  // Wrong passwords of one source address for one room.
  struct Guesses {
    std::deque<double> wrong;  // when, within the guess window
    double lockedUntil = -1.0;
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
    ByteArray listedRow;  // the row the lobby was last sent, encoded; empty when none
  };
  struct LogWindow {
    double opened = 0.0;
    std::uint64_t suppressed = 0;
  };
  using LogKey = std::tuple<int, std::string>;
  struct ListRow {
    Value value;
    std::size_t bytes = 0;  // encoded
  };
  struct RemovedRow {
    std::string version, region;
    ListRow row;
  };

  void OnConnected(PeerId peer);
  void OnDisconnected(PeerId peer);
  void OnFrame(PeerId peer, std::span<const std::uint8_t> frame);
  void OnOversized(PeerId peer, std::size_t bytes);
  void HandleFrame(Peer& peer, std::span<const std::uint8_t> frame);
  void Handle(Peer& peer, const Message& message);
  void HandleHello(Peer& peer, const Message& message);
  void HandleCreate(Peer& peer, const Message& message);
  void HandleJoin(Peer& peer, const Message& message, Op kind);
  bool PasswordRefused(Peer& peer, const std::string& roomKey, const Room& room, const Message& message,
                       Op kind);
  // Takes one request of `kind` from the peer's allowance; false (refused) when spent.
  bool WithinRate(Peer& peer, RateKind kind, Op op);
  bool NickNameRefused(Peer& peer, const std::string& nick, Op kind);
  void ReclaimSilentSlots(const std::string& address);
  void PruneGuesses();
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
  // Marks a room's row for the end of this service; `removed` when the room goes.
  void ListRoomChange(const Room& room, bool removed);
  void FlushLobbyChanges();
  // Rows in pages below kRoomListPageBytes, each sent to every peer `to` lists.
  void SendRowPages(const std::vector<ListRow>& rows, const std::vector<PeerId>& to);
  void SendRoomList(Peer& peer);
  // The first cap a room's lobby row breaks, or empty.
  std::string LobbyRowCap(const Room& room, const Hashtable& properties) const;
  Hashtable RoomRow(const Room& room, bool removed) const;
  static Hashtable RoomRowOf(const Room& room, const Hashtable& properties, bool removed);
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
  // Refusals and failures are warnings; what happens (LogActivity) is information.
  void Log(const std::string& line, bool warning = true);
  // A refused frame's line: the first of its operation and reason in a window is
  // logged, the rest counted until the window closes. The reason is the line
  // without its numbers and quoted peer text.
  void LogRefusal(PeerId peer, int op, const std::string& line);
  // What happens, for the operator: rate-limited per kind and source address.
  void LogActivity(const Peer& peer, const char* kind, const std::string& line);
  void CloseLogWindows(bool all);

  ServerTransport& transport_;
  RoomServerLimits limits_;
  LogSink log_;
  std::map<std::string, int> pings_;
  std::map<PeerId, Peer> peers_;
  std::map<std::string, Room> rooms_;
  std::map<LogKey, LogWindow> logWindows_;
  std::map<std::pair<std::string, std::string>, Guesses> guesses_;  // by address and room key
  std::set<std::string> lobbyChanges_;             // keys of rooms whose row may have changed
  std::map<std::string, RemovedRow> removedRows_;  // rooms gone in this service that the lobby was shown
  std::map<std::pair<std::string, std::string>, LogWindow> activityWindows_;
  double now_ = 0.0;
  int currentOp_ = -1;  // the operation byte of the frame being handled, for log lines
  std::uint64_t refused_ = 0;
  int roomCounter_ = 0;
};

}  // namespace tarn::platform::mp
