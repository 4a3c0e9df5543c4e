// tarn-server itself, attacked from outside as a hostile client would: by hand-made
// frames over real UDP, against one server process per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../platform/multiplayer/EnetPeers.h"
#include "platform/multiplayer/Client.h"
#include "platform/multiplayer/Codec.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
namespace mp = platform::mp;
using mp::ByteArray;
using mp::EnetOptions;
using mp::Hashtable;
using mp::Message;
using mp::Op;
using mp::Param;
using mp::Value;
using platform::mp::test::BareConnection;
using platform::mp::test::EnetRawPeer;
using platform::mp::test::PumpUntil;

// An upper limit, not a pause: the waits end as soon as their condition holds.
constexpr auto kDeadline = 10s;
constexpr const char* kListening = "tarn-server listening on ";

// The resident memory of a process, from the kernel (0 when it cannot be read).
std::size_t ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives this figure in kB after a run of blanks, which stoul skips; 5000 kB becomes
    // 5,120,000 bytes.
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Holds one server and the connections made to it. Start must come first, since it sets the port
// the connections use. Members are destroyed in reverse order, so the connections go before the
// server, and the server before the directory that holds its output.
class TarnServerTest : public ::testing::Test {
 protected:
  void Start(std::vector<std::string> extra = {}) {
    // Port 0 lets the system pick a free port, so tests running side by side do not collide; the
    // real number is read from the line the server prints.
    std::vector<std::string> args = {"--port", "0", "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    server_ = std::make_unique<test::ChildProcess>(TARN_SERVER_BINARY, args, dir_.path() / "server.out",
                                                   dir_.path() / "server.err");
    const std::string line = server_->WaitForLine(kListening, kDeadline);
    // An empty line means the server never reported that it was listening, so its output is shown
    // and the port is not parsed.
    ASSERT_FALSE(line.empty()) << server_->Output() << server_->Errors();
    port_ = static_cast<std::uint16_t>(std::stoi(line.substr(std::string(kListening).size())));
  }
  EnetRawPeer& Peer(const EnetOptions& options = {}) {
    peers_.push_back(std::make_unique<EnetRawPeer>(port_, options));
    // The reference stays valid when more peers are added: the vector may move its pointers, but
    // the peers stay where they are.
    EnetRawPeer& p = *peers_.back();
    // Only an EXPECT, because ASSERT cannot be used in a function that returns a value; after a
    // failed connection the test carries on.
    EXPECT_TRUE(PumpUntil([&] { return p.connected; }, [this] { Step(); }, kDeadline));
    return p;
  }
  void Step() {
    // Only the first peer waits, so a step's pause does not grow with the number of peers. Then
    // all of them are serviced, since ENet sends, receives and answers only while it is being
    // called.
    if (!peers_.empty()) peers_.front()->Wait(1);
    for (auto& p : peers_) p->Service();
    for (auto& b : bare_) b->Service();
  }
  bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = kDeadline) {
    return PumpUntil(
        done, [this] { Step(); }, limit);
  }
  // Counts lines, not occurrences: a line holding the text twice counts once.
  std::size_t Printed(const std::string& text) const {
    const std::vector<std::string> lines = server_->OutputLines();
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  std::string Dump() const { return server_->Output() + "--- stderr\n" + server_->Errors(); }

  test::TempDir dir_;
  std::unique_ptr<test::ChildProcess> server_;
  std::uint16_t port_ = 0;
  std::vector<std::unique_ptr<EnetRawPeer>> peers_;
  std::vector<std::unique_ptr<BareConnection>> bare_;
};

Message Join(const std::string& room) { return Message(Op::JoinRoom).Set(Param::RoomName, Value(room)); }

