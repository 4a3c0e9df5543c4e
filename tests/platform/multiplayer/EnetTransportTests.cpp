// The ENet transports over real loopback UDP. Traffic needs real time to move, so
// these pump both ends, waiting on the server's socket, up to a deadline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "platform/multiplayer/EnetTransport.h"
#include "platform/multiplayer/Network.h"
#include "platform/multiplayer/RoomServer.h"

namespace tarn::platform::mp::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The most a single wait may take. A wait ends as soon as its condition holds, so only a failing
// test spends all of it.
constexpr auto kDeadline = 10s;

// Frame and Text turn text into bytes and back one for one, so the tests can compare frames as
// plain strings.
Bytes Frame(const std::string& text) { return Bytes(text.begin(), text.end()); }
std::string Text(std::span<const std::uint8_t> frame) { return std::string(frame.begin(), frame.end()); }

struct ServerSide {
  // The handlers capture this, so the object must not move. The fixture keeps it behind a
  // unique_ptr. Frames are copied into strings because the span is only a view.
  explicit ServerSide(const EnetOptions& options = {}) : transport(options) {
    ServerTransport::Handlers h;
    h.connected = [this](PeerId p) { connected.push_back(p); };
    h.disconnected = [this](PeerId p) { disconnected.push_back(p); };
    h.received = [this](PeerId p, std::span<const std::uint8_t> f) { received.emplace_back(p, Text(f)); };
    transport.SetHandlers(std::move(h));
  }
  EnetServerTransport transport;
  std::vector<PeerId> connected, disconnected;
  std::vector<std::pair<PeerId, std::string>> received;
};

struct ClientSide {
  // Starts connecting at once, but nothing is complete until the transport is serviced. The caller
  // has to pump before it relies on the connection.
  ClientSide(std::uint16_t port, const EnetOptions& options = {}) : transport("127.0.0.1", port, options) {
    ClientTransport::Handlers h;
    h.connected = [this] { ++connected; };
    h.disconnected = [this](std::string reason) { disconnected.push_back(std::move(reason)); };
    h.received = [this](std::span<const std::uint8_t> f) { received.push_back(Text(f)); };
    transport.Connect(std::move(h));
  }
  EnetClientTransport transport;
  // A count and not a flag, so that a connection reported twice would fail the checks for exactly
  // one.
  int connected = 0;
  std::vector<std::string> disconnected;
  std::vector<std::string> received;
};

// Services the given ends until `done` holds; whether it did before the deadline.
bool Pump(const std::function<bool()>& done, ServerSide* server, std::vector<ClientSide*> clients) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  // The condition is called once before each round and again after the last, so it may run many
  // times. One test uses this to send more frames from inside it.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // A null server is how a test makes the server fall silent: its socket is left unserviced and
    // nothing is acknowledged. The wait then moves to the first client's socket, so that the loop
    // does not spin.
    if (server) {
      server->transport.Wait(2);
      server->transport.Service();
    } else if (!clients.empty()) {
      clients.front()->transport.Wait(2);
    }
    // Only the clients listed are serviced. One left out goes silent in the same way.
    for (ClientSide* c : clients) c->transport.Service();
  }
  return true;
}

// Clients are declared after the server and so are destroyed first.
class EnetLink : public ::testing::Test {
 protected:
  void Listen(const EnetOptions& options = {}) {
    server = std::make_unique<ServerSide>(options);
    std::string error;
    ASSERT_TRUE(server->transport.Listen("127.0.0.1", 0, &error)) << error;
    ASSERT_NE(server->transport.Port(), 0);
  }
  ClientSide& Connect(const EnetOptions& options = {}) {
    clients.push_back(std::make_unique<ClientSide>(server->transport.Port(), options));
    ClientSide& c = *clients.back();
    // Compared with the count afterwards, so that the wait is for this client's arrival and not
    // for an earlier one.
    const std::size_t before = server->connected.size();
    // Waits for both ends to report the connection. When this returns, the newest entry in the
    // server's list is this client.
    EXPECT_TRUE(
        Pump([&] { return c.connected == 1 && server->connected.size() == before + 1; }, server.get(), {&c}));
    return c;
  }
  // Names the client connected last, so it has to be read before the next Connect.
  PeerId LastPeer() const { return server->connected.back(); }

