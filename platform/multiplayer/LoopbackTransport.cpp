/*
 * Carries frames between one server end and many client ends through queues held by the hub. A
 * send stamps a packet with the service count of the receiving end at which it falls due, and that
 * end's Service() takes out what is due and runs the handlers. Both ends work on the hub's link
 * map, so closing a link on one side is noticed by the other at its next service. The server
 * learns of departures through a pending list, the client by finding its link closed.
 */
#include "platform/multiplayer/LoopbackTransport.h"

#include <algorithm>
#include <utility>

namespace tarn::platform::mp {

class LoopbackHub::ServerEnd final : public ServerTransport {
 public:
  explicit ServerEnd(LoopbackHub& hub) : hub_(hub) {}
  void SetHandlers(Handlers handlers) override { handlers_ = std::move(handlers); }

  void Send(PeerId peer, std::span<const std::uint8_t> frame, Delivery delivery) override {
    auto it = hub_.links_.find(peer);
    if (it == hub_.links_.end() || !it->second.open) return;
    Packet packet{peer, std::vector<std::uint8_t>(frame.begin(), frame.end()), delivery, 0};
    hub_.Enqueue(it->second.toClient, std::move(packet), hub_.toClients_, it->second.clientServices);
  }

  void DisconnectPeer(PeerId peer) override {
    auto it = hub_.links_.find(peer);
    if (it == hub_.links_.end() || !it->second.open) return;
    it->second.open = false;        // the client notices once what was sent before has arrived
    // The link must already be closed here: Service() announces an open link missing from this set
    // as a new connection.
    hub_.serverKnown_.erase(peer);  // the server asked for it: no callback to itself
  }

  std::string PeerAddress(PeerId peer) const override {
    auto it = hub_.links_.find(peer);
    return it == hub_.links_.end() ? std::string() : it->second.address;
  }

  void Service() override {
    // Counted before draining, so a frame sent without delay at count 5 is due at 6, the next
    // service.
    const int now = ++hub_.serverServices_;
    if (hub_.timeout_ > 0.0) {
      // Time-outs come first, so a dropped peer's waiting frames are gone and its disconnect is
      // raised in this same service. With a time-out of 5, an end last heard at 2 is dropped once
      // the clock reads 7.
      std::vector<PeerId> silent;
      for (const auto& [peer, link] : hub_.links_) {
        if (link.open && hub_.now_ - link.heardAt >= hub_.timeout_) silent.push_back(peer);
      }
      for (PeerId peer : silent) hub_.DropClient(peer);
    }
    // Runs before the frames, so a peer's connected callback precedes its first received one.
    for (auto& [peer, link] : hub_.links_) {
      if (link.open && hub_.serverKnown_.insert(peer).second && handlers_.connected)
        handlers_.connected(peer);
    }
    // Handlers run only after the drain, because one that queues or drops frames would alter the
    // queue while it is being walked.
    std::vector<Packet> due;
    Drain(hub_.toServerQueue_, now, [&](Packet&& p) { due.push_back(std::move(p)); });
    for (Packet& p : due) {
      // Skips frames of a peer that an earlier handler disconnected, and injected ones for a peer
      // never announced.
      if (hub_.serverKnown_.count(p.peer) == 0) continue;
      if (handlers_.received) handlers_.received(p.peer, p.bytes);
    }
    // Raised after the frames, so what a client sent before its goodbye still arrives if due by
    // now; later frames find the peer unknown. Drops made by these handlers wait for the next
    // service.
    const std::vector<PeerId> gone = std::exchange(hub_.pendingDisconnects_, {});
    for (PeerId peer : gone) {
      // A peer cut off by DropClient and then closed by its own end is listed twice; the erase
      // count lets only the first through.
      if (hub_.serverKnown_.erase(peer) > 0 && handlers_.disconnected) handlers_.disconnected(peer);
    }
  }

 private:
  LoopbackHub& hub_;
  Handlers handlers_;
};

class LoopbackHub::ClientEnd final : public ClientTransport {
 public:
  ClientEnd(LoopbackHub& hub, std::string address) : hub_(hub), address_(std::move(address)) {}
  ~ClientEnd() override { Close(); }

  void Connect(Handlers handlers) override {
    Close();
    handlers_ = std::move(handlers);
    // A fresh number for each connection makes a reconnect a different peer to the server.
    peer_ = hub_.nextPeer_++;
    Link& link = hub_.links_[peer_];
    link.open = true;
    link.client = this;
    link.address = address_;
    link.heardAt = hub_.now_;
    connectPending_ = true;
  }

  void Send(std::span<const std::uint8_t> frame, Delivery delivery) override {
    Link* link = MyLink();
    if (!link || !link->open || connectPending_) return;
    link->heardAt = hub_.now_;
    Packet packet{peer_, std::vector<std::uint8_t>(frame.begin(), frame.end()), delivery, 0};
    hub_.Enqueue(hub_.toServerQueue_, std::move(packet), hub_.toServer_, hub_.serverServices_);
  }

  void Disconnect() override { Close(); }

