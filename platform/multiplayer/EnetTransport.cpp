#include "platform/multiplayer/EnetTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"

namespace tarn::platform::mp {

namespace {

constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnreliableChannel = 1;
constexpr std::size_t kChannels = 2;
// Disconnect data that marks a goodbye; a timed-out peer's disconnect carries 0.
constexpr enet_uint32 kGoodbye = 1;

// ENet keeps process-wide state of its own (its socket layer and time base), so its
// initialisation is the one thing here that is per process rather than per
// application. enet_deinitialize is left to process exit: another application may
// still hold hosts.
void EnsureEnet() {
  static std::once_flag once;
  static int result = 0;
  std::call_once(once, [] { result = enet_initialize(); });
  if (result != 0) throw std::runtime_error("ENet could not be initialised");
}

enet_uint32 TimeoutMs(const EnetOptions& options) {
  return static_cast<enet_uint32>(options.timeoutMs > 0 ? options.timeoutMs : 1);
}

void ApplyTimeout(ENetPeer* peer, const EnetOptions& options) {
  const enet_uint32 ms = TimeoutMs(options);
  // Minimum and maximum alike: the peer goes once its oldest unacknowledged
  // reliable command is this old, however its round trip has looked.
  enet_peer_timeout(peer, 0, ms, ms);
  // A silent peer's clock starts with the first ping it leaves unanswered, so the
  // ping interval is what a drop may come late by (besides ENet's resend steps).
  enet_peer_ping_interval(peer, std::max<enet_uint32>(1, std::min<enet_uint32>(100, ms / 4)));
}

ENetPacket* MakePacket(std::span<const std::uint8_t> frame, Delivery delivery, enet_uint8* channel) {
  if (delivery == Delivery::Reliable) {
    *channel = kReliableChannel;
    return enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_RELIABLE);
  }
  *channel = kUnreliableChannel;
  // Large unreliable frames stay unreliable when fragmented rather than turning reliable.
  return enet_packet_create(frame.data(), frame.size(), ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
}

// False when ENet refused it (too large for the host's cap, or the peer not connected).
bool SendOn(ENetPeer* peer, std::span<const std::uint8_t> frame, Delivery delivery) {
  enet_uint8 channel = 0;
  ENetPacket* packet = MakePacket(frame, delivery, &channel);
  if (packet == nullptr) return false;
  // ENet owns a packet it accepted; one it refused is ours to free.
  if (enet_peer_send(peer, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

std::size_t FrameCap(const EnetOptions& options) {
  return options.maxFrameBytes > 0 ? options.maxFrameBytes
                                   : std::size_t{ENET_HOST_DEFAULT_MAXIMUM_PACKET_SIZE};
}

// What a peer may have waiting in ENet's queues at once, reassembly included.
std::size_t WaitingCap(const EnetOptions& options) { return FrameCap(options) * kServerFrameAllowance; }

std::uint16_t BigEndian16(const enet_uint8* at) { return static_cast<std::uint16_t>((at[0] << 8) | at[1]); }

void WaitOn(ENetHost* host, int timeoutMs) {
  if (host == nullptr || timeoutMs <= 0) return;
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
  enet_socket_wait(host->socket, &condition, static_cast<enet_uint32>(timeoutMs));
}

bool ResolveInto(const std::string& host, std::uint16_t port, ENetAddress& address) {
  address.host = ENET_HOST_ANY;
  address.port = port;
  return host.empty() || enet_address_set_host(&address, host.c_str()) == 0;
}

}  // namespace

// --- client

struct EnetClientTransport::Impl {
  std::string host;
  std::uint16_t port = 0;
  EnetOptions options;
  Handlers handlers;
  ENetHost* enetHost = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  std::string pendingFailure;    // reported by the next Service()
  std::uint64_t generation = 0;  // moves on whenever the connection is closed or remade
  // ENet clears its lost-packet count every statistics interval; these keep the total.
  enet_uint32 lostSeen = 0;
  int resent = 0;

  // Adds what ENet counted as resent since the last look. A resend made in the very
  // service that closes ENet's interval is cleared before it can be seen.
  void TallyResends() {
    if (peer == nullptr) return;
    const enet_uint32 lost = peer->packetsLost;
    const enet_uint32 grown = lost >= lostSeen ? lost - lostSeen : lost;
    resent = grown > static_cast<enet_uint32>(std::numeric_limits<int>::max() - resent)
                 ? std::numeric_limits<int>::max()
                 : resent + static_cast<int>(grown);
    lostSeen = lost;
  }

  void Close(bool sayGoodbye) {
    ++generation;
    if (peer != nullptr && sayGoodbye) {
      enet_host_flush(enetHost);  // frames sent just before the goodbye still go out
      enet_peer_disconnect_now(peer, kGoodbye);
    } else if (peer != nullptr) {
      enet_peer_reset(peer);
    }
    peer = nullptr;
    connected = false;
    if (enetHost != nullptr) enet_host_destroy(enetHost);
    enetHost = nullptr;
  }
};

EnetClientTransport::EnetClientTransport(std::string host, std::uint16_t port, EnetOptions options)
    : impl_(std::make_unique<Impl>()) {
  EnsureEnet();
  impl_->host = std::move(host);
  impl_->port = port;
  impl_->options = std::move(options);
}

EnetClientTransport::~EnetClientTransport() { impl_->Close(true); }

void EnetClientTransport::Connect(Handlers handlers) {
  Impl& d = *impl_;
  d.Close(true);
  d.handlers = std::move(handlers);
  d.pendingFailure.clear();
  d.lostSeen = 0;
  d.resent = 0;
  ENetAddress address;
  if (d.host.empty() || !ResolveInto(d.host, d.port, address)) {
    d.pendingFailure = std::string(kEnetUnreachable) + ": cannot resolve '" + d.host + "'";
    return;
  }
  ENetAddress local;
  const bool bindLocal = !d.options.localHost.empty();
  if (bindLocal && !ResolveInto(d.options.localHost, 0, local)) {
    d.pendingFailure = std::string(kEnetUnreachable) + ": cannot resolve '" + d.options.localHost + "'";
    return;
  }
  d.enetHost = enet_host_create(bindLocal ? &local : nullptr, 1, kChannels, 0, 0);
  if (d.enetHost == nullptr) {
    d.pendingFailure = std::string(kEnetUnreachable) + ": no local socket";
    return;
  }
  // The server's frames may be larger than what it accepts from us.
  d.enetHost->maximumPacketSize = FrameCap(d.options) * kServerFrameAllowance;
  d.enetHost->maximumWaitingData = WaitingCap(d.options) * 2;
  d.peer = enet_host_connect(d.enetHost, &address, kChannels, 0);
  if (d.peer == nullptr) {
    d.pendingFailure = std::string(kEnetUnreachable) + ": no peer available";
    d.Close(false);
    return;
  }
  ApplyTimeout(d.peer, d.options);
  enet_host_flush(d.enetHost);
}

void EnetClientTransport::Send(std::span<const std::uint8_t> frame, Delivery delivery) {
  if (!impl_->connected || impl_->peer == nullptr) return;
  if (frame.size() > FrameCap(impl_->options)) {
    // The server would refuse it and hang up; the connection is worth more than the frame.
    engine::Debug::LogWarning("[EnetTransport] dropped a frame of " + std::to_string(frame.size()) +
                              " bytes, more than the limit of " + std::to_string(FrameCap(impl_->options)));
    return;
  }
  SendOn(impl_->peer, frame, delivery);
}

void EnetClientTransport::Flush() {
  if (impl_->enetHost != nullptr && impl_->peer != nullptr) {
    enet_host_flush(impl_->enetHost);
    impl_->TallyResends();
  }
}

void EnetClientTransport::Disconnect() {
  impl_->Close(true);
  impl_->pendingFailure.clear();
}

void EnetClientTransport::Service() {
  Impl& d = *impl_;
  const std::uint64_t generation = d.generation;
  if (!d.pendingFailure.empty()) {
    const std::string reason = std::exchange(d.pendingFailure, {});
    if (d.handlers.disconnected) d.handlers.disconnected(reason);
    return;
  }
  if (d.enetHost == nullptr) return;
  ENetEvent event;
  // Each handler may close or remake the connection: stop as soon as one has.
  while (d.generation == generation && d.enetHost != nullptr &&
         enet_host_service(d.enetHost, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        d.connected = true;
        if (d.handlers.connected) d.handlers.connected();
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        ENetPacket* packet = event.packet;
        const std::span<const std::uint8_t> frame(packet->data, packet->dataLength);
        if (d.connected && d.handlers.received) d.handlers.received(frame);
        enet_packet_destroy(packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const bool wasConnected = d.connected;
        d.peer = nullptr;  // ENet has reset it already
        d.Close(false);
        const std::string reason = !wasConnected            ? kEnetUnreachable
                                   : event.data == kGoodbye ? kEnetClosedByServer
                                                            : kEnetTimedOut;
        if (d.handlers.disconnected) d.handlers.disconnected(reason);
        return;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  // Frames the handlers sent go out now rather than at the next service.
  if (d.generation == generation && d.enetHost != nullptr) enet_host_flush(d.enetHost);
  if (d.generation == generation) d.TallyResends();
}

int EnetClientTransport::RoundTripMs() const {
  return impl_->peer != nullptr ? static_cast<int>(impl_->peer->roundTripTime) : 0;
}

int EnetClientTransport::RoundTripVarianceMs() const {
  return impl_->peer != nullptr ? static_cast<int>(impl_->peer->roundTripTimeVariance) : 0;
}

int EnetClientTransport::ResentReliableCommands() const { return impl_->resent; }

bool EnetClientTransport::IsConnected() const { return impl_->connected; }

void EnetClientTransport::Wait(int timeoutMs) { WaitOn(impl_->enetHost, timeoutMs); }

// --- server

struct EnetServerTransport::Impl {
  // What a connected ENet peer's data points at; the raw-datagram check reaches
  // the transport through it, as ENet's intercept callback carries no context.
  struct Tag {
    PeerId id = 0;
    Impl* owner = nullptr;
    bool oversized = false;  // reported once
  };
  struct Connection {
    ENetPeer* peer = nullptr;
    Tag tag;
  };

  EnetOptions options;
  Handlers handlers;
  ENetHost* enetHost = nullptr;
  std::map<PeerId, Connection> peers;                     // map nodes stay put, so tags do too
  std::vector<std::pair<PeerId, std::size_t>> oversized;  // found by the check, not yet reported
  PeerId nextPeer = 1;

  static Tag* TagOf(const ENetPeer* peer) { return static_cast<Tag*>(peer->data); }
  static PeerId IdOf(const ENetPeer* peer) {
    const Tag* tag = TagOf(peer);
    return tag != nullptr ? tag->id : 0;
  }

  void Forget(PeerId id) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    it->second.peer->data = nullptr;
    peers.erase(it);
  }

  void ReportOversized() {
    const auto found = std::exchange(oversized, {});
    for (const auto& [id, bytes] : found) {
      auto it = peers.find(id);
      if (it == peers.end()) continue;
      if (handlers.oversized) {
        handlers.oversized(id, bytes);
      } else {
        ENetPeer* peer = it->second.peer;
        Forget(id);
        enet_peer_disconnect_later(peer, kGoodbye);
      }
    }
  }

  // Runs on every datagram before ENet reads it. ENet refuses a frame above the
  // host's cap by itself, silently; this finds whose it was, so the server can say
  // so and hang up. It reads only the commands' fixed headers and lets ENet go on.
  static int ENET_CALLBACK CheckDatagram(ENetHost* host, ENetEvent*) {
    const enet_uint8* data = host->receivedData;
    const std::size_t length = host->receivedDataLength;
    if (data == nullptr || length < 2) return 0;
    const std::uint16_t field = BigEndian16(data);
    const std::uint16_t flags = field & ENET_PROTOCOL_HEADER_FLAG_MASK;
    if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return 0;  // ENet drops these: no compressor
    const std::size_t peerIndex =
        field & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peerIndex >= host->peerCount) return 0;
    ENetPeer* peer = &host->peers[peerIndex];
    Tag* tag = TagOf(peer);
    if (tag == nullptr || tag->oversized || peer->address.host != host->receivedAddress.host ||
        peer->address.port != host->receivedAddress.port) {
      return 0;
    }
    std::size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader) : 2;
    if (host->checksum != nullptr) at += sizeof(enet_uint32);
    while (at + sizeof(ENetProtocolCommandHeader) <= length) {
      const enet_uint8 command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
      if (command >= ENET_PROTOCOL_COMMAND_COUNT) break;
      const std::size_t size = enet_protocol_command_size(data[at]);
      if (size == 0 || at + size > length) break;
      ENetProtocol c;
      std::memcpy(&c, data + at, size);
      std::size_t payload = 0, claimed = 0;
      switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
          payload = claimed = ENET_NET_TO_HOST_16(c.sendReliable.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
          payload = claimed = ENET_NET_TO_HOST_16(c.sendUnreliable.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
          payload = claimed = ENET_NET_TO_HOST_16(c.sendUnsequenced.dataLength);
          break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
          payload = ENET_NET_TO_HOST_16(c.sendFragment.dataLength);
          claimed = ENET_NET_TO_HOST_32(c.sendFragment.totalLength);
          break;
        default:
          break;
      }
      if (claimed > host->maximumPacketSize) {
        tag->oversized = true;
        tag->owner->oversized.emplace_back(tag->id, claimed);
        return 0;
      }
      at += size + payload;
    }
    return 0;
  }
};

EnetServerTransport::EnetServerTransport(EnetOptions options) : impl_(std::make_unique<Impl>()) {
  EnsureEnet();
  impl_->options = std::move(options);
}

EnetServerTransport::~EnetServerTransport() {
  Impl& d = *impl_;
  if (d.enetHost == nullptr) return;
  for (auto& [id, connection] : d.peers) {
    connection.peer->data = nullptr;
    enet_peer_disconnect_now(connection.peer, kGoodbye);
  }
  enet_host_flush(d.enetHost);
  enet_host_destroy(d.enetHost);
}

bool EnetServerTransport::Listen(const std::string& host, std::uint16_t port, std::string* error) {
  Impl& d = *impl_;
  if (d.enetHost != nullptr) {
    if (error) *error = "already listening";
    return false;
  }
  ENetAddress address;
  if (!ResolveInto(host, port, address)) {
    if (error) *error = "cannot resolve '" + host + "'";
    return false;
  }
  const std::size_t maxPeers = d.options.maxPeers > 0 ? d.options.maxPeers : 1;
  d.enetHost = enet_host_create(&address, maxPeers, kChannels, 0, 0);
  if (d.enetHost == nullptr) {
    if (error) *error = "cannot bind UDP port " + std::to_string(port);
    return false;
  }
  // The cap holds for what arrives; Send lifts it for the server's own frames.
  d.enetHost->maximumPacketSize = FrameCap(d.options);
  d.enetHost->maximumWaitingData = WaitingCap(d.options);
  d.enetHost->duplicatePeers = d.options.maxPeersPerAddress > 0 ? d.options.maxPeersPerAddress : 1;
  d.enetHost->intercept = &Impl::CheckDatagram;
  return true;
}

bool EnetServerTransport::listening() const { return impl_->enetHost != nullptr; }

std::uint16_t EnetServerTransport::Port() const {
  return impl_->enetHost != nullptr ? impl_->enetHost->address.port : 0;
}

std::size_t EnetServerTransport::PeerCount() const { return impl_->peers.size(); }

void EnetServerTransport::SetHandlers(Handlers handlers) { impl_->handlers = std::move(handlers); }

void EnetServerTransport::Send(PeerId peer, std::span<const std::uint8_t> frame, Delivery delivery) {
  Impl& d = *impl_;
  auto it = d.peers.find(peer);
  if (it == d.peers.end()) return;
  // ENet checks the cap only as a packet is queued (and split), so lifting it for
  // that moment leaves what arrives capped.
  const std::size_t received = d.enetHost->maximumPacketSize;
  d.enetHost->maximumPacketSize = received * kServerFrameAllowance;
  const bool sent = SendOn(it->second.peer, frame, delivery);
  d.enetHost->maximumPacketSize = received;
  if (!sent && frame.size() > received * kServerFrameAllowance) {
    engine::Debug::LogWarning("[EnetTransport] dropped a frame of " + std::to_string(frame.size()) +
                              " bytes to peer " + std::to_string(peer) + ", more than the limit of " +
                              std::to_string(received * kServerFrameAllowance));
  }
}

void EnetServerTransport::DisconnectPeer(PeerId peer) {
  Impl& d = *impl_;
  auto it = d.peers.find(peer);
  if (it == d.peers.end()) return;
  ENetPeer* enetPeer = it->second.peer;
  // Untagged, so its disconnect event later on is not reported back to the server.
  d.Forget(peer);
  enet_peer_disconnect_later(enetPeer, kGoodbye);
}

void EnetServerTransport::Service() {
  Impl& d = *impl_;
  if (d.enetHost == nullptr) return;
  ENetEvent event;
  while (enet_host_service(d.enetHost, &event, 0) > 0) {
    d.ReportOversized();
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const PeerId id = d.nextPeer++;
        Impl::Connection& connection = d.peers[id];
        connection.peer = event.peer;
        connection.tag = Impl::Tag{id, &d, false};
        event.peer->data = &connection.tag;
        ApplyTimeout(event.peer, d.options);
        if (d.handlers.connected) d.handlers.connected(id);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        ENetPacket* packet = event.packet;
        const PeerId id = Impl::IdOf(event.peer);
        if (id != 0 && d.handlers.received) {
          d.handlers.received(id, std::span<const std::uint8_t>(packet->data, packet->dataLength));
        }
        enet_packet_destroy(packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = Impl::IdOf(event.peer);
        event.peer->data = nullptr;
        if (id != 0 && d.peers.erase(id) > 0 && d.handlers.disconnected) d.handlers.disconnected(id);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  d.ReportOversized();
  DropSilentPeers();
  enet_host_flush(d.enetHost);
}

// ENet judges a time-out only when a resend falls due, and its resends back off,
// so with traffic in flight a dead peer went unnoticed for up to twice the
// time-out. A connected peer's last acknowledgement is at most a ping interval
// old while it lives; one older than the time-out is dropped here, at once.
void EnetServerTransport::DropSilentPeers() {
  Impl& d = *impl_;
  const enet_uint32 now = enet_time_get();
  const enet_uint32 limit = TimeoutMs(d.options);
  std::vector<PeerId> silent;
  for (const auto& [id, connection] : d.peers) {
    const ENetPeer* peer = connection.peer;
    if (peer->state != ENET_PEER_STATE_CONNECTED) continue;
    if (ENET_TIME_DIFFERENCE(now, peer->lastReceiveTime) >= limit) silent.push_back(id);
  }
  for (PeerId id : silent) {
    auto it = d.peers.find(id);
    if (it == d.peers.end()) continue;
    ENetPeer* peer = it->second.peer;
    d.Forget(id);
    enet_peer_reset(peer);
    if (d.handlers.disconnected) d.handlers.disconnected(id);
  }
}

std::string EnetServerTransport::PeerAddress(PeerId peer) const {
  auto it = impl_->peers.find(peer);
  if (it == impl_->peers.end()) return {};
  char host[64] = {};
  if (enet_address_get_host_ip(&it->second.peer->address, host, sizeof host) != 0) return {};
  return host;
}

void EnetServerTransport::Wait(int timeoutMs) { WaitOn(impl_->enetHost, timeoutMs); }

// --- choosing the transport

bool ParseServerAddress(std::string_view address, ServerSettings& settings) {
  std::string_view host = address;
  std::string_view port;
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close == std::string_view::npos) return false;
    host = address.substr(1, close - 1);
    const std::string_view rest = address.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port = rest.substr(1);
      if (port.empty()) return false;
    }
  } else if (const std::size_t colon = address.rfind(':'); colon != std::string_view::npos) {
    if (address.find(':') != colon) return false;  // a bare IPv6 address needs brackets
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (port.empty()) return false;
  }
  if (host.empty() && port.empty()) return false;
  std::uint16_t number = settings.port;
  if (!port.empty()) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) return false;
    number = static_cast<std::uint16_t>(value);
  }
  if (!host.empty()) settings.host = std::string(host);
  settings.port = number;
  return true;
}

Client::TransportFactory EnetTransportFactory(const EnetOptions& options) {
  return [options](const ServerSettings& settings) -> std::unique_ptr<ClientTransport> {
    return std::make_unique<EnetClientTransport>(settings.host, settings.port, options);
  };
}

bool UseEnetServer(Client& client, std::string_view address, const EnetOptions& options) {
  ServerSettings parsed = client.settings();
  if (!ParseServerAddress(address, parsed)) return false;
  client.settings() = parsed;
  client.SetTransportFactory(EnetTransportFactory(options));
  return true;
}

}  // namespace tarn::platform::mp
