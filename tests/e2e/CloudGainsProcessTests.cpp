// What a player with two devices keeps, run as processes with the default seed on
// every run (so every start of one data folder draws from the same seed): both
// devices' gains, a gain cut by a kill counted once, and a cloud copy that plants
// oversize values, an oversize file or the game's own bookkeeping changes neither
// memory nor progress beyond its bounds.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "CloudFolders.h"
#include "EasyBots.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using authcloudsave::SavedGameSnapshot;

class CloudGainsProcessTest : public test::CloudFolders {
 protected:
  fs::path Bin(const std::string& account = "X") const {
    return Cloud() / account / "rovenhale_progress.bin";
  }
  std::optional<SavedGameSnapshot> CloudCopy(const std::string& account = "X") const {
    const std::string bytes = test::ReadFile(Bin(account));
    return SavedGameSnapshot::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  int CloudMoney(const std::string& account = "X") const {
    return std::stoi(CloudCopy(account)->GetRecords("main").at("Money").value);
  }
  std::string Both(const std::string& first, const std::string& second) const {
    return first + "\n" + second;
  }

  // The remote bots of the career tests: a race the stock car wins.
  fs::path EasyBots() { return test::WriteEasyBots(dir.path()); }
  // Starts a boot run of `folder` and kills it `after` later.
  void KilledAfter(const std::string& folder, std::chrono::milliseconds after) {
    const fs::path log = dir.path() / (folder + "-killed-" + std::to_string(++runs) + ".log");
    test::ChildProcess child(TARN_BINARY,
                             {"play", "--mode", "boot", "--seconds", "40", "--data", Folder(folder).string(),
                              "--log", log.string(), "--cloud", Cloud().string(), "--account", "X"},
                             dir.path() / "killed.out", dir.path() / "killed.err");
    std::this_thread::sleep_for(after);
    child.Signal(SIGKILL);
    child.Wait(std::chrono::seconds(10));
  }
};

// The two-device story in the order the cloud services were first tried: offline
// gains, then both devices writing at once, then a commit killed before and one
// killed after it left, each on one data folder that always starts from one seed.
TEST_F(CloudGainsProcessTest, TheTwoDeviceStoryEndsAtItsTotals) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  ASSERT_EQ(Money("A"), 5000);
  ASSERT_EQ(Money("B"), 5000);

  Set("A", "Money", {{"i", 5050}});
  Set("B", "Money", {{"i", 5030}});
  for (const char* device : {"A", "B"}) ASSERT_EQ(Play(device, "X", {"--probe-urls", "none"}), 0);
  for (const char* device : {"A", "B", "A"}) ASSERT_EQ(Play(device, "X"), 0);
  EXPECT_EQ(Money("A"), 5080);
  EXPECT_EQ(Money("B"), 5080);

  // At once: B holds its commit while A commits.
  Set("A", "Money", {{"i", 5130}});
  Set("B", "Money", {{"i", 5110}});
  auto b = PlayHeld("B", "X", "before-commit");
  ASSERT_NE(b, nullptr) << test::ReadFile(heldLog);
  ASSERT_EQ(Play("A", "X"), 0);
  b->Signal(SIGCONT);
  ASSERT_EQ(b->Wait(std::chrono::seconds(120)), 0);
  ASSERT_EQ(Play("B", "X"), 0);
  const std::string bLogs = Both(test::ReadFile(heldLog), lastLog);
  EXPECT_TRUE(
      std::regex_search(bLogs, std::regex(R"(\[CloudSave\] Saved Games conflict merged into rev \d+)")))
      << bLogs;
  EXPECT_EQ(Money("B"), 5160);
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5160);

  // Killed before the commit left: nothing arrived, the gain stays and goes up.
  Set("B", "Money", {{"i", 5190}});
  auto before = PlayHeld("B", "X", "before-commit");
  ASSERT_NE(before, nullptr) << test::ReadFile(heldLog);
  before->Signal(SIGKILL);
  before->Wait(std::chrono::seconds(10));
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_TRUE(Logged("resolved, committed=False.")) << lastLog;
  EXPECT_EQ(Money("B"), 5190);

  // Killed after it left: counted once.
  Set("B", "Money", {{"i", 5220}});
  auto after = PlayHeld("B", "X", "after-commit");
  ASSERT_NE(after, nullptr) << test::ReadFile(heldLog);
  after->Signal(SIGKILL);
  after->Wait(std::chrono::seconds(10));
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_TRUE(Logged("resolved, committed=True.")) << lastLog;
  EXPECT_EQ(Money("B"), 5220);
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5220);
  EXPECT_EQ(CloudMoney(), 5220);
}

