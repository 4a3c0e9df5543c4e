// Three members against one room server on the loopback hub, driven by a script
// of steps read from the input: connect, disconnect or drop; hello (repeated, to
// any region); well-formed requests with fuzzed arguments; raw frames; services
// and jumps in time; lobby-visible properties and nicknames of any length and text.
// After every service the server's own rules must hold: every room member is a peer
// it knows, in that room, and every room has one master among its members. No
// room-list frame passes its page size, and no log line holds a line break or an
// escape from a peer's text. Nothing a member sends may stop it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/LoopbackTransport.h"
#include "platform/multiplayer/Protocol.h"
#include "platform/multiplayer/RoomServer.h"
#include "platform/multiplayer/ViewFrame.h"

using namespace tarn::platform::mp;

namespace {

constexpr int kMembers = 3;
constexpr double kFrame = 1.0 / 60.0;

class Script {
 public:
  explicit Script(std::span<const std::uint8_t> input) : input_(input) {}
  bool AtEnd() const { return pos_ >= input_.size(); }
  std::uint8_t Byte() { return AtEnd() ? 0 : input_[pos_++]; }
  std::int32_t Small() { return static_cast<std::int32_t>(Byte()) - 8; }
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    count = std::min(count, input_.size() - pos_);
    std::vector<std::uint8_t> out(input_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  input_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
    pos_ += count;
    return out;
  }

