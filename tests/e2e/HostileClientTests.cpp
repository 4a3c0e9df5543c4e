// A hostile player's scenarios (tarn_hostile_client) against a tarn-server over
// loopback UDP: what each one can make the server and the honest clients do is
// bounded, as an operator would see it from outside.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

constexpr auto kDeadline = 60s;
constexpr const char* kListening = "tarn-server listening on ";
constexpr int kTimeoutMs = 1000;  // the server's time-out, short for the test's sake

// The number after `prefix` in the first line starting with it; -1 when none.
long long Figure(const ChildProcess& p, const std::string& prefix) {
  for (const std::string& line : p.OutputLines()) {
    // rfind with position 0 tests for a prefix. stoll stops at the first character that is no
    // digit, so "rooms made 17 refused 17" gives 17, but it throws when no number follows the
    // prefix.
    if (line.rfind(prefix, 0) == 0) return std::stoll(line.substr(prefix.size()));
  }
  return -1;
}

// The number after `word` within the first line starting with `prefix`.
long long FigureAfter(const ChildProcess& p, const std::string& prefix, const std::string& word) {
  for (const std::string& line : p.OutputLines()) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::size_t at = line.find(word);
    // A line with the prefix but without the word does not end the search; a later line with both
    // can still answer.
    if (at != std::string::npos) return std::stoll(line.substr(at + word.size()));
  }
  return -1;
}

class HostileClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free port, so test runs side by side don't collide. The real
    // number comes from the listening line read below.
    const std::vector<std::string> args = {
        "--port", "0", "--bind", "127.0.0.1", "--timeout-ms", std::to_string(kTimeoutMs)};
    server_ = std::make_unique<ChildProcess>(TARN_SERVER_BINARY, args, dir_.path() / "server.out",
                                             dir_.path() / "server.err");
    const std::string line = server_->WaitForLine(kListening, 20s);
    ASSERT_FALSE(line.empty()) << server_->Output() << server_->Errors();
    // The rest of the listening line starts with the port, which makes this the address each
    // client is given. WaitForLine has to succeed first, hence the ASSERT above it.
    address_ = "127.0.0.1:" + line.substr(std::string(kListening).size());
  }

  // The output files are named after the scenario, so two runs of one scenario within a test would
  // share them.
  std::unique_ptr<ChildProcess> Hostile(const std::string& scenario, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scenario", scenario, "--server", address_};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(TARN_HOSTILE_CLIENT_BINARY, args, dir_.path() / (scenario + ".out"),
                                          dir_.path() / (scenario + ".err"));
  }

  // Waits for the scenario's closing "done" line rather than for the process to exit, so the
  // figures printed before it can be read at once.
  static bool Done(ChildProcess& p) {
    return p.WaitForOutput([](const std::string& out) { return out.find("done\n") != std::string::npos; },
                           kDeadline);
  }
  static std::string Dump(const ChildProcess& p) { return p.Output() + "--- stderr\n" + p.Errors(); }

  // Declared before the server so that it is destroyed after it: the server's output files live in
  // this directory.
  test::TempDir dir_;
  std::unique_ptr<ChildProcess> server_;
  std::string address_;
};

TEST_F(HostileClientTest, RoomsAtTheLobbyCapFromTwoAddressesAreAllListedAndAToggleIsOneSmallRow) {
  auto hostile = Hostile("lobby");
  ASSERT_TRUE(Done(*hostile)) << Dump(*hostile);
  EXPECT_EQ(Figure(*hostile, "rooms made "), 17) << Dump(*hostile);
  EXPECT_EQ(FigureAfter(*hostile, "rooms made ", " refused "), 17) << "each one stopped at the row's cap";
  EXPECT_EQ(Figure(*hostile, "the game's client lists "), 17) << Dump(*hostile);
  EXPECT_EQ(Figure(*hostile, "listed "), 17);
  // The bound adds up to 34880, against 2112 for a toggle below, so a toggle that sent the whole
  // list again would stand out.
  EXPECT_LE(FigureAfter(*hostile, "listed ", "largest "), 32 * 1024 + 2048 + 64);
  EXPECT_EQ(Figure(*hostile, "toggle rows "), 1) << Dump(*hostile);
  EXPECT_LE(FigureAfter(*hostile, "toggle rows ", "largest "), 2048 + 64);
  EXPECT_TRUE(server_->Running());
}

