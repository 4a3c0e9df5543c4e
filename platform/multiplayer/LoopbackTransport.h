#pragma once

// An in-process hub: the server's transport and any number of client ends in one
// process. Nothing moves by itself: a frame sent is delivered when the receiving
// end is serviced (the server's Service() for client frames, a client end's
// Service() for server frames), after its delay in services of that end.
// Unreliable traffic may be lost and reordered per direction with a seeded
// generator; reliable traffic always arrives complete and in order.
//
// The hub has a clock of its own that only the test moves (AdvanceClock). With a
// time-out set, a client end that neither sent nor was serviced for that long on
// this clock is cut off at the server's next service, as a real transport drops a
// peer that stopped answering.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/multiplayer/Transport.h"

namespace tarn::platform::mp {

struct LinkConditions {
  int delayServices = 0;           // services of the receiving end before a frame is due
  double unreliableLoss = 0.0;     // 0..1, chance an unreliable frame is dropped
  double unreliableReorder = 0.0;  // 0..1, chance an unreliable frame is held one service longer
};

class LoopbackHub {
 public:
  explicit LoopbackHub(std::uint32_t seed = 1);
  LoopbackHub(const LoopbackHub&) = delete;
  LoopbackHub& operator=(const LoopbackHub&) = delete;
  ~LoopbackHub();

  // The server's end; the RoomServer is made on it.
  ServerTransport& server();
  // A new client end. It outlives nothing: the hub must outlive every end it made.
  // Its connections come from `address` (empty: an address of its own).
  std::unique_ptr<ClientTransport> CreateClient(std::string address = {});

  // The hub's clock, in seconds, and the time-out of a silent client end (0: none).
  double Now() const { return now_; }
  void AdvanceClock(double seconds) { now_ += seconds; }
  void SetTimeout(double seconds) { timeout_ = seconds; }

  void SetToServer(LinkConditions conditions) { toServer_ = conditions; }
  void SetToClients(LinkConditions conditions) { toClients_ = conditions; }

  // Cuts a client off without a goodbye, as a crash or a lost network would: the
  // server sees it disconnect at its next service, the client at its own.
  void DropClient(PeerId peer);
  // Sends raw bytes to the server as if a client sent them (malformed-frame tests).
  void InjectToServer(PeerId peer, std::vector<std::uint8_t> frame, Delivery delivery = Delivery::Reliable);
  void InjectToClient(PeerId peer, std::vector<std::uint8_t> frame, Delivery delivery = Delivery::Reliable);

  std::uint64_t unreliableDropped() const { return dropped_; }
  std::vector<PeerId> Peers() const;

 private:
  class ServerEnd;
  class ClientEnd;
  struct Packet {
    PeerId peer = 0;
    std::vector<std::uint8_t> bytes;
    Delivery delivery = Delivery::Reliable;
    int due = 0;  // the receiving end's service count at which it may be delivered
  };
  struct Link {
    bool open = false;
    ClientEnd* client = nullptr;
    std::deque<Packet> toClient;
    int clientServices = 0;
    std::string address;
    double heardAt = 0.0;  // the hub's clock when the client end last sent or was serviced
  };

  void Enqueue(std::deque<Packet>& queue, Packet packet, const LinkConditions& conditions, int now);
  // Delivers due packets in order; unreliable ones held back may be passed by later ones.
  template <class F>
  static void Drain(std::deque<Packet>& queue, int now, F&& deliver);

  friend class ServerEnd;
  friend class ClientEnd;
  std::unique_ptr<ServerEnd> server_;
  std::map<PeerId, Link> links_;
  std::deque<Packet> toServerQueue_;
  std::vector<PeerId> pendingDisconnects_;
  std::set<PeerId> serverKnown_;  // peers the server was told of
  int serverServices_ = 0;
  PeerId nextPeer_ = 1;
  LinkConditions toServer_, toClients_;
  std::mt19937 random_;
  std::uint64_t dropped_ = 0;
  double now_ = 0.0;
  double timeout_ = 0.0;
  int nextAddress_ = 1;
};

}  // namespace tarn::platform::mp
