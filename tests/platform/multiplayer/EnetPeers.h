#pragma once

// Peers of a room server on real ENet over loopback UDP, for tests that attack it:
// one that speaks the protocol by hand, and one that connects and then says nothing,
// from a loopback address of its own choosing (127.0.0.0/8 all reaches this host).

#include <enet/enet.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"

namespace tarn::platform::mp::test {

class EnetRawPeer {
 public:
  EnetRawPeer(std::uint16_t port, EnetOptions options = {})
      : transport_("127.0.0.1", port, std::move(options)) {
    ClientTransport::Handlers handlers;
    handlers.connected = [this] { connected = true; };
    handlers.disconnected = [this](const std::string& why) { disconnected = why; };
    handlers.received = [this](std::span<const std::uint8_t> frame) {
      if (std::optional<Message> m = DecodeMessage(frame)) received.push_back(std::move(*m));
    };
    transport_.Connect(std::move(handlers));
  }
  void Send(const Message& message) { transport_.Send(EncodeMessage(message), Delivery::Reliable); }
  void SendBytes(const std::vector<std::uint8_t>& frame) { transport_.Send(frame, Delivery::Reliable); }
  void Service() { transport_.Service(); }
  // Blocks up to `ms` until something arrives.
  void Wait(int ms) { transport_.Wait(ms); }
  void Hello(const std::string& region = "eu", const std::string& version = "1") {
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value(version)).Set(Param::Region, Value(region));
    Send(hello);
  }
  std::size_t Count(Op op) const {
    std::size_t n = 0;
    for (const Message& m : received) n += m.op == op ? 1 : 0;
    return n;
  }
  const Message* Last(Op op) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->op == op) return &*it;
    }
    return nullptr;
  }

  bool connected = false;
  std::string disconnected;  // the reason, once it happened
  std::vector<Message> received;

 private:
  EnetClientTransport transport_;
};

class BareConnection {
 public:
  BareConnection(const std::string& from, std::uint16_t port) {
    ENetAddress local{};
    enet_address_set_host(&local, from.c_str());
    local.port = 0;
    host_ = enet_host_create(&local, 1, 2, 0, 0);
    if (host_ == nullptr) return;
    ENetAddress server{};
    enet_address_set_host(&server, "127.0.0.1");
    server.port = port;
    enet_host_connect(host_, &server, 2, 0);
  }
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;
  ~BareConnection() {
    if (host_ != nullptr) enet_host_destroy(host_);
  }
  // Keeps ENet's side of the connection alive (acknowledgements, pings) and nothing more.
  void Service() {
    if (host_ == nullptr) return;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected = true;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
    }
  }
  bool made() const { return host_ != nullptr; }

  bool connected = false;
  bool disconnected = false;

 private:
  ENetHost* host_ = nullptr;
};

// Runs `step` until `done` holds or `limit` passes; whether it held.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    step();
  }
  return true;
}

}  // namespace tarn::platform::mp::test