TEST_F(HostileClientTest, AHundredConnectionsOfFourGuessesLockTheAddressOut) {
  auto hostile = Hostile("guess", {"--connections", "100"});
  ASSERT_TRUE(Done(*hostile)) << Dump(*hostile);
  // The figure is the code reported for the right password, so the test sees what the guesses did
  // to a correct login as well.
  EXPECT_EQ(Figure(*hostile, "right password code "), 32750) << Dump(*hostile);
  EXPECT_EQ(server_->Output().find("secret"), std::string::npos);
}

TEST_F(HostileClientTest, KeyNamesWithNewlinesLeaveAFewLinesAndForgeNone) {
  // The predicate is never true, so this is just a short pause that lets the start-up lines arrive
  // before they are counted.
  server_->WaitForOutput([](const std::string&) { return false; }, 200ms);
  const std::size_t before = server_->OutputLines().size();
  auto hostile = Hostile("newlines", {"--frames", "680"});
  ASSERT_TRUE(Done(*hostile)) << Dump(*hostile);
  const std::vector<std::string> lines = server_->OutputLines();
  std::size_t refusals = 0;
  // Starts at the count taken before the client ran, so start-up lines are left out of both
  // checks.
  for (std::size_t i = before; i < lines.size(); ++i) {
    // rfind gives 0 just when the line begins with the forged text. The same words further inside
    // a line are harmless here, since a newline that got through would put them at the start.
    EXPECT_NE(lines[i].rfind("[RoomServer] FORGED", 0), 0u) << lines[i];
    if (lines[i].find("refused") != std::string::npos) ++refusals;
  }
  // 680 frames are asked for, yet at most five lines may mention a refusal: the log must not grow
  // with the number of frames.
  EXPECT_LE(refusals, 5u) << server_->Output();
}

TEST_F(HostileClientTest, AKilledStreamingMasterIsDroppedAtTheTimeOutAndHandedOverAtOnce) {
  auto streamer = Hostile("stream");
  // The streamer has to be in the room before the watcher starts, or the watcher could become
  // master itself and there would be no hand-over to time.
  ASSERT_FALSE(streamer->WaitForLine("streaming as ", 20s).empty()) << Dump(*streamer);
  const std::vector<std::string> args = {"--server", address_, "--room", "harbour", "--nickname", "watcher"};
  ChildProcess watcher(TARN_MP_CLIENT_BINARY, args, dir_.path() / "watcher.out", dir_.path() / "watcher.err");
  const std::string joined = watcher.WaitForLine("joined ", 20s);
  ASSERT_FALSE(joined.empty()) << Dump(watcher);
  // " as " is four characters long, so "joined harbour as 2" leaves "2". Searching from the right
  // skips an earlier " as " in the line.
  const std::string actor = joined.substr(joined.rfind(" as ") + 4);
  // Streaming both ways for a moment, so traffic is in flight when it dies.
  ASSERT_TRUE(watcher.WaitForOutput(
      [](const std::string& out) { return out.find("event 7 from") != std::string::npos; }, 20s))
      << Dump(watcher);
  // Read before the signal is sent, so the measured time covers the kill as well and can't come
  // out too short.
  const auto killed = std::chrono::steady_clock::now();
  streamer->Signal(SIGKILL);
  ASSERT_TRUE(watcher.WaitForOutput(
      [&](const std::string& out) { return out.find("\nmaster " + actor + "\n") != std::string::npos; }, 20s))
      << Dump(watcher);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  // Its last frame was at most one stream period before the kill; the watcher's own
  // polling adds a little on top of the server's drop.
  EXPECT_LE(seconds, kTimeoutMs / 1000.0 + 0.5 + 0.25) << Dump(watcher);
  // With the 1000 ms time-out the accepted span is 0.9 to 1.75 seconds. A hand-over below the
  // lower end would mean the server gave up on the master before its time-out had passed.
  EXPECT_GE(seconds, kTimeoutMs / 1000.0 - 0.1);
  const std::string out = watcher.Output();
  // Read without a further wait: the watcher must have printed the departure by the time it names
  // the new master.
  EXPECT_NE(out.find("\nleft "), std::string::npos) << out;
}

}  // namespace
}  // namespace tarn