// Career rewards are fixed per stage, so two devices often earn the same amount
// between two syncs: every one of them is kept.
TEST_F(CloudGainsProcessTest, CareersOnTwoDevicesKeepEveryReward) {
  const fs::path bots = EasyBots();
  int rewards = 0;
  for (const char* device : {"D1", "D2", "D1", "D2"}) {
    SCOPED_TRACE(device);
    ASSERT_EQ(Play(device, "A", {"--remote-config", bots.string()}, "career"), 0) << lastOutput << lastLog;
    std::smatch money;
    ASSERT_TRUE(std::regex_search(lastOutput, money, std::regex(R"(\nMoney: (\d+)\n)"))) << lastOutput;
    EXPECT_NE(lastOutput.find("Result: win\n"), std::string::npos) << lastOutput;
    rewards += std::stoi(money[1]);
  }
  EXPECT_GE(rewards, 2000);
  ASSERT_EQ(Play("D1", "A"), 0);
  ASSERT_EQ(Play("D2", "A"), 0);
  ASSERT_EQ(Play("D1", "A"), 0);
  EXPECT_EQ(Money("D1"), 5000 + rewards);
  EXPECT_EQ(Money("D2"), 5000 + rewards);
  EXPECT_EQ(CloudMoney("A"), 5000 + rewards);
}

// Runs alternating between the devices, each killed with SIGKILL at a random moment
// between its start and shortly after its menu: a boot reads, merges and commits in
// its first tenth of a second or so and reaches the menu right after. Kept to eight
// kills for the test's time; the moments' seed is fixed, so a failure repeats.
TEST_F(CloudGainsProcessTest, RunsKilledAtRandomMomentsLoseNoSavedGain) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  int expected = 5000;
  std::mt19937 random(41);
  std::uniform_int_distribution<int> moment(20, 400);
  for (int i = 0; i < 8; ++i) {
    const std::string device = i % 2 == 0 ? "A" : "B";
    const int gain = 10 * (i + 1);
    // The gain is saved in the store before the run, as the game saves it.
    Set(device, "Money", {{"i", Money(device) + gain}});
    expected += gain;
    KilledAfter(device, std::chrono::milliseconds(moment(random)));
  }
  for (const char* device : {"A", "B", "A"}) ASSERT_EQ(Play(device, "X"), 0) << lastLog;
  EXPECT_EQ(Money("A"), expected);
  EXPECT_EQ(Money("B"), expected);
  EXPECT_EQ(CloudMoney(), expected);
}

// The in-doubt check reads the writer's mark, which twelve commits of the other
// device do not push out as they push the id out of the ten-entry log.
TEST_F(CloudGainsProcessTest, ACommitKilledAfterItLeftCountsOnceAfterTwelveOtherCommits) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  Set("A", "Money", {{"i", 5100}});
  auto held = PlayHeld("A", "X", "after-commit");
  ASSERT_NE(held, nullptr) << test::ReadFile(heldLog);
  held->Signal(SIGKILL);
  held->Wait(std::chrono::seconds(10));
  const std::string pendingId = Json::parse(test::ReadFile(Folder("A") / "cloud_sync_pending.json")).at("id");

  for (int i = 0; i < 12; ++i) {
    Set("B", "Money", {{"i", Money("B") + 1}});
    ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  }
  ASSERT_FALSE(CloudCopy()->HasOperation(pendingId)) << "out of the log";
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_TRUE(Logged("[CloudSync] In-doubt commit " + pendingId + " resolved, committed=True.")) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_EQ(Money("A"), 5112);
  EXPECT_EQ(Money("B"), 5112);
}

