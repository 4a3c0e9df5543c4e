// The ENet end of the room service against peers that push its limits: frames
// above the cap, many connections from one address, connections that never speak,
// frames built to be costly. Real UDP on loopback, so these pump to a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "EnetPeers.h"
#include "HostileFrames.h"
#include "engine/core/Application.h"
#include "platform/multiplayer/Codec.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/RoomServer.h"
#include "tarn_test/AppFixture.h"

namespace tarn::platform::mp::test {
namespace {

using namespace std::chrono_literals;

// A server transport that keeps what it hears.
struct Listening {
  // The handlers capture this, so a Listening must stay where it was built. They are set before
  // Listen, so no event can come ahead of them. Port 0 lets the system pick a free port, which the
  // tests read back with Port().
  explicit Listening(const EnetOptions& options = {}, bool reportOversized = true) : transport(options) {
    ServerTransport::Handlers h;
    h.connected = [this](PeerId p) { connected.push_back(p); };
    h.disconnected = [this](PeerId p) { disconnected.push_back(p); };
    // Keeps only the size: the span is a view of the frame, and these tests compare lengths.
    h.received = [this](PeerId p, std::span<const std::uint8_t> f) { received.emplace_back(p, f.size()); };
    // When left unset, the transport has to deal with an oversized frame by itself, which is a
    // case of its own below.
    if (reportOversized)
      h.oversized = [this](PeerId p, std::size_t bytes) { oversized.emplace_back(p, bytes); };
    transport.SetHandlers(std::move(h));
    EXPECT_TRUE(transport.Listen("127.0.0.1", 0));
  }
  EnetServerTransport transport;
  std::vector<PeerId> connected, disconnected;
  std::vector<std::pair<PeerId, std::size_t>> received, oversized;
};

// Given to a client so that its own cap, 16 MiB here, does not hold back a large frame. What is
// then tested is the server's cap.
EnetOptions Roomy() {
  EnetOptions o;
  o.maxFrameBytes = std::size_t{16} * 1024 * 1024;
  return o;
}

TEST(EnetCaps, AFrameAboveTheCapIsRefusedBeforeItIsKeptAndItsSenderReported) {
  Listening server;
  EnetRawPeer big(server.transport.Port(), Roomy());
  std::unique_ptr<EnetRawPeer> fair;
  // Used before and after the second client exists, hence the null check.
  auto step = [&] {
    server.transport.Wait(2);
    server.transport.Service();
    big.Service();
    if (fair) fair->Service();
  };
  ASSERT_TRUE(PumpUntil([&] { return big.connected && server.connected.size() == 1; }, step));
  // Only the big sender has connected so far, so the front entry is surely its id. The fair client
  // is created after this for the same reason.
  const PeerId bigPeer = server.connected.front();
  fair = std::make_unique<EnetRawPeer>(server.transport.Port());
  ASSERT_TRUE(PumpUntil([&] { return fair->connected && server.connected.size() == 2; }, step));

  big.SendBytes(std::vector<std::uint8_t>(std::size_t{1024} * 1024, 7));
  fair->SendBytes(std::vector<std::uint8_t>(std::size_t{64} * 1024, 7));  // exactly the cap
  fair->SendBytes(
      std::vector<std::uint8_t>(std::size_t{64} * 1024 + 1, 7));  // not sent: the client keeps to the cap
  // The two senders are independent, so either result may come first. The wait is for both.
  ASSERT_TRUE(PumpUntil([&] { return !server.oversized.empty() && !server.received.empty(); }, step));
  EXPECT_EQ(server.oversized, (std::vector<std::pair<PeerId, std::size_t>>{{bigPeer, 1024u * 1024u}}));
  // One frame and not two: the 65536-byte frame passes, and the one a byte longer never left the
  // client.
  ASSERT_EQ(server.received.size(), 1u);
  EXPECT_EQ(server.received.front().second, 64u * 1024u);
  EXPECT_TRUE(fair->disconnected.empty());

  // The server's own frames may be larger than what it accepts.
  const PeerId fairPeer = server.connected.back();
  // 200000 bytes is about three times the 65536 the server accepts, and the client receiving it
  // runs with default options.
  server.transport.Send(fairPeer,
                        EncodeMessage(Message(Op::RoomList).Set(Param::Data, Value(ByteArray(200000, 1)))),
                        Delivery::Reliable);
  ASSERT_TRUE(PumpUntil([&] { return fair->Count(Op::RoomList) == 1; }, step));
}

TEST(EnetCaps, WithoutAHandlerTheTransportHangsUpOnAnOversizedSender) {
  // Default options, but no oversized handler.
  Listening server({}, false);
  EnetRawPeer big(server.transport.Port(), Roomy());
  auto step = [&] {
    server.transport.Wait(2);
    server.transport.Service();
    big.Service();
  };
  ASSERT_TRUE(PumpUntil([&] { return big.connected; }, step));
  big.SendBytes(std::vector<std::uint8_t>(std::size_t{200} * 1024, 7));
  ASSERT_TRUE(PumpUntil([&] { return !big.disconnected.empty(); }, step));
  EXPECT_EQ(big.disconnected, kEnetClosedByServer);
  EXPECT_TRUE(server.received.empty());
  EXPECT_TRUE(server.disconnected.empty()) << "it hung up itself: no report back";
  // The slot is given back as well, not just the connection closed.
  EXPECT_EQ(server.transport.PeerCount(), 0u);
}

TEST(EnetCaps, OneAddressGetsAtMostItsShareOfTheSlots) {
  EnetOptions options;
  // Six silent connections and one real client make seven, which would fit in eight slots. Only
  // the share of three per address can turn any away.
  options.maxPeers = 8;
  options.maxPeersPerAddress = 3;
  Listening server(options);
  std::vector<std::unique_ptr<BareConnection>> bare;
  for (int i = 0; i < 6; ++i) {
    bare.push_back(std::make_unique<BareConnection>("127.0.0.2", server.transport.Port()));
    ASSERT_TRUE(bare.back()->made());
    bare.back()->Service();  // its connect request leaves now, ahead of the real client's
  }
  EnetRawPeer real(server.transport.Port());
  auto step = [&] {
    server.transport.Wait(2);
    server.transport.Service();
    for (auto& b : bare) b->Service();
    real.Service();
  };
  ASSERT_TRUE(PumpUntil([&] { return real.connected && server.connected.size() >= 4; }, step));
  EXPECT_EQ(std::count_if(bare.begin(), bare.end(), [](const auto& b) { return b->connected; }), 3);
  EXPECT_EQ(server.connected.size(), 4u);
}

// --- the room server on ENet

struct EnetRoomServer {
  // Everything a room test needs on one thread: the server, hand-driven peers, silent connections
  // and full game clients, all moved along by Step.
  explicit EnetRoomServer(RoomServerLimits limits = {}, const EnetOptions& options = {})
      : transport(options) {
    EXPECT_TRUE(transport.Listen("127.0.0.1", 0));
    server = std::make_unique<RoomServer>(transport, limits);
    server->SetLogSink([this](std::string_view line) { log.emplace_back(line); });
  }
  void Step() {
    transport.Wait(1);
    // Real seconds since the start, so the server's time limits, such as the one for hello, run in
    // real time.
    const std::chrono::duration<double> now = std::chrono::steady_clock::now() - started;
    server->Service(now.count());
    for (EnetRawPeer* p : raws) p->Service();
    for (auto& b : bare) b->Service();
    // Clients advance by a fixed sixtieth of a second for each step, however long the step really
    // took.
    for (auto& m : members) m.app->Tick(1.0f / 60.0f);
  }
  std::size_t Logged(const std::string& text) const {
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // A game client of its own application, pointed at this server.
  Client& Player(const std::string& nickName) {
    members.push_back({std::make_unique<engine::Application>(), nullptr});
    // Network::client() is called with the new application in scope, so that each player gets a
    // client of its own and not one shared with the server or another player.
    engine::Application::Scope scope(*members.back().app);
    Client& c = Network::client();
    members.back().client = &c;
    EXPECT_TRUE(UseEnetServer(c, "127.0.0.1:" + std::to_string(transport.Port())));
    c.SetNickName(nickName);
    c.ConnectUsingSettings();
    return c;
  }
  // Calls on a client from a test go through here, so that they run in the scope of the
  // application that owns it. A client not found among the members is called without changing
  // scope. Both returns must give the same type, because the result type is deduced.
  template <class F>
  auto As(Client& c, F&& f) {
    for (auto& m : members) {
      if (m.client == &c) {
        engine::Application::Scope scope(*m.app);
        return f(c);
      }
    }
    return f(c);
  }

  struct Member {
    std::unique_ptr<engine::Application> app;
    Client* client = nullptr;
  };
  // Declaration order matters: the application and its scope are built before the transport and
  // the server and outlive them, and the server is destroyed before the transport it was given.
  engine::Application serverApp;
  engine::Application::Scope serverScope{serverApp};
  EnetServerTransport transport;
  std::unique_ptr<RoomServer> server;
  std::vector<std::string> log;
  // Not owned. The tests keep these peers as locals declared after the server object, and Step
  // must not run once they are gone.
  std::vector<EnetRawPeer*> raws;
  std::vector<std::unique_ptr<BareConnection>> bare;
  std::vector<Member> members;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

TEST(EnetRoomServer, CostlyFramesBeforeAndAfterHelloLeaveAnotherRoomPlaying) {
  RoomServerLimits roomy;
  // Raised here and in the transport options together, since a frame has to pass both limits to be
  // decoded.
  roomy.maxFrameBytes = std::size_t{1024} * 1024;  // so that the frames are read, not refused by size
  EnetOptions wide;
  wide.maxFrameBytes = roomy.maxFrameBytes;
  EnetRoomServer s(roomy, wide);
  Client& a = s.Player("A");
  Client& b = s.Player("B");
  std::vector<int> heard;
  auto sub = b.EventReceived.Subscribe([&](const EventData& e) {
    if (e.code == 3) heard.push_back(static_cast<int>(*e.content.ToInteger()));
  });
  ASSERT_TRUE(
      PumpUntil([&] { return a.IsConnectedAndReady() && b.IsConnectedAndReady(); }, [&] { s.Step(); }));
  s.As(a, [](Client& c) { return c.CreateRoom("quiet"); });
  // The room has to exist before the second player can join it by name.
  ASSERT_TRUE(PumpUntil([&] { return a.InRoom(); }, [&] { s.Step(); }));
  s.As(b, [](Client& c) { return c.JoinRoom("quiet"); });
  ASSERT_TRUE(PumpUntil([&] { return b.InRoom(); }, [&] { s.Step(); }));

  EnetRawPeer bare(s.transport.Port(), Roomy());
  EnetRawPeer member(s.transport.Port(), Roomy());
  s.raws = {&bare, &member};
  ASSERT_TRUE(PumpUntil([&] { return bare.connected && member.connected; }, [&] { s.Step(); }));
  // Only this peer says hello. The same bytes therefore reach the server once from a peer it does
  // not know yet and once from one it does.
  member.Hello();
  const ByteArray costly = TablesKeyedByTables(1024, 48);
  ASSERT_GT(costly.size(), 490000u);
  bare.SendBytes(costly);
  member.SendBytes(costly);
  // Each step raises one event carrying the next number, so the listener should hear 0, 1, 2 and
  // so on without a gap.
  int sent = 0;
  auto step = [&] {
    s.As(a, [&](Client& c) { return c.RaiseEvent(3, Value(sent++)); });
    s.Step();
  };
  // Runs until both costly frames are refused and at least 31 events are out, so play goes on
  // around the refusals.
  ASSERT_TRUE(PumpUntil([&] { return s.server->refusedFrames() >= 2 && sent > 30; }, step));
  // From here the plain Step is used and no new events are raised. If 31 were sent, the last is
  // 30, and once it is heard there must be 31 in all.
  const int last = sent - 1;
  ASSERT_TRUE(PumpUntil([&] { return !heard.empty() && heard.back() == last; }, [&] { s.Step(); }));
  EXPECT_EQ(heard.size(), static_cast<std::size_t>(sent)) << "every event, none lost";
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  // The two log lines show that each frame was refused for its own reason: one for coming before
  // hello, the other for its contents.
  EXPECT_EQ(s.Logged("RaiseEvent before hello"), 1u);
  EXPECT_EQ(s.Logged(": invalid key"), 1u);
  EXPECT_TRUE(b.IsConnectedAndReady());
  EXPECT_TRUE(bare.disconnected.empty());
  EXPECT_TRUE(member.disconnected.empty());
}

TEST(EnetRoomServer, AMegabytePropertySetAtTheDefaultCapEndsItsSendersConnection) {
  EnetRoomServer s;
  // The roomy options let the megabyte frame leave the host. The guest and the server keep the
  // defaults.
  EnetRawPeer host(s.transport.Port(), Roomy());
  EnetRawPeer guest(s.transport.Port());
  s.raws = {&host, &guest};
  ASSERT_TRUE(PumpUntil([&] { return host.connected && guest.connected; }, [&] { s.Step(); }));
  host.Hello();
  host.Send(Message(Op::CreateRoom).Set(Param::RoomName, Value("r")));
  guest.Hello();
  ASSERT_TRUE(PumpUntil([&] { return host.Count(Op::Joined) == 1; }, [&] { s.Step(); }));
  guest.Send(Message(Op::JoinRoom).Set(Param::RoomName, Value("r")));
  ASSERT_TRUE(PumpUntil([&] { return guest.Count(Op::Joined) == 1; }, [&] { s.Step(); }));

  Hashtable huge;
  // The string alone is 1048576 bytes, sixteen times the limit of 65536 named in the log line.
  huge.Set(Value("map"), Value(std::string(std::size_t{1024} * 1024, 'x')));
  host.Send(Message(Op::SetRoomProperties).Set(Param::Properties, Value(huge)));
  // Waits for both ends: the host told that it was closed, and the guest told that the host left.
  ASSERT_TRUE(PumpUntil([&] { return !host.disconnected.empty() && guest.Count(Op::PlayerLeft) == 1; },
                        [&] { s.Step(); }));
  EXPECT_EQ(host.disconnected, kEnetClosedByServer);
  EXPECT_EQ(s.Logged("more than the limit of 65536; the peer is disconnected"), 1u);
  // The properties never reached the room, so the other player saw no change.
  EXPECT_EQ(guest.Count(Op::RoomPropertiesChanged), 0u);
  EXPECT_EQ(guest.Last(Op::MasterChanged)->Int(Param::Actor), 2) << "the guest is master now";
  EXPECT_EQ(s.server->BrokenInvariant(), "");
}

TEST(EnetRoomServer, SlotsHeldBySilentConnectionsAreFreedForAPlayerAtTheHelloTimeOut) {
  RoomServerLimits quick;
  quick.helloTimeoutSeconds = 0.5;
  EnetOptions few;
  few.maxPeers = 8;
  EnetRoomServer s(quick, few);
  for (int i = 0; i < 8; ++i) {
    // Each from an address of its own, so the per-address share does not stop them.
    s.bare.push_back(
        std::make_unique<BareConnection>("127.0.0." + std::to_string(10 + i), s.transport.Port()));
    ASSERT_TRUE(s.bare.back()->made());
  }
  ASSERT_TRUE(PumpUntil([&] { return s.transport.PeerCount() == 8; }, [&] { s.Step(); }));
  // Starts with each slot taken, so it can get in only after the silent connections are dropped.
  Client& player = s.Player("Late");
  ASSERT_TRUE(PumpUntil([&] { return player.IsConnectedAndReady(); }, [&] { s.Step(); }, 6s));
  s.As(player, [](Client& c) { return c.CreateRoom("mine"); });
  ASSERT_TRUE(PumpUntil([&] { return player.InRoom(); }, [&] { s.Step(); }, 6s));
  EXPECT_TRUE(std::all_of(s.bare.begin(), s.bare.end(), [](const auto& b) { return b->disconnected; }));
  // The limit of 0.5 seconds shows up in the log as 500 ms, and one line covers all eight.
  EXPECT_EQ(s.Logged("dropped 8 connections that said no hello within 500 ms"), 1u);
}

}  // namespace
}  // namespace tarn::platform::mp::test
