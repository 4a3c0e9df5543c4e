// tarn-server and separate player processes meeting over loopback UDP.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

constexpr auto kDeadline = 20s;
constexpr const char* kListening = "tarn-server listening on ";

// Looks for a whole line: the pattern must begin at the start of the output or after a newline and
// end at one. So "left 1" does not match "left 12", and a last line still without its newline
// doesn't count yet. The pattern is a regular expression, so special characters in it keep their
// meaning.
bool HasLine(const std::string& output, const std::string& pattern) {
  return std::regex_search(output, std::regex("(^|\n)" + pattern + "\n"));
}

// The actor number a client was given, from its "joined <room> as <actor>" line.
int JoinedAs(ChildProcess& client) {
  const std::string line = client.WaitForLine("joined ", kDeadline);
  const std::size_t at = line.rfind(" as ");
  // No line within the deadline leaves nothing to search and gives 0, which the tests reject with
  // ASSERT_GT before they use the number.
  return at == std::string::npos ? 0 : std::stoi(line.substr(at + 4));
}

// The last "master <actor>" a client printed; 0 when none.
int LastMaster(const ChildProcess& client) {
  int master = 0;
  for (const std::string& line : client.OutputLines()) {
    // Each match overwrites the one before, so the latest announcement wins: "master 1" followed
    // by "master 3" gives 3.
    if (line.rfind("master ", 0) == 0) master = std::stoi(line.substr(7));
  }
  return master;
}

class MultiplayerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The short time-out keeps the test of the killed master quick, since the server notices a
    // silent client only once it has passed.
    server_ = StartServer({"--timeout-ms", "1000"}, "server");
    const std::string line = server_->WaitForLine(kListening, kDeadline);
    ASSERT_FALSE(line.empty()) << "server output:\n" << server_->Output() << server_->Errors();
    port_ = std::stoi(line.substr(std::string(kListening).size()));
    ASSERT_GT(port_, 0);
  }

  // The default port 0 asks the system for a free one; a test passes a number when it wants a
  // clash. The name picks the output files, so two servers in one test need different names.
  std::unique_ptr<ChildProcess> StartServer(std::vector<std::string> extra, const std::string& name,
                                            const std::string& port = "0") {
    std::vector<std::string> args = {"--port", port, "--bind", "127.0.0.1"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(TARN_SERVER_BINARY, args, dir_.path() / (name + ".out"),
                                          dir_.path() / (name + ".err"));
  }

  // All clients join the room "harbour" on the fixture's server. The nickname also names the
  // output files, so it has to be unique within a test.
  std::unique_ptr<ChildProcess> StartClient(const std::string& nickname, const std::string& car,
                                            int eventCode) {
    const std::vector<std::string> args = {"--server",   "127.0.0.1:" + std::to_string(port_),
                                           "--room",     "harbour",
                                           "--nickname", nickname,
                                           "--prop",     "car=" + car,
                                           "--event",    std::to_string(eventCode)};
    return std::make_unique<ChildProcess>(TARN_MP_CLIENT_BINARY, args, dir_.path() / (nickname + ".out"),
                                          dir_.path() / (nickname + ".err"));
  }

  static std::string Dump(const ChildProcess& p) { return p.Output() + "--- stderr\n" + p.Errors(); }

  // Destroyed after the server, because members go in reverse order and the server's output files
  // are in here.
  test::TempDir dir_;
  std::unique_ptr<ChildProcess> server_;
  int port_ = 0;
};