// One 50 MB value and one 3-million-deep value in a small copy: each refused with one
// line, the rest applied, and the run stays within its memory.
TEST_F(CloudGainsProcessTest, OversizeValuesAreRefusedAndTheRestApplies) {
  if (!fs::exists("/usr/bin/time")) GTEST_SKIP() << "no /usr/bin/time to measure the peak";
  {
    test::PlantedSnapshot planted(dir.path());
    const std::size_t deep = 3'000'000;
    const std::size_t huge = 50'000'000;
    planted.Chunk("main",
                  {{"CareerSaveData", "0", std::string(deep, '[') + std::string(deep, ']')},
                   {"Money", "1", "7777"},
                   {"Nickname", "0", std::string(huge, 'n')}},
                  true);
    fs::create_directories(Cloud() / "Z");
    std::ofstream(Bin("Z"), std::ios::binary) << planted.Bytes(3, 1);
  }
  ASSERT_LT(fs::file_size(Bin("Z")), 3'145'728U);
  const fs::path peak = dir.path() / "peak.txt";
  const fs::path log = dir.path() / "planted.log";
  ASSERT_EQ(test::RunProcess("/usr/bin/time",
                             {"-f", "%M", "-o", peak.string(), TARN_BINARY, "play", "--mode", "boot",
                              "--seconds", "40", "--data", Folder("Fresh").string(), "--log", log.string(),
                              "--cloud", Cloud().string(), "--account", "Z"}),
            0);
  const std::string text = test::ReadFile(log);
  for (const char* key : {"Nickname", "CareerSaveData"}) {
    const std::string line =
        std::string("[CloudSave] Cloud value of '") + key + "' refused: more than 1048576 bytes";
    const std::size_t first = text.find(line);
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "one line for " << key;
  }
  EXPECT_EQ(Money("Fresh"), 7777);
  // Under the address sanitizer shadow memory and its quarantine add a fixed overhead that
  // says nothing about the copy's size, so the budget is checked where it means something.
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(std::stol(test::ReadFile(peak)), 200L * 1024) << "peak resident KiB";
#endif
  EXPECT_LT(fs::file_size(Folder("Fresh") / "prefs.json"), 1'000'000U);
}

// A copy over the commit limit is refused before it is read; the device keeps its
// progress and commits it once the copy is replaced.
TEST_F(CloudGainsProcessTest, ACopyOverTheCommitLimitIsRefusedUnreadUntilReplaced) {
  fs::create_directories(Cloud() / "X");
  std::ofstream(Bin(), std::ios::binary) << std::string(3'145'729, 'x');
  const std::string line =
      "[SavedGames] The cloud copy of 'rovenhale_progress' is 3145729 bytes, over the 3145728-byte limit: "
      "not read.";
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  EXPECT_TRUE(Logged(line)) << lastLog;
  EXPECT_EQ(lastLog.find(line), lastLog.rfind(line)) << "one line per run";
  Set("A", "Money", {{"i", 5100}});
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5100);
  EXPECT_EQ(fs::file_size(Bin()), 3'145'729U);

  fs::remove(Bin());
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  EXPECT_EQ(Money("A"), 5100);
  EXPECT_EQ(CloudMoney(), 5100);
}

// A record naming the stored account digest never comes down, so the next start
// neither wipes nor changes anything.
TEST_F(CloudGainsProcessTest, APlantedUserIdDigestChangesNothing) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  const Json digest = Prefs("A").at("_rovenhale_cloud_user_id");
  Set("A", "Money", {{"i", 6300}});  // progress not yet synced
  {
    std::optional<SavedGameSnapshot> copy = CloudCopy();
    ASSERT_TRUE(copy);
    auto main = copy->GetRecords("main");
    main["_rovenhale_cloud_user_id"] = {"_rovenhale_cloud_user_id", "planted",
                                        authcloudsave::PreferenceCloudSyncValueType::String, 4102444800000};
    copy->SetChunk("main", main, copy->Revision);
    const auto bytes = copy->Encode();
    std::ofstream(Bin(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Play("A", "X"), 0) << lastLog;
    EXPECT_EQ(Prefs("A").at("_rovenhale_cloud_user_id"), digest);
    EXPECT_EQ(Money("A"), 6300);
  }
  EXPECT_EQ(CloudMoney(), 6300);
}

}  // namespace
}  // namespace tarn