  std::unique_ptr<ServerSide> server;
  std::vector<std::unique_ptr<ClientSide>> clients;
};

TEST_F(EnetLink, FramesTravelBothWaysAndReachTheRightPeer) {
  Listen();
  ClientSide& a = Connect();
  const PeerId peerA = LastPeer();
  ClientSide& b = Connect();
  const PeerId peerB = LastPeer();
  EXPECT_NE(peerA, peerB);
  EXPECT_TRUE(a.transport.IsConnected());

  a.transport.Send(Frame("from a"), Delivery::Reliable);
  b.transport.Send(Frame("from b"), Delivery::Reliable);
  ASSERT_TRUE(Pump([&] { return server->received.size() == 2; }, server.get(), {&a, &b}));
  // Looked up as pairs of peer and text, since the order in which two clients' frames arrive is
  // not fixed.
  EXPECT_EQ(
      std::count(server->received.begin(), server->received.end(), std::pair{peerA, std::string("from a")}),
      1);
  EXPECT_EQ(
      std::count(server->received.begin(), server->received.end(), std::pair{peerB, std::string("from b")}),
      1);

  server->transport.Send(peerB, Frame("to b"), Delivery::Reliable);
  server->transport.Send(peerB, Bytes{}, Delivery::Reliable);  // an empty frame is still a frame
  ASSERT_TRUE(Pump([&] { return b.received.size() == 2; }, server.get(), {&a, &b}));
  EXPECT_EQ(b.received, (std::vector<std::string>{"to b", ""}));
  EXPECT_TRUE(a.received.empty());
  server->transport.Send(999, Frame("nobody"), Delivery::Reliable);  // an unknown peer is ignored

  // Unreliable frames may be lost, so offer a few until one arrives each way.
  int offered = 0;
  EXPECT_TRUE(Pump(
      [&] {
        // Looks for "u" among all the server received, because the earlier "from a" and "from b"
        // are still in the list. The client's list was empty until now, so any entry will do.
        const bool there =
            !a.received.empty() && std::count_if(server->received.begin(), server->received.end(),
                                                 [](auto& r) { return r.second == "u"; }) > 0;
        // Each check that fails offers one more frame each way, up to 100. After that the loop
        // only waits.
        if (!there && offered++ < 100) {
          a.transport.Send(Frame("u"), Delivery::Unreliable);
          server->transport.Send(peerA, Frame("u"), Delivery::Unreliable);
        }
        return there;
      },
      server.get(), {&a, &b}));
  EXPECT_EQ(a.received.front(), "u");
  // Only the sign is checked: on loopback the round trip may well round down to 0.
  EXPECT_GE(a.transport.RoundTripMs(), 0);
}

TEST_F(EnetLink, ReliableFramesArriveCompleteAndInOrderAmongUnreliableTraffic) {
  Listen();
  ClientSide& c = Connect();
  constexpr int kFrames = 400;
  for (int i = 0; i < kFrames; ++i) {
    c.transport.Send(Frame(std::to_string(i)), Delivery::Reliable);
    c.transport.Send(Frame("noise"), Delivery::Unreliable);
    // Serviced at 0, 50, 100 and so on up to 350, so frames go out in batches and the transport
    // has to queue those in between.
    if (i % 50 == 0) c.transport.Service();
  }
  // Larger than one datagram: fragmented and put back together.
  std::string big(20000, 'x');
  // A running alphabet and not one repeated letter, so that fragments joined in the wrong order
  // would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  c.transport.Send(Frame(big), Delivery::Reliable);

  std::vector<std::string> reliable;
  ASSERT_TRUE(Pump(
      [&] {
        // Rebuilt on each call, since the condition runs again and again over the same growing
        // list.
        reliable.clear();
        for (auto& [peer, text] : server->received) {
          if (text != "noise") reliable.push_back(text);
        }
        // The 400 numbered frames and the large one, 401 in all. The noise is not counted, because
        // some of it may be lost.
        return reliable.size() == kFrames + 1;
      },
      server.get(), {&c}));
  // A lost, repeated or swapped frame shows up at the first index where the number differs.
  for (int i = 0; i < kFrames; ++i) ASSERT_EQ(reliable[static_cast<std::size_t>(i)], std::to_string(i));
  EXPECT_EQ(reliable.back(), big);
}

