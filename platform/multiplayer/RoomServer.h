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
// master when the master leaves, and checks room sizes and passwords. Malformed
// frames are logged in one line and dropped.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/Transport.h"

namespace tarn::platform::mp {

class RoomServer {
 public:
  using LogSink = std::function<void(std::string_view line)>;

  explicit RoomServer(ServerTransport& transport);
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;
  ~RoomServer();

  // Services the transport (frames in, peers joining and leaving) at server time `nowSeconds`.
  void Service(double nowSeconds);

  // The simulated round-trip times (ms) that make one region the best; "eu" by default.
  void SetRegionPings(std::map<std::string, int> pings) { pings_ = std::move(pings); }
  // Where the server's lines go; the engine log when unset.
  void SetLogSink(LogSink sink) { log_ = std::move(sink); }

  std::size_t PeerCount() const { return peers_.size(); }
  std::size_t RoomCount() const { return rooms_.size(); }
  // Actor numbers in the room, in order (empty when there is no such room). Rooms
  // are kept apart by game version; an empty `version` finds the first of any.
  std::vector<int> RoomActors(const std::string& region, const std::string& name,
                              const std::string& version = {}) const;
  int RoomMaster(const std::string& region, const std::string& name, const std::string& version = {}) const;
  std::uint64_t refusedFrames() const { return refused_; }

 private:
  struct Peer {
    PeerId id = 0;
    bool hello = false;
    std::string version;  // clients of different game versions never meet
    std::string nickName;
    std::string region;
    bool inLobby = false;
    std::string room;  // key of the room it is in, empty when none
    int actor = 0;
    Hashtable properties;
  };
  struct CacheEntry {
    int sender = 0;
    int viewId = 0;  // instantiations: the object's first view id
    bool instantiation = false;
    Message message;  // as delivered, stamped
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
  };

  void OnConnected(PeerId peer);
  void OnDisconnected(PeerId peer);
  void OnFrame(PeerId peer, std::span<const std::uint8_t> frame);
  void Handle(Peer& peer, const Message& message);
  void HandleHello(Peer& peer, const Message& message);
  void HandleCreate(Peer& peer, const Message& message);
  void HandleJoin(Peer& peer, const Message& message, Op kind);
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
  void Fail(Peer& peer, Op kind, short code, const std::string& message);
  void Refuse(Peer& peer, const std::string& why, Op kind = Op::Refused);
  std::optional<ByteArray> Encode(const Message& message);
  void Send(PeerId peer, const Message& message, Delivery delivery = Delivery::Reliable);
  void SendToRoom(const Room& room, const Message& message, Delivery delivery, PeerId except = 0);
  void ListRoomChange(const Room& room, bool removed);
  void SendRoomList(Peer& peer);
  Hashtable RoomRow(const Room& room, bool removed) const;
  Hashtable PlayerRow(const Peer& peer) const;
  bool Listed(const Room& room) const;
  Peer* FindPeer(PeerId id);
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

  ServerTransport& transport_;
  LogSink log_;
  std::map<std::string, int> pings_;
  std::map<PeerId, Peer> peers_;
  std::map<std::string, Room> rooms_;
  double now_ = 0.0;
  std::uint64_t refused_ = 0;
  int roomCounter_ = 0;
};

}  // namespace tarn::platform::mp