  void Service() override {
    Link* link = MyLink();
    if (!link) return;
    if (link->open) link->heardAt = hub_.now_;  // a live end answers, as a transport's pings do
    if (connectPending_ && link->open) {
      // Cleared before the callback so that the handler can already send.
      connectPending_ = false;
      if (handlers_.connected) handlers_.connected();
      // The handler may have closed or replaced the connection, leaving the old pointer dangling.
      link = MyLink();
      if (!link) return;
    }
    const int now = ++link->clientServices;
    std::vector<Packet> due;
    Drain(link->toClient, now, [&](Packet&& p) { due.push_back(std::move(p)); });
    const PeerId me = peer_;
    for (Packet& p : due) {
      if (peer_ != me) return;  // a handler reconnected or closed this end
      if (handlers_.received) handlers_.received(p.bytes);
    }
    link = MyLink();
    // Frames sent before the server's disconnect are delivered first, even if their delay takes
    // more services. The link is forgotten before the callback, so a handler may call Connect() at
    // once.
    if (link && !link->open && link->toClient.empty()) {
      hub_.links_.erase(peer_);
      peer_ = 0;
      if (handlers_.disconnected) handlers_.disconnected("connection lost");
    }
  }

  int RoundTripMs() const override {
    // Computed from the settings, not measured: delays of 2 and 3 services give 1 + 5 * 16 = 81.
    return 1 + (hub_.toServer_.delayServices + hub_.toClients_.delayServices) * 16;
  }

  PeerId peer() const { return peer_; }

 private:
  Link* MyLink() {
    if (peer_ == 0) return nullptr;
    auto it = hub_.links_.find(peer_);
    return it == hub_.links_.end() ? nullptr : &it->second;
  }
  // Our own goodbye: the server hears of it at its next service; we raise nothing.
  void Close() {
    if (!MyLink()) return;
    hub_.links_.erase(peer_);
    hub_.pendingDisconnects_.push_back(peer_);
    peer_ = 0;
  }

  LoopbackHub& hub_;
  std::string address_;
  Handlers handlers_;
  PeerId peer_ = 0;
  bool connectPending_ = false;
};

LoopbackHub::LoopbackHub(std::uint32_t seed) : server_(std::make_unique<ServerEnd>(*this)), random_(seed) {}

LoopbackHub::~LoopbackHub() = default;

ServerTransport& LoopbackHub::server() { return *server_; }

std::unique_ptr<ClientTransport> LoopbackHub::CreateClient(std::string address) {
  if (address.empty()) address = "loopback-" + std::to_string(nextAddress_++);
  return std::make_unique<ClientEnd>(*this, std::move(address));
}

// Unlike DisconnectPeer, this discards frames in flight both ways and does tell the server. The
// closed link stays in the map for the client end to find.
void LoopbackHub::DropClient(PeerId peer) {
  auto it = links_.find(peer);
  if (it == links_.end() || !it->second.open) return;
  it->second.open = false;
  it->second.toClient.clear();
  std::erase_if(toServerQueue_, [peer](const Packet& p) { return p.peer == peer; });
  pendingDisconnects_.push_back(peer);
}

void LoopbackHub::InjectToServer(PeerId peer, std::vector<std::uint8_t> frame, Delivery delivery) {
  // Bypasses Enqueue, so no delay, loss or ordering applies: it can overtake reliable frames still
  // held back.
  toServerQueue_.push_back(Packet{peer, std::move(frame), delivery, serverServices_ + 1});
}

void LoopbackHub::InjectToClient(PeerId peer, std::vector<std::uint8_t> frame, Delivery delivery) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  it->second.toClient.push_back(Packet{peer, std::move(frame), delivery, it->second.clientServices + 1});
}

std::vector<PeerId> LoopbackHub::Peers() const {
  std::vector<PeerId> out;
  for (const auto& [peer, link] : links_) {
    if (link.open) out.push_back(peer);
  }
  return out;
}

void LoopbackHub::Enqueue(std::deque<Packet>& queue, Packet packet, const LinkConditions& conditions,
                          int now) {
  // At count 4 with a delay of 2 the frame is due at 7, so services 5 and 6 pass it by. A negative
  // delay counts as 0.
  packet.due = now + 1 + std::max(0, conditions.delayServices);
  if (packet.delivery == Delivery::Unreliable) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (conditions.unreliableLoss > 0.0 && chance(random_) < conditions.unreliableLoss) {
      ++dropped_;
      return;
    }
    // One extra service lets a frame sent just after this one arrive before it.
    if (conditions.unreliableReorder > 0.0 && chance(random_) < conditions.unreliableReorder) packet.due += 1;
  } else {
    // A reliable frame never becomes due before one queued ahead of it.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
      // If the delay falls from 3 to 0 at count 10, a frame due at 14 is followed by one due at
      // 11, which is raised to 14.
      if (it->delivery == Delivery::Reliable) {
        packet.due = std::max(packet.due, it->due);
        break;
      }
    }
  }
  queue.push_back(std::move(packet));
}

template <class F>
void LoopbackHub::Drain(std::deque<Packet>& queue, int now, F&& deliver) {
  // Frames not yet due keep their relative order. `deliver` must not touch the queue, as the final
  // swap replaces its contents.
  std::deque<Packet> kept;
  for (Packet& p : queue) {
    if (p.due <= now) {
      deliver(std::move(p));
    } else {
      kept.push_back(std::move(p));
    }
  }
  queue.swap(kept);
}

}  // namespace tarn::platform::mp