TEST_F(EnetLink, AGoodbyeIsHeardOnTheOtherEndOnly) {
  Listen();
  ClientSide& leaving = Connect();
  const PeerId leavingPeer = LastPeer();
  ClientSide& dropped = Connect();
  const PeerId droppedPeer = LastPeer();

  leaving.transport.Disconnect();
  // True at once, before the server has heard the goodbye.
  EXPECT_FALSE(leaving.transport.IsConnected());
  leaving.transport.Send(Frame("too late"), Delivery::Reliable);  // dropped, not sent
  ASSERT_TRUE(Pump([&] { return server->disconnected.size() == 1; }, server.get(), {&leaving, &dropped}));
  EXPECT_EQ(server->disconnected.front(), leavingPeer);
  EXPECT_TRUE(leaving.disconnected.empty()) << "its own goodbye raises nothing";

  // What the server sent before closing still arrives, then the goodbye.
  server->transport.Send(droppedPeer, Frame("last words"), Delivery::Reliable);
  server->transport.DisconnectPeer(droppedPeer);
  // The peer stops counting as soon as it is told to go, although its last frame and the goodbye
  // have yet to travel. The other client was already gone.
  EXPECT_EQ(server->transport.PeerCount(), 0u);
  ASSERT_TRUE(Pump([&] { return !dropped.disconnected.empty(); }, server.get(), {&leaving, &dropped}));
  EXPECT_EQ(dropped.received, (std::vector<std::string>{"last words"}));
  EXPECT_EQ(dropped.disconnected, (std::vector<std::string>{kEnetClosedByServer}));
  // The one entry is the client that left by itself.
  EXPECT_EQ(server->disconnected.size(), 1u) << "a peer the server closed is not reported back to it";
}

TEST_F(EnetLink, APeerThatStopsAnsweringIsDroppedAfterTheTimeOut) {
  EnetOptions quick;
  // Short enough for the test to sit through two time-outs. Both ends are given the same value.
  quick.timeoutMs = 300;
  Listen(quick);
  // The fixture still owns this client, so it is not destroyed and sends no goodbye. The server
  // can learn of its silence only by the time-out.
  Connect(quick);  // the one that falls silent
  const PeerId silentPeer = LastPeer();
  ClientSide& other = Connect(quick);

  // The silent client is never serviced again: nothing of it acknowledges.
  ASSERT_TRUE(Pump([&] { return !server->disconnected.empty(); }, server.get(), {&other}));
  EXPECT_EQ(server->disconnected, (std::vector<PeerId>{silentPeer}));
  EXPECT_TRUE(other.disconnected.empty());
  // The client that was still being serviced keeps its place.
  EXPECT_EQ(server->transport.PeerCount(), 1u);

  // And the other way: a server that stops answering times its clients out.
  ASSERT_TRUE(Pump([&] { return !other.disconnected.empty(); }, nullptr, {&other}));
  // The reason differs from the one for a server that closed the connection, so a client can tell
  // the two apart.
  EXPECT_EQ(other.disconnected, (std::vector<std::string>{kEnetTimedOut}));
  EXPECT_FALSE(other.transport.IsConnected());
}