TEST_F(TarnServerTest,
       AHelloWithAnUnknownRegionFromInsideARoomNeitherStopsTheServerNorLeavesARoomWithoutMaster) {
  Start();
  EnetRawPeer& first = Peer();
  EnetRawPeer& second = Peer();
  first.Hello();
  first.Send(Message(Op::CreateRoom).Set(Param::RoomName, Value("r")));
  ASSERT_TRUE(Until([&] { return first.Count(Op::Joined) == 1; })) << Dump();
  second.Hello();
  second.Send(Join("r"));
  ASSERT_TRUE(Until([&] { return second.Count(Op::Joined) == 1; })) << Dump();

  first.Hello("zz");  // the master, from inside its room
  // The third player joins only after this disconnection is seen, so it should find the second as
  // master and two players in the room.
  ASSERT_TRUE(Until([&] { return !first.disconnected.empty(); })) << Dump();
  EnetRawPeer& third = Peer();
  third.Hello();
  third.Send(Join("r"));
  ASSERT_TRUE(Until([&] { return third.Count(Op::Joined) == 1; })) << Dump();
  // The second player sends this to the master, which by now is itself, so the event has to come
  // back to its sender.
  second.Send(Message(Op::RaiseEvent)
                  .Set(Param::Code, Value(std::uint8_t{9}))
                  .Set(Param::Receivers, Value(static_cast<std::uint8_t>(mp::ReceiverGroup::MasterClient))));
  Hashtable car;
  car.Set(Value("car"), Value(3));
  // A change made by the third and seen by the second shows that the room still relays between its
  // members; the checks below wait for it.
  third.Send(Message(Op::SetPlayerProperties).Set(Param::Properties, Value(car)));
  ASSERT_TRUE(Until([&] { return second.Count(Op::PlayerPropertiesChanged) == 1; })) << Dump();

  EXPECT_TRUE(server_->Running()) << Dump();
  EXPECT_EQ(second.Last(Op::MasterChanged)->Int(Param::Actor), 2);
  EXPECT_EQ(third.Last(Op::Joined)->Int(Param::Master), 2);
  EXPECT_EQ(third.Last(Op::Joined)->Array(Param::Players)->size(), 2u) << "the first member has left";
  EXPECT_EQ(second.Count(Op::RaiseEvent), 1u) << "the event to the master reached the new master";
}

TEST_F(TarnServerTest, AnEightMegabyteFrameIsRefusedAndItsSenderDisconnectedWithoutTheServerGrowing) {
  Start();
  EnetOptions roomy;
  // The sender's own limit is raised to 16 MiB, well above the frame, so that the refusal is the
  // server's.
  roomy.maxFrameBytes = std::size_t{16} * 1024 * 1024;
  EnetRawPeer& big = Peer(roomy);
  big.Hello();
  ASSERT_TRUE(Until([&] { return big.Count(Op::Welcome) == 1; }));
  const std::size_t before = ResidentBytes(server_->pid());
  // Zero would mean the memory could not be read, and the growth check below would then prove
  // nothing.
  ASSERT_GT(before, 0u);
  mp::Writer w;  // a RaiseEvent whose content is eight million nulls
  w.PutU8(static_cast<std::uint8_t>(Op::RaiseEvent));
  w.PutU8(static_cast<std::uint8_t>(mp::Tag::Hashtable));
  w.PutU32(1);
  w.WriteByte(static_cast<std::uint8_t>(Param::Content));
  w.PutU8(static_cast<std::uint8_t>(mp::Tag::ObjectArray));
  // The announced element count equals the number of zero bytes appended below, one for each null.
  w.PutU32(8 * 1024 * 1024);
  ByteArray frame = w.Take();
  frame.resize(frame.size() + std::size_t{8} * 1024 * 1024, 0x00);
  big.SendBytes(frame);
  ASSERT_TRUE(Until([&] { return !big.disconnected.empty(); })) << Dump();
  EXPECT_EQ(big.disconnected, mp::kEnetClosedByServer);
  const std::size_t after = ResidentBytes(server_->pid());
  // The sizes are unsigned, so a plain after - before would wrap to a huge number if the server
  // had shrunk. Taking the smaller of the two gives 0 in that case: before 30 MiB, after 28 MiB,
  // growth 0.
  EXPECT_LT(after - std::min(before, after), 50u * 1024 * 1024) << before << " -> " << after;
  EXPECT_EQ(Printed("refused a frame of " + std::to_string(frame.size()) + " bytes"), 1u) << Dump();
  EXPECT_TRUE(server_->Running());
}

