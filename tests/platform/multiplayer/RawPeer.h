#pragma once

// A peer that speaks the room protocol by hand on a loopback end, as a hostile
// client would: it sends whatever it is given, in any order, and keeps every
// message the server answers with.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/ViewFrame.h"

namespace tarn::platform::mp::test {

class RawPeer {
 public:
  // Connects at once, from `address` (empty: one of its own); the server hears of
  // it at its next service.
  explicit RawPeer(LoopbackHub& hub, std::string address = {})
      : transport_(hub.CreateClient(std::move(address))) {
    const std::vector<PeerId> before = hub.Peers();
    ClientTransport::Handlers handlers;
    handlers.connected = [this] { connected = true; };
    handlers.disconnected = [this](const std::string&) { disconnected = true; };
    handlers.received = [this](std::span<const std::uint8_t> frame) {
      if (std::optional<Message> m = DecodeMessage(frame)) {
        received.push_back(std::move(*m));
        frameBytes.push_back(frame.size());
      }
    };
    transport_->Connect(std::move(handlers));
    for (PeerId p : hub.Peers()) {
      if (std::find(before.begin(), before.end(), p) == before.end()) id = p;
    }
    transport_->Service();  // a loopback end sends nothing before it has seen its own connect
  }

  void Send(const Message& message, Delivery delivery = Delivery::Reliable) {
    transport_->Send(EncodeMessage(message), delivery);
  }
  void SendBytes(const std::vector<std::uint8_t>& frame) { transport_->Send(frame, Delivery::Reliable); }
  // A frozen peer is not serviced: it neither hears nor answers, as a killed process.
  void Service() {
    if (!frozen) transport_->Service();
  }

  void Hello(const std::string& region = "eu") {
    Message hello(Op::Hello);
    hello.Set(Param::Encoding, Value(kViewFrameEncoding));
    hello.Set(Param::Version, Value(version))
        .Set(Param::NickName, Value("raw"))
        .Set(Param::Region, Value(region));
    Send(hello);
  }
  void Create(const std::string& room, const Hashtable& props = {},
              const std::vector<std::string>& lobby = {}, const std::string& password = {}) {
    ObjectArray keys;
    for (const std::string& k : lobby) keys.emplace_back(k);
    Message create(Op::CreateRoom);
    create.Set(Param::RoomName, Value(room))
        .Set(Param::Properties, Value(props))
        .Set(Param::LobbyKeys, Value(keys));
    if (!password.empty()) create.Set(Param::Password, Value(password));
    Send(create);
  }
  void Join(const std::string& room, const std::string& password = {}) {
    Message join(Op::JoinRoom);
    join.Set(Param::RoomName, Value(room));
    if (!password.empty()) join.Set(Param::Password, Value(password));
    Send(join);
  }

  std::size_t Count(Op op) const {
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(), [op](const Message& m) { return m.op == op; }));
  }
  const Message* Last(Op op) const {
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
      if (it->op == op) return &*it;
    }
    return nullptr;
  }
  // The return codes of every Refused and JoinFailed answer, in order.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const Message& m : received) {
      if (m.op == Op::Refused || m.op == Op::JoinFailed) out.push_back(m.Int(Param::ReturnCode).value_or(0));
    }
    return out;
  }
  int Actor() const {
    const Message* joined = Last(Op::Joined);
    return joined ? joined->Int(Param::Actor).value_or(0) : 0;
  }

  PeerId id = 0;
  std::string version = "1";  // rooms are kept apart by it
  bool connected = false;
  bool disconnected = false;
  bool frozen = false;
  std::vector<Message> received;
  std::vector<std::size_t> frameBytes;  // each received message's frame size, in order

 private:
  std::unique_ptr<ClientTransport> transport_;
};

}  // namespace tarn::platform::mp::test