TEST_F(EnetLink, ReliableFramesTheServerDoesNotAcknowledgeAreCountedAsResent) {
  Listen();
  ClientSide& c = Connect();
  c.transport.Send(Frame("hello"), Delivery::Reliable);
  // The first frame gets through with both ends serviced, which gives a count of zero to start
  // from.
  ASSERT_TRUE(Pump([&] { return server->received.size() == 1; }, server.get(), {&c}));
  EXPECT_GE(c.transport.RoundTripVarianceMs(), 0);
  EXPECT_EQ(c.transport.ResentReliableCommands(), 0);

  // The server stops servicing its socket: nothing is acknowledged, so ENet sends the
  // frame again and again until the connection times out.
  c.transport.Send(Frame("anyone?"), Delivery::Reliable);
  ASSERT_TRUE(Pump([&] { return c.transport.ResentReliableCommands() >= 2; }, nullptr, {&c}));
  // Another service may or may not resend once more, so the check allows the same total or a
  // higher one.
  const int resent = c.transport.ResentReliableCommands();
  c.transport.Service();
  EXPECT_GE(c.transport.ResentReliableCommands(), resent) << "the total never goes down";
}

TEST_F(EnetLink, NoServerAtTheAddressIsReportedAsUnreachable) {
  // The probe listens on a port the system picked, notes it and gives it up at the end of its
  // block. That leaves a port number that nobody is listening on.
  std::uint16_t freePort = 0;
  {
    EnetServerTransport probe;
    ASSERT_TRUE(probe.Listen("127.0.0.1", 0));
    freePort = probe.Port();
  }
  EnetOptions quick;
  quick.timeoutMs = 300;
  ClientSide lonely(freePort, quick);
  ASSERT_TRUE(Pump([&] { return !lonely.disconnected.empty(); }, nullptr, {&lonely}));
  // No connection was ever made, so the reason is that the server could not be reached and not
  // that it timed out.
  EXPECT_EQ(lonely.disconnected.front(), kEnetUnreachable);
  EXPECT_EQ(lonely.connected, 0);

  // No host at all fails at the first service, without waiting.
  EnetClientTransport nowhere("", 5055, quick);
  std::vector<std::string> reasons;
  ClientTransport::Handlers h;
  h.disconnected = [&](std::string reason) { reasons.push_back(std::move(reason)); };
  nowhere.Connect(std::move(h));
  // One call is enough, as there is no address to wait for.
  nowhere.Service();
  ASSERT_EQ(reasons.size(), 1u);
  // rfind with position 0 matches only at the start, so the reason must begin with this text and
  // may go on with details.
  EXPECT_EQ(reasons.front().rfind(kEnetUnreachable, 0), 0u) << reasons.front();
}

TEST(EnetServerTransportTest, ListenRefusesATakenPortAndASecondListen) {
  EnetServerTransport first;
  ASSERT_TRUE(first.Listen("127.0.0.1", 0));
  std::string error;
  // Port 0 would always find a free port, so this refusal comes from the transport already
  // listening and not from the port.
  EXPECT_FALSE(first.Listen("127.0.0.1", 0, &error));
  EXPECT_EQ(error, "already listening");
  EnetServerTransport second;
  // The first transport is still open and holds the port. The error string is used again and must
  // now carry the bind failure.
  EXPECT_FALSE(second.Listen("127.0.0.1", first.Port(), &error));
  EXPECT_FALSE(second.listening());
  EXPECT_NE(error.find("cannot bind"), std::string::npos) << error;
}