TEST_F(TarnServerTest, TwoHundredFiftySixSilentConnectionsFromOneAddressLeaveRoomForAPlayer) {
  Start({"--hello-timeout-ms", "1000"});
  for (int i = 0; i < 256; ++i) {
    bare_.push_back(std::make_unique<BareConnection>("127.0.0.2", port_));
    ASSERT_TRUE(bare_.back()->made());
    // One service call each gets the connection request on its way before the player arrives;
    // later steps keep them going.
    bare_.back()->Service();
  }
  EnetRawPeer& player = Peer();
  player.Hello();
  player.Send(Message(Op::CreateRoom).Set(Param::RoomName, Value("mine")));
  ASSERT_TRUE(Until([&] { return player.Count(Op::Joined) == 1; }, 6s)) << Dump();
  // The address holds at most its share of the slots (ENet retries the others' requests).
  EXPECT_LE(std::count_if(bare_.begin(), bare_.end(),
                          [](const auto& b) { return b->connected && !b->disconnected; }),
            16);
  // The silent ones go at the hello time-out, a service's worth to a line.
  ASSERT_TRUE(Until([&] { return Printed("that said no hello within 1000 ms") >= 1; })) << Dump();
  // The player has said hello, so the sweep that drops the silent connections must pass it by.
  EXPECT_TRUE(player.disconnected.empty());
}

TEST_F(TarnServerTest, TenThousandMalformedFramesPrintFewerThanAHundredLines) {
  Start();
  EnetRawPeer& noisy = Peer();
  noisy.Hello();
  ASSERT_TRUE(Until([&] { return noisy.Count(Op::Welcome) == 1; }));
  // Lines printed during start-up and the hello are left out of the count.
  const std::size_t before = server_->OutputLines().size();
  // The last byte runs from 1 to 200, so 200 different frames are each sent fifty times.
  for (int i = 0; i < 10000; ++i)
    noisy.SendBytes({0x0B, 0x0C, 0, 0, 0, static_cast<std::uint8_t>(1 + i % 200)});
  noisy.Send(Message(Op::TimeSync));  // reliable and in order: answered once the rest were read
  ASSERT_TRUE(Until([&] { return noisy.Count(Op::TimeSync) == 1; })) << Dump();
  // Fewer than a hundred lines for ten thousand frames means the server cannot be printing one for
  // each.
  EXPECT_LT(server_->OutputLines().size() - before, 100u) << Dump();
  EXPECT_TRUE(server_->Running());
}

TEST(TarnServerOptions, TheLimitsAreOptionsAndNonsenseIsRefused) {
  test::TempDir dir;
  const auto out = dir.path() / "help.txt";
  // Help ends with exit code 0, while the refused options further down must end with 2.
  ASSERT_EQ(test::RunProcess(TARN_SERVER_BINARY, {"--help"}, out), 0);
  const std::string help = test::ReadFile(out);
  for (const char* option : {"--max-frame-bytes", "--hello-timeout-ms", "--max-peers-per-address"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option << " missing from:\n" << help;
  }
  // Each row is a single bad option: values below and above the range, a word in place of a
  // number, and zeros. 1048577 is 1024 * 1024 + 1, the first size past the limit.
  const std::vector<std::vector<std::string>> refused = {
      {"--max-frame-bytes", "100"},  // below a hello's size
      {"--max-frame-bytes", "many"},
      {"--max-frame-bytes", "1048577"},  // a frame past a mebibyte costs its readers too much
      {"--hello-timeout-ms", "0"},
      {"--max-peers-per-address", "0"},
  };
  for (const auto& args : refused) EXPECT_EQ(test::RunProcess(TARN_SERVER_BINARY, args, out), 2) << args[0];
}

}  // namespace
}  // namespace tarn
