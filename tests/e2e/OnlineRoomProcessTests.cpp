// tarn-server and online runs of tarn meeting in one room: the replicas, the chat,
// a full room's refusal and the hand-over when the master is killed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"

namespace tarn {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

constexpr auto kBoot = 90s;  // a real-paced boot and the lobby, on a busy machine
constexpr const char* kListening = "tarn-server listening on ";

class OnlineRoomProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<ChildProcess>(TARN_SERVER_BINARY,
                                             std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1"},
                                             dir_.path() / "server.out", dir_.path() / "server.err");
    const std::string line = server_->WaitForLine(kListening, 20s);
    ASSERT_FALSE(line.empty()) << server_->Output() << server_->Errors();
    address_ = "127.0.0.1:" + line.substr(std::string(kListening).size());
  }

  // An online run; its log goes to standard error.
  std::unique_ptr<ChildProcess> Play(const std::string& nick, std::vector<std::string> extra,
                                     const std::string& room = "R") {
    std::vector<std::string> args = {"play",
                                     "--mode",
                                     "online",
                                     "--server",
                                     address_,
                                     "--room",
                                     room,
                                     "--map",
                                     "Night",
                                     "--nick",
                                     nick,
                                     "--data",
                                     (dir_.path() / nick).string(),
                                     "--log",
                                     "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(TARN_BINARY, args, dir_.path() / (nick + ".out"),
                                          dir_.path() / (nick + ".err"));
  }
  static bool Logged(ChildProcess& p, const std::string& pattern, std::chrono::milliseconds timeout) {
    const std::regex re(pattern);
    return p.WaitForOutput([&](const std::string&) { return std::regex_search(p.Errors(), re); }, timeout);
  }
  static std::string Dump(const ChildProcess& p) { return p.Output() + "--- stderr\n" + p.Errors(); }
  // The master the run last named in its room line.
  static std::string LastMaster(const ChildProcess& p) {
    const std::string log = p.Errors();
    const std::regex re(R"(\[Runner\] room R: \d+ players, master (\S+))");
    std::string master;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), re); it != std::sregex_iterator(); ++it)
      master = (*it)[1];
    return master;
  }

  test::TempDir dir_;
  std::unique_ptr<ChildProcess> server_;
  std::string address_;
};

TEST_F(OnlineRoomProcessTest, ThreeMeetAFourthIsRefusedAndTheRoomOutlivesItsKilledMaster) {
  std::vector<std::unique_ptr<ChildProcess>> runs;
  const std::vector<std::string> nicks = {"Ann", "Bob", "Cid"};
  // Long enough for the refusal, the kill and the hand-over to come before the runs end, on a
  // loaded machine and under the sanitizers too. The runs end 15 s apart: a run that ends
  // leaves the room, so only the first survivor to end still has the other in its summary,
  // whatever the machine did to their boots.
  const std::vector<int> seconds = {80, 95, 110};
  runs.push_back(Play("Ann", {"--players", "3", "--seconds", std::to_string(seconds[0]), "--seed", "1",
                              "--chat", "2:hello"}));
  runs.push_back(Play("Bob", {"--players", "3", "--seconds", std::to_string(seconds[1]), "--seed", "2"}));
  runs.push_back(Play("Cid", {"--players", "3", "--seconds", std::to_string(seconds[2]), "--seed", "3"}));
  for (auto& run : runs) ASSERT_TRUE(Logged(*run, R"(replicas=2 traffic=)", kBoot)) << Dump(*run);
  EXPECT_TRUE(Logged(*runs[0], R"(\[Runner\] chat sent: hello)", 20s)) << Dump(*runs[0]);

  auto late = Play("Dan", {"--seconds", "30"});
  EXPECT_EQ(late->Wait(kBoot), 1) << Dump(*late);
  EXPECT_NE(late->Errors().find("tarn: room 'R' is full (3 / 3)"), std::string::npos) << Dump(*late);

  const std::string master = LastMaster(*runs[0]);
  ASSERT_FALSE(master.empty()) << Dump(*runs[0]);
  std::size_t killed = 0;
  for (std::size_t i = 0; i < nicks.size(); ++i)
    if (nicks[i] == master) killed = i;
  runs[killed]->Signal(SIGKILL);
  EXPECT_EQ(runs[killed]->Wait(10s), 128 + SIGKILL);

  // The survivors in the order they end; the first still shares the room when it ends.
  std::vector<std::size_t> survivors;
  for (std::size_t i = 0; i < runs.size(); ++i)
    if (i != killed) survivors.push_back(i);
  for (std::size_t i : survivors) {
    ChildProcess& run = *runs[i];
    // The five-second time-out and the hand-over; the wall clock of a loaded machine is looser.
    ASSERT_TRUE(Logged(run, R"(\[Runner\] room R: 2 players, master (?!)" + master + ")", 15s)) << Dump(run);
    ASSERT_TRUE(Logged(run, R"(replicas=1 traffic=[1-9])", 10s)) << Dump(run);
  }
  for (std::size_t i : survivors) {
    ChildProcess& run = *runs[i];
    EXPECT_EQ(run.Wait(kBoot + std::chrono::seconds(seconds[i])), 0) << Dump(run);
    const std::string out = run.Output();
    EXPECT_NE(out.find("Ended: time up"), std::string::npos) << out;
    EXPECT_NE(out.find(nicks[i] + " (You)"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Chat: .*(Ann: hello|You: hello)"))) << out;
    if (i != survivors.front()) continue;
    EXPECT_NE(out.find("Replicas: 1"), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("Players: [A-Za-z ()]+, [A-Za-z ()]+\n"))) << out;
  }
}

TEST_F(OnlineRoomProcessTest, APasswordIsCheckedAndNeverShownAndNoServerIsSaidSo) {
  auto owner = Play("Lia", {"--password", "right", "--seconds", "60"}, "L");
  ASSERT_TRUE(Logged(*owner, R"(replicas=0)", kBoot)) << Dump(*owner);
  auto guess = Play("Wes", {"--password", "wrong", "--seconds", "30"}, "L");
  EXPECT_EQ(guess->Wait(kBoot), 1) << Dump(*guess);
  EXPECT_NE(guess->Errors().find("tarn: cannot join room 'L': wrong password"), std::string::npos)
      << Dump(*guess);
  auto none = Play("Nop", {"--seconds", "30"}, "L");
  EXPECT_EQ(none->Wait(kBoot), 1) << Dump(*none);
  EXPECT_NE(none->Errors().find("tarn: room 'L' needs a password (--password)"), std::string::npos);
  owner->Signal(SIGTERM);
  owner->Wait(20s);
  for (const ChildProcess* p : {owner.get(), guess.get(), none.get()})
    EXPECT_EQ((p->Output() + p->Errors()).find("right"), std::string::npos) << "the password stays unsaid";

  std::vector<std::string> args = {"play",     "--mode",      "online",
                                   "--server", "127.0.0.1:1", "--seconds",
                                   "40",       "--data",      (dir_.path() / "far").string()};
  ChildProcess far(TARN_BINARY, args, dir_.path() / "far.out", dir_.path() / "far.err");
  EXPECT_EQ(far.Wait(kBoot), 1);
  EXPECT_NE(far.Errors().find("tarn: cannot reach the room server at 127.0.0.1:1"), std::string::npos)
      << Dump(far);
}

}  // namespace
}  // namespace tarn