 private:
  std::span<const std::uint8_t> input_;
  std::size_t pos_ = 0;
};

struct Member {
  std::unique_ptr<ClientTransport> end;
};

// Text from the script: up to `most` bytes of any kind, newlines and escapes
// included, sometimes a two-byte letter (so a cut could fall inside one).
std::string Text(Script& s, std::size_t most) {
  const std::size_t length = s.Byte() % (most + 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t pick = s.Byte() % 8;
    if (pick == 0) {
      text += '\n';
    } else if (pick == 1) {
      text += '\x1b';
    } else if (pick == 2) {
      text += "\xC3\xA9";
    } else {
      text += static_cast<char>('a' + pick);
    }
  }
  return text;
}

// What a room-list frame may be: a page, plus the one row that started it.
constexpr std::size_t kMaxListFrame = kRoomListPageBytes + kMaxLobbyRowBytes + 64;

[[noreturn]] void Broken(const std::string& why) {
  std::fprintf(stderr, "room_server_fuzz: %s\n", why.c_str());
  std::abort();
}

// The requests a client makes, with arguments from the script: enough of them
// well-formed that rooms, masters and the cache come about.
Message Request(Script& s) {
  const char* rooms[] = {"r", "s", ""};
  const std::string room = rooms[s.Byte() % 3];
  switch (s.Byte() % 16) {
    case 0: {
      Message m(Op::CreateRoom);
      Hashtable props;
      props.Set(Value("map"), Value(s.Small()));
      if (s.Byte() % 2) props.Set(Value("password"), Value("pw"));
      m.Set(Param::RoomName, Value(room)).Set(Param::Properties, Value(props));
      m.Set(Param::LobbyKeys, Value(ObjectArray{Value("map")}));
      m.Set(Param::MaxPlayers, Value(static_cast<std::int32_t>(s.Byte() % 4)));
      return m;
    }
    case 1: {
      Message m(Op::JoinRoom);
      m.Set(Param::RoomName, Value(room));
      if (s.Byte() % 2) m.Set(Param::Password, Value(s.Byte() % 2 ? "pw" : "guess"));
      return m;
    }
    case 2:
      return Message(Op::JoinRandom);
    case 3:
      return Message(Op::LeaveRoom);
    case 4: {
      Message m(Op::SetRoomProperties);
      Hashtable props;
      props.Set(Value(s.Byte() % 2 ? "map" : "lap"), s.Byte() % 3 ? Value(s.Small()) : Value());
      m.Set(Param::Properties, Value(props));
      if (s.Byte() % 3 == 0) m.Set(Param::IsOpen, Value(s.Byte() % 2 == 0));
      return m;
    }
    case 5: {
      Message m(Op::SetPlayerProperties);
      Hashtable props;
      props.Set(Value("car"), Value(s.Small()));
      m.Set(Param::Properties, Value(props));
      if (s.Byte() % 2) m.Set(Param::Actor, Value(s.Small()));
      return m;
    }
    case 6:
      return Message(Op::SetMaster).Set(Param::Actor, Value(s.Small()));
    case 7: {
      Message m(Op::RaiseEvent);
      m.Set(Param::Code, Value(static_cast<std::int32_t>(s.Byte())));
      m.Set(Param::Receivers, Value(static_cast<std::uint8_t>(s.Byte() % 3)));
      if (s.Byte() % 2) m.Set(Param::Caching, Value(static_cast<std::uint8_t>(EventCaching::AddToRoomCache)));
      if (s.Byte() % 4 == 0) m.Set(Param::Targets, Value(ObjectArray{Value(s.Small()), Value(s.Small())}));
      return m;
    }
    case 8: {
      Message m(Op::Rpc);
      const std::int32_t view = s.Byte() % 2 ? s.Small() : 1000 * (s.Byte() % 4) + 1;
      m.Set(Param::ViewId, Value(view)).Set(Param::Method, Value("m"));
      m.Set(Param::RpcTarget, Value(static_cast<std::uint8_t>(s.Byte() % 6)));
      return m;
    }
    case 9: {
      Message m(Op::Instantiate);
      const std::int32_t first = 1000 * (s.Byte() % 4) + 1;
      ObjectArray ids{Value(first)};
      if (s.Byte() % 2) ids.emplace_back(s.Byte() % 2 ? first : first + 1);
      m.Set(Param::Path, Value("Cars/Car1"))
          .Set(Param::Position, Value(glm::vec3(0)))
          .Set(Param::Rotation, Value(glm::quat(1, 0, 0, 0)))
          .Set(Param::ViewIds, Value(ids));
      return m;
    }
    case 10:
      return Message(Op::Destroy)
          .Set(Param::ViewId, Value(static_cast<std::int32_t>(1000 * (s.Byte() % 4) + 1)));
    case 11: {
      Message m(Op::ViewData);
      m.Set(Param::ViewId, Value(static_cast<std::int32_t>(s.Byte() % 2 ? 5 : 1000 * (s.Byte() % 4) + 1)));
      m.Set(Param::Data, Value(ByteArray(s.Byte() % 8, 1)));
      return m;
    }
    case 12:
      return Message(s.Byte() % 2 ? Op::JoinLobby : Op::LeaveLobby);
    case 14: {  // lobby-visible properties at and past every cap
      Message m(Op::CreateRoom);
      Hashtable props;
      ObjectArray lobby;
      const int keys = s.Byte() % 40;
      for (int k = 0; k < keys; ++k) {
        std::string key = std::to_string(k) + Text(s, 80);
        if (s.Byte() % 2) props.Set(Value(key), Value(std::string(s.Byte() + s.Byte() % 2 * 64, 'v')));
        lobby.emplace_back(std::move(key));
      }
      m.Set(Param::RoomName, Value(room + Text(s, 4))).Set(Param::Properties, Value(props));
      m.Set(Param::LobbyKeys, Value(std::move(lobby)));
      return m;
    }
    case 15:
      return Message(Op::SetNickName).Set(Param::NickName, Value(Text(s, 80)));
    default:
      return Message(Op::SetNickName).Set(Param::NickName, Value("n"));
  }
}

void Check(const RoomServer& server, std::size_t openEnds) {
  if (std::string broken = server.BrokenInvariant(); !broken.empty()) Broken(broken);
  if (server.PeerCount() > openEnds) Broken("more peers than connections");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Script s(std::span<const std::uint8_t>(data, size));
  LoopbackHub hub(1);
  RoomServerLimits limits;
  limits.helloTimeoutSeconds = 5.0;
  RoomServer server(hub.server(), limits);
  server.SetLogSink([](std::string_view line) {
    if (line.find('\n') != std::string_view::npos || line.find('\x1b') != std::string_view::npos)
      Broken("a log line holds a peer's raw text");
  });
  Member members[kMembers];
  double now = 0.0;
  auto service = [&](int times) {
    for (int i = 0; i < times; ++i) {
      for (Member& m : members) {
        if (m.end) m.end->Service();
      }
      now += kFrame;
      server.Service(now);
      Check(server, hub.Peers().size());
    }
  };

  while (!s.AtEnd()) {
    const std::uint8_t step = s.Byte();
    Member& m = members[step % kMembers];
    switch ((step / kMembers) % 8) {
      case 0: {  // (re)connect, from one of two addresses: a new connection replaces the old
        m.end = hub.CreateClient(s.Byte() % 2 ? "192.0.2.1" : "192.0.2.2");
        ClientTransport::Handlers handlers;
        handlers.received = [](std::span<const std::uint8_t> frame) {
          if (!frame.empty() && frame[0] == static_cast<std::uint8_t>(Op::RoomList) &&
              frame.size() > kMaxListFrame)
            Broken("a room-list frame of " + std::to_string(frame.size()) + " bytes");
        };
        m.end->Connect(std::move(handlers));
        m.end->Service();
        break;
      }
      case 1:  // goodbye
        if (m.end) m.end->Disconnect();
        break;
      case 2: {  // the network dies under it
        const std::vector<PeerId> peers = hub.Peers();
        if (!peers.empty()) hub.DropClient(peers[s.Byte() % peers.size()]);
        break;
      }
      case 3: {  // hello, again and again, to a known region, the best one or none known
        const char* regions[] = {"eu", "us", "", "zz"};
        Message hello(Op::Hello);
        hello.Set(Param::Encoding, Value(kViewFrameEncoding));
        hello.Set(Param::Version, Value("1")).Set(Param::Region, Value(regions[s.Byte() % 4]));
        if (s.Byte() % 2) hello.Set(Param::NickName, Value(Text(s, 80)));
        if (m.end) m.end->Send(EncodeMessage(hello), Delivery::Reliable);
        break;
      }
      case 4:
        if (m.end) {
          const Message request = Request(s);
          m.end->Send(EncodeMessage(request), s.Byte() % 4 ? Delivery::Reliable : Delivery::Unreliable);
        }
        break;
      case 5: {  // any bytes, up to past the frame cap
        std::size_t length = 0;
        for (int i = 0; i < 3; ++i) length = (length << 8) | s.Byte();
        const std::vector<std::uint8_t> frame = s.Bytes(length);
        if (m.end) m.end->Send(frame, Delivery::Reliable);
        break;
      }
      case 6:
        service(1 + s.Byte() % 4);
        break;
      default:  // past the hello time-out, the password lock-out and the log window
        now += 31.0;
        service(1);
        break;
    }
  }
  service(3);
  return 0;
}