TEST(ParseServerAddressTest, TakesHostAndPortAndRefusesWhatDoesNotParse) {
  struct Case {
    const char* text;
    // Empty when the text must be refused.
    std::optional<std::pair<std::string, std::uint16_t>> expected;
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:6000", {{"127.0.0.1", 6000}}},
      {"localhost", {{"localhost", 5055}}},
      {":7000", {{"keep", 7000}}},
      {"[::1]:5056", {{"::1", 5056}}},
      {"[::1]", {{"::1", 5055}}},
      {"host:65535", {{"host", 65535}}},
      {"", std::nullopt},
      {":", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:12x", std::nullopt},
      {"host:-1", std::nullopt},
      {"::1", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1]5055", std::nullopt},
      {"[::1]:", std::nullopt},
  };
  for (const Case& c : cases) {
    // Filled in afresh for each case, so that one result cannot leak into the next. The host
    // "keep" shows whether the parser wrote to it: ":7000" sets the port alone and leaves the
    // host.
    ServerSettings settings;
    settings.host = "keep";
    settings.port = 5055;
    const bool ok = ParseServerAddress(c.text, settings);
    EXPECT_EQ(ok, c.expected.has_value()) << "'" << c.text << "'";
    // For refused text the expected values are the ones set above. "host:65536" must leave "keep"
    // and 5055 as they were, with no host half taken over.
    const auto want = c.expected.value_or(std::pair<std::string, std::uint16_t>{"keep", 5055});
    EXPECT_EQ(settings.host, want.first) << "'" << c.text << "'";
    EXPECT_EQ(settings.port, want.second) << "'" << c.text << "'";
  }
}

// The game's client and the room server, each on its ENet end, in one process.
TEST(EnetRoom, TwoClientsMeetInARoomThroughTheRoomServer) {
  EnetServerTransport transport;
  ASSERT_TRUE(transport.Listen("127.0.0.1", 0));
  engine::Application serverApp;
  // Stays open for the whole test. The clients' scopes are opened inside it, one at a time, for
  // the calls that need them.
  engine::Application::Scope serverScope(serverApp);
  RoomServer server(transport);
  std::vector<std::string> serverLog;
  server.SetLogSink([&](std::string_view line) { serverLog.emplace_back(line); });

  struct Member {
    std::unique_ptr<engine::Application> app = std::make_unique<engine::Application>();
    Client* client = nullptr;
  };
  // Both members exist from the start, so the vector never grows and references to its elements
  // hold.
  std::vector<Member> members(2);
  const std::string address = "127.0.0.1:" + std::to_string(transport.Port());
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Makes Network::client() give each member the client of its own application.
    engine::Application::Scope scope(*members[i].app);
    members[i].client = &Network::client();
    // A refused address comes first, to show that the client can still take a good one afterwards.
    EXPECT_FALSE(UseEnetServer(*members[i].client, "bad:address:here"));
    ASSERT_TRUE(UseEnetServer(*members[i].client, address));
    EXPECT_EQ(members[i].client->settings().port, transport.Port());
    members[i].client->SetNickName(i == 0 ? "Ada" : "Bo");
    ASSERT_TRUE(members[i].client->ConnectUsingSettings());
  }
  // The server's clock is made up here: it moves a sixtieth of a second each round, the same step
  // the clients tick by. Only the deadline uses real time.
  double now = 0.0;
  auto run = [&](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      transport.Wait(2);
      now += 1.0 / 60.0;
      server.Service(now);
      for (Member& m : members) m.app->Tick(1.0f / 60.0f);
    }
    return true;
  };
  ASSERT_TRUE(run(
      [&] { return members[0].client->IsConnectedAndReady() && members[1].client->IsConnectedAndReady(); }));
  {
    // The call runs in the scope of the application that owns this client, and the scope is closed
    // again before pumping.
    engine::Application::Scope scope(*members[0].app);
    ASSERT_TRUE(members[0].client->CreateRoom("quay"));
  }
  ASSERT_TRUE(run([&] { return members[0].client->InRoom(); }));
  {
    engine::Application::Scope scope(*members[1].app);
    ASSERT_TRUE(members[1].client->JoinRoom("quay"));
  }
  // Joining shows on two ends at different times: the second client is in the room, and the first
  // has heard of it. The lists below are compared only after both.
  ASSERT_TRUE(run(
      [&] { return members[1].client->InRoom() && members[0].client->CurrentRoom()->PlayerCount() == 2; }));
  for (Member& m : members) {
    std::vector<std::string> names;
    for (const Player& p : m.client->CurrentRoom()->Players()) names.push_back(p.nickName);
    // Both clients must list the players in the same order, the creator first.
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Bo"}));
  }
  // Actor numbers follow the order of joining, so the creator is 1 and the second client 2.
  EXPECT_EQ(server.RoomActors(members[0].client->CloudRegion(), "quay"), (std::vector<int>{1, 2}));
  // The real figures depend on the machine, so these checks ask only that none is negative.
  EXPECT_GE(members[1].client->GetPing(), 0);
  EXPECT_GE(members[1].client->RoundTripTimeVariance(), 0);
  EXPECT_GE(members[1].client->ResentReliableCommands(), 0);
}

}  // namespace
}  // namespace tarn::platform::mp::test
