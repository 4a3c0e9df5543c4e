#pragma once

// The transports of the real network: UDP through ENet, between game processes and
// a `tarn-server`. Reliable frames travel on an ordered reliable channel, unreliable
// ones on a sequenced unreliable channel (a late frame older than one already
// delivered is dropped). A peer that stops acknowledging for the time-out is
// dropped and reported as disconnected on both ends.
//
// Frames are capped: a server end refuses a client's frame above maxFrameBytes
// before ENet keeps any of it and reports it (Handlers::oversized); a client end
// does not send one. The server's own frames may be up to kServerFrameAllowance
// times larger (a join carries the room's whole state), and a client end accepts
// that much. A server end takes at most maxPeersPerAddress connections from one
// address; ENet leaves the next unanswered, so it fails as unreachable.
//
// Nothing runs in the background: traffic moves and handlers run only inside
// Service(), which never blocks. Wait() blocks until traffic arrives, for loops
// that have nothing else to do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Transport.h"

namespace tarn::platform::mp {

// How many times a client's frame cap the server's own frames may be.
inline constexpr std::size_t kServerFrameAllowance = 16;

struct EnetOptions {
  // A peer that has not answered for this long is dropped, within a ping interval
  // (at most 100 ms) after, whether or not traffic to it is in flight.
  int timeoutMs = 5000;
  // How many clients a server end accepts at once.
  std::size_t maxPeers = 256;
  // The largest frame a client end sends and a server end accepts.
  std::size_t maxFrameBytes = std::size_t{64} * 1024;
  // How many connections a server end accepts from one address. Players behind
  // one shared address (a household, an office, a carrier's NAT) count together,
  // so a low cap locks them out; a high one lets one address hold many slots.
  std::size_t maxPeersPerAddress = 16;
  // The local address a client end sends from (empty: any); on loopback a test may
  // speak from 127.0.0.2 as a second machine would.
  std::string localHost;
};

// What a connection's end was: the other side said goodbye, stopped answering, or
// was never reached.
inline constexpr const char* kEnetClosedByServer = kClosedByServer;
inline constexpr const char* kEnetTimedOut = "timed out";
inline constexpr const char* kEnetUnreachable = "could not connect";

class EnetClientTransport final : public ClientTransport {
 public:
  EnetClientTransport(std::string host, std::uint16_t port, EnetOptions options = {});
  EnetClientTransport(const EnetClientTransport&) = delete;
  EnetClientTransport& operator=(const EnetClientTransport&) = delete;
  ~EnetClientTransport() override;

  void Connect(Handlers handlers) override;
  // Dropped while not connected, as the server could not hear it, and when larger
  // than the frame cap (logged).
  void Send(std::span<const std::uint8_t> frame, Delivery delivery) override;
  // Says goodbye at once and raises nothing.
  void Disconnect() override;
  void Service() override;
  void Flush() override;
  int RoundTripMs() const override;
  int RoundTripVarianceMs() const override;
  // ENet's lost-packet count is cleared every statistics interval: the total adds up
  // what each service saw grow.
  int ResentReliableCommands() const override;

  bool IsConnected() const;
  // Blocks up to `timeoutMs` until something arrives (returns at once when closed).
  void Wait(int timeoutMs);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class EnetServerTransport final : public ServerTransport {
 public:
  explicit EnetServerTransport(EnetOptions options = {});
  EnetServerTransport(const EnetServerTransport&) = delete;
  EnetServerTransport& operator=(const EnetServerTransport&) = delete;
  ~EnetServerTransport() override;

  // Binds the UDP socket; port 0 takes any free port (see Port()). False, with
  // `error` set, when the address does not resolve or cannot be bound.
  bool Listen(const std::string& host, std::uint16_t port, std::string* error = nullptr);
  bool listening() const;
  // The bound port, once listening.
  std::uint16_t Port() const;
  std::size_t PeerCount() const;

  void SetHandlers(Handlers handlers) override;
  void Send(PeerId peer, std::span<const std::uint8_t> frame, Delivery delivery) override;
  // Closes after what was already sent to it; the server's handlers hear nothing of it.
  void DisconnectPeer(PeerId peer) override;
  // Also drops, as timed out, a peer silent for the time-out (EnetOptions::timeoutMs).
  void Service() override;
  // The peer's IP address as text.
  std::string PeerAddress(PeerId peer) const override;

  // Blocks up to `timeoutMs` until something arrives (returns at once when not listening).
  void Wait(int timeoutMs);

 private:
  void DropSilentPeers();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "host:port", "host" (keeps the settings' port) or ":port"; IPv6 hosts in brackets
// ("[::1]:5055"). False, leaving `settings` unchanged, when it does not parse.
bool ParseServerAddress(std::string_view address, ServerSettings& settings);

// A client's transport factory that connects to settings.host:settings.port over ENet.
Client::TransportFactory EnetTransportFactory(const EnetOptions& options = {});

// Points a client at a tarn-server: the address goes into its settings and its
// transport becomes ENet. False, changing nothing, when the address does not parse.
bool UseEnetServer(Client& client, std::string_view address, const EnetOptions& options = {});

}  // namespace tarn::platform::mp