TEST_F(MultiplayerProcessTest, ThreePlayersMeetAndTheRoomOutlivesAKilledMaster) {
  // The first one in creates the room and is its master.
  auto alice = StartClient("alice", "red", 11);
  // Waiting for this join before the others start is what makes alice the first in the room, and
  // so its master.
  const int aliceActor = JoinedAs(*alice);
  ASSERT_GT(aliceActor, 0) << Dump(*alice);
  auto bob = StartClient("bob", "blue", 12);
  // Bob and carol start together, so either may join first. The checks below therefore ask for
  // different actor numbers and not for particular ones.
  auto carol = StartClient("carol", "green", 13);
  const int bobActor = JoinedAs(*bob);
  const int carolActor = JoinedAs(*carol);
  ASSERT_GT(bobActor, 0) << Dump(*bob);
  ASSERT_GT(carolActor, 0) << Dump(*carol);
  EXPECT_NE(bobActor, carolActor);

  // What each client was started with, plus the actor number it was given. The process is a plain
  // pointer; alice, bob and carol stay its owners.
  struct Who {
    ChildProcess* process;
    std::string nickname, car;
    int actor, code;
  };
  const std::vector<Who> all = {{alice.get(), "alice", "red", aliceActor, 11},
                                {bob.get(), "bob", "blue", bobActor, 12},
                                {carol.get(), "carol", "green", carolActor, 13}};
  for (const Who& viewer : all) {
    // The predicate searches the whole output each time, so the player and event lines may arrive
    // in any order. It holds once the viewer has seen the properties of all three, its own
    // included, and the events of the other two.
    const bool sawEveryone = viewer.process->WaitForOutput(
        [&](const std::string& out) {
          for (const Who& other : all) {
            if (!HasLine(out, "player " + std::to_string(other.actor) + " " + other.nickname +
                                  " props car=" + other.car))
              return false;
            // Stamped with the sender's actor by the server; cached for those who came later.
            if (other.actor != viewer.actor &&
                !HasLine(out, "event " + std::to_string(other.code) + " from " + std::to_string(other.actor) +
                                  " hello from " + other.nickname))
              return false;
          }
          return true;
        },
        kDeadline);
    EXPECT_TRUE(sawEveryone) << viewer.nickname << " saw:\n" << Dump(*viewer.process);
    EXPECT_EQ(LastMaster(*viewer.process), aliceActor) << viewer.nickname;
    // Checked after the wait above, when the others' events have already come through, so an echo
    // of its own event has had time to show up. The code is left open as [0-9]+ to catch any event
    // bearing this actor.
    EXPECT_FALSE(
        HasLine(viewer.process->Output(), "event [0-9]+ from " + std::to_string(viewer.actor) + " .*"))
        << viewer.nickname << " got its own event back";
  }

  // A crash, not a goodbye: the server only learns of it by the time-out.
  alice->Signal(SIGKILL);
  // A process ended by a signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
  EXPECT_EQ(alice->Wait(kDeadline), 128 + SIGKILL);
  for (ChildProcess* survivor : {bob.get(), carol.get()}) {
    // Both parts are needed: the line saying alice left, and a latest master other than her. Her
    // number alone would not do, since it was announced as master earlier on.
    const bool noticed = survivor->WaitForOutput(
        [&](const std::string& out) {
          return HasLine(out, "left " + std::to_string(aliceActor)) && LastMaster(*survivor) != aliceActor;
        },
        kDeadline);
    EXPECT_TRUE(noticed) << Dump(*survivor);
    // Losing the master must not cost the others their own connection.
    EXPECT_FALSE(HasLine(survivor->Output(), "disconnected.*")) << Dump(*survivor);
  }
  const int newMaster = LastMaster(*bob);
  // Either survivor may take over, as their join order isn't fixed, but both have to name the same
  // one.
  EXPECT_TRUE(newMaster == bobActor || newMaster == carolActor) << newMaster;
  EXPECT_EQ(LastMaster(*carol), newMaster);
  EXPECT_TRUE(bob->Running());
  EXPECT_TRUE(carol->Running());
  EXPECT_TRUE(server_->Running());
}

TEST_F(MultiplayerProcessTest, SigtermStopsTheServerAndItsClientsHearOfIt) {
  auto dave = StartClient("dave", "black", 20);
  ASSERT_GT(JoinedAs(*dave), 0) << Dump(*dave);

  server_->Signal(SIGTERM);
  // A stop by SIGTERM is an orderly end with exit code 0, unlike the 128 plus signal number of a
  // process the signal killed.
  EXPECT_EQ(server_->Wait(kDeadline), 0) << Dump(*server_);
  EXPECT_TRUE(HasLine(server_->Output(), "tarn-server stopped")) << Dump(*server_);
  // It says goodbye, so the client need not wait for its own time-out.
  EXPECT_TRUE(dave->WaitForOutput(
      [](const std::string& out) { return HasLine(out, "disconnected DisconnectByServerLogic"); }, 3s))
      << Dump(*dave);
  // For the client a server that goes away is a failure, so it ends by itself with code 1.
  EXPECT_EQ(dave->Wait(kDeadline), 1);
}

TEST_F(MultiplayerProcessTest, ASecondServerOnATakenPortFailsToStart) {
  // Uses the port the fixture's server already holds. The newcomer must give up with code 1 and a
  // message on standard error, while the first server carries on.
  auto second = StartServer({}, "second", std::to_string(port_));
  EXPECT_EQ(second->Wait(kDeadline), 1);
  EXPECT_NE(second->Errors().find("cannot bind"), std::string::npos) << Dump(*second);
  EXPECT_TRUE(server_->Running());
}

// A plain TEST without the fixture, as no running server is needed for the command line checks.
TEST(TarnServerCommand, HelpListsItsOptions) {
  test::TempDir dir;
  const auto out = dir.path() / "help.txt";
  ASSERT_EQ(test::RunProcess(TARN_SERVER_BINARY, {"--help"}, out), 0);
  const std::string help = test::ReadFile(out);
  for (const char* option : {"--port", "--timeout-ms", "--bind", "--help"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option << " missing from:\n" << help;
  }
  // The help text was already read into `help`, so the output file can be used again. Just a
  // non-zero code is asked for, not a particular one.
  EXPECT_NE(test::RunProcess(TARN_SERVER_BINARY, {"--port", "not-a-port"}, out), 0);
}

}  // namespace
}  // namespace tarn
