#pragma once

// What carries the client's frames to the room server and back. The client and
// the server speak whole frames (encoded protocol messages); a transport only
// moves them. Reliable frames arrive once and in order per connection;
// unreliable frames may be lost, duplicated never, reordered possibly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tarn::platform::mp {

enum class Delivery : std::uint8_t { Reliable, Unreliable };

// The disconnect reason a client transport gives when the server closed the
// connection itself (as opposed to losing it).
inline constexpr const char* kClosedByServer = "disconnected by the server";

// The client's end of one connection.
class ClientTransport {
 public:
  struct Handlers {
    std::function<void()> connected;
    std::function<void(std::string reason)> disconnected;
    std::function<void(std::span<const std::uint8_t> frame)> received;
  };
  virtual ~ClientTransport() = default;
  // Starts connecting; `connected` or `disconnected` follows from Service().
  virtual void Connect(Handlers handlers) = 0;
  virtual void Send(std::span<const std::uint8_t> frame, Delivery delivery) = 0;
  virtual void Disconnect() = 0;
  // Delivers what has arrived, on the calling (main) thread, and sends what is queued.
  virtual void Service() = 0;
  // Sends what was queued since the last service now rather than at the next one.
  virtual void Flush() {}
  // Round-trip time in milliseconds as the transport measures it.
  virtual int RoundTripMs() const = 0;
  // How much the round-trip time varies, in milliseconds; 0 where nothing is measured.
  virtual int RoundTripVarianceMs() const { return 0; }
  // Reliable frames sent again because no acknowledgement came in time, over the
  // connection's life; 0 for a transport that never resends.
  virtual int ResentReliableCommands() const { return 0; }
};

using PeerId = std::uint32_t;

// The server's end: many peers.
class ServerTransport {
 public:
  struct Handlers {
    std::function<void(PeerId)> connected;
    std::function<void(PeerId)> disconnected;  // left, or timed out
    std::function<void(PeerId, std::span<const std::uint8_t> frame)> received;
    // A frame larger than the transport accepts was refused unread (`bytes` is
    // what its sender claimed). The peer stays connected for the handler to
    // disconnect; without a handler the transport disconnects it.
    std::function<void(PeerId, std::size_t bytes)> oversized;
  };
  virtual ~ServerTransport() = default;
  virtual void SetHandlers(Handlers handlers) = 0;
  virtual void Send(PeerId peer, std::span<const std::uint8_t> frame, Delivery delivery) = 0;
  virtual void DisconnectPeer(PeerId peer) = 0;
  // Delivers what has arrived and detects peers that stopped answering.
  virtual void Service() = 0;
  // Where a peer connects from (its host, without the port), for limits kept per
  // address rather than per connection; empty when unknown.
  virtual std::string PeerAddress(PeerId peer) const = 0;
};

}  // namespace tarn::platform::mp
