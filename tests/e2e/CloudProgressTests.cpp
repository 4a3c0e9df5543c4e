/*
 * Runs the game as whole processes to check that syncing adds up the gains of two devices, settles
 * commits cut off by a kill, keeps accounts apart and restores or leaves alone snapshots written
 * elsewhere. The usual order is a first Play that creates a device's store, a Set while no process
 * uses it, and another Play that syncs the change. Set and Money parse prefs.json, so they need a
 * store that already exists. Each Play replaces lastLog, whereas PlayHeld logs to the file at
 * heldLog, so a log must be checked before the next run of its kind.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "CloudFolders.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/ChildProcess.h"
#include "tarn_test/Process.h"

// Two data folders signed in to one account share a folder standing for the cloud, as
// two devices of one player: each run is a `tarn` process, and between runs the test
// edits a stopped device's store as a player's progress would.
namespace tarn {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::PlantedSnapshot;

class CloudProgressTest : public test::CloudFolders {};

// Balances merge by what each device gained since the last sync, not by the latest value: 5000 +
// 50 + 30 = 5080.
TEST_F(CloudProgressTest, OfflineGainsOfTwoDevicesAddUp) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  EXPECT_EQ(Money("A"), 5000);
  EXPECT_EQ(Money("B"), 5000);

  Set("A", "Money", {{"i", 5050}});
  Set("B", "Money", {{"i", 5030}});
  // Without a network the sync is skipped, yet the run must still exit with 0 and leave the
  // unsynced gain in the store.
  for (const char* device : {"A", "B"}) {
    ASSERT_EQ(Play(device, "X", {"--probe-urls", "none"}), 0) << lastLog;
    EXPECT_TRUE(Logged("[CloudSync] sync failed: No network, Saved Games sync skipped.")) << lastLog;
  }
  EXPECT_EQ(Money("A"), 5050);
  EXPECT_EQ(Money("B"), 5030);

  // A goes first and sees only its own gain. B then merges its 30 into the cloud's 5050, and A
  // needs one more run to learn of it.
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5050);
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_EQ(Money("B"), 5080);
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5080);
}

TEST_F(CloudProgressTest, ACommitCutByAKillIsSettledByTheNextRun) {
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  const int start = Money("B");

  // Killed before the commit: nothing reached the cloud.
  Set("B", "Money", {{"i", start + 190}});
  // PlayHeld returns with the process stopped at the hold, so the kill lands at a known point of
  // the commit and not at a chance moment.
  auto before = PlayHeld("B", "X", "before-commit");
  ASSERT_NE(before, nullptr) << test::ReadFile(heldLog);
  before->Signal(SIGKILL);
  // Waiting for the process to be gone keeps two runs from using the same data folder at once.
  before->Wait(std::chrono::seconds(10));
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_TRUE(Logged("resolved, committed=False.")) << lastLog;
  EXPECT_EQ(Money("B"), start + 190);

  // Killed after the commit: it counts once.
  Set("B", "Money", {{"i", start + 220}});
  // The cloud now has the gain, but the device was killed before it could settle the commit.
  // Sending the last 30 again would give start + 250 in place of start + 220.
  auto after = PlayHeld("B", "X", "after-commit");
  ASSERT_NE(after, nullptr) << test::ReadFile(heldLog);
  after->Signal(SIGKILL);
  after->Wait(std::chrono::seconds(10));
  ASSERT_EQ(Play("B", "X"), 0);
  EXPECT_TRUE(Logged("resolved, committed=True.")) << lastLog;
  EXPECT_EQ(Money("B"), start + 220);
}

TEST_F(CloudProgressTest, TwoDevicesWritingAtOnceMergeTheirGains) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  ASSERT_EQ(Play("B", "X"), 0) << lastLog;
  const int start = Money("A");
  ASSERT_EQ(Money("B"), start);
  Set("A", "Money", {{"i", start + 50}});
  Set("B", "Money", {{"i", start + 30}});

  // B stops just before its commit, A commits in between, and only then is B resumed, so B's
  // commit meets a cloud that has moved on.
  auto b = PlayHeld("B", "X", "before-commit");
  ASSERT_NE(b, nullptr) << test::ReadFile(heldLog);
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  b->Signal(SIGCONT);
  EXPECT_EQ(b->Wait(std::chrono::seconds(120)), 0);
  ASSERT_EQ(Play("B", "X"), 0);
  // Both of B's logs are searched, so the conflict may be reported by the held run or by the one
  // after it.
  const std::string bLogs = test::ReadFile(heldLog) + lastLog;
  EXPECT_NE(bLogs.find("[CloudSave] Saved Games conflict #1: server rev "), std::string::npos) << bLogs;
  EXPECT_EQ(Money("B"), start + 80);
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), start + 80);
}

TEST_F(CloudProgressTest, AnotherAccountWipesTheDeviceButKeepsWhatWasBought) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  Set("A", "Money", {{"i", 5220}});
  // This run puts 5220 into X's cloud copy before the accounts change; the last check of the test
  // restores it from there.
  ASSERT_EQ(Play("A", "X"), 0);
  const std::string xSnapshot = test::ReadFile(Cloud() / "X" / "rovenhale_progress.bin");
  ASSERT_FALSE(xSnapshot.empty());

  // Set after the last sync with X, so the purchase exists only on the device when Y signs in, and
  // it has to survive the wipe there.
  Set("A", "Donate", {{"i", 1}});
  ASSERT_EQ(Play("A", "Y"), 0) << lastLog;
  EXPECT_EQ(Prefs("A").at("Donate").at("i"), 1);
  EXPECT_EQ(Money("A"), 5000);
  EXPECT_EQ(test::ReadFile(Cloud() / "X" / "rovenhale_progress.bin"), xSnapshot);
  EXPECT_TRUE(fs::exists(Cloud() / "Y" / "rovenhale_progress.bin"));
  // The account is stored as a digest, never as itself.
  EXPECT_NE(Prefs("A").at("_rovenhale_cloud_user_id").at("s"), "Y");

  // One more than a fresh player's 5000, so a wipe on this run would show.
  Set("A", "Money", {{"i", 5001}});
  ASSERT_EQ(Play("A", "Y"), 0);
  EXPECT_EQ(Money("A"), 5001) << "the same account again: no wipe";
  // Back on X the balance is the cloud's 5220 and not 5221: what was earned under Y does not cross
  // over.
  ASSERT_EQ(Play("A", "X"), 0);
  EXPECT_EQ(Money("A"), 5220);
}

TEST_F(CloudProgressTest, AStoreCopiedOntoAnotherInstallationTakesTheCloudsValues) {
  ASSERT_EQ(Play("A", "X"), 0) << lastLog;
  const std::string nickname = Prefs("A").at("Nickname").at("s").get<std::string>();
  fs::create_directories(Folder("Fresh"));
  // Only the preference store is copied, not the rest of A's folder, which is how a restored
  // backup would look to the game.
  fs::copy_file(Folder("A") / "prefs.json", Folder("Fresh") / "prefs.json");
  Set("Fresh", "Nickname", {{"s", "Stale"}});
  // A modification time far in the future would let the stale nickname win over the cloud's if the
  // copied sync metadata still counted.
  Set("Fresh", "_rovenhale_cloud_progress_modified_at_Nickname", {{"s", "4102444800000"}});
  ASSERT_EQ(Play("Fresh", "X"), 0) << lastLog;
  EXPECT_TRUE(
      Logged("[CloudSync] Preference store restored from another installation, sync metadata reset."));
  EXPECT_EQ(Prefs("Fresh").at("Nickname").at("s"), nickname);
}

TEST_F(CloudProgressTest, ASnapshotFromAnotherWriterIsRestoredOntoAFreshDevice) {
  // Chunks are written in the order they are added, and the format wants them by id: car_Bison,
  // main, tle. The same goes for the keys within a chunk.
  PlantedSnapshot planted(dir.path());
  // A car's value begins with the car's id; "NotAGameKey" is named by no rule of the game.
  planted.Chunk("car_Bison", {{"BisonRestoreProbe", "1", "42"}}, false);
  planted.Chunk("main",
                {{"BuyCarData", "0", R"({"list":["Bison","Rio"]})"},
                 {"Money", "1", "7777"},
                 {"Nickname", "0", "Planted"},
                 {"NotAGameKey", "0", "planted"}},
                true);
  // An event record as the event service writes it, so the service reads it as it is.
  const std::string points =
      R"({"_intProperties":[{"key":"Score","value":120}],"_floatProperties":[],"_stringProperties":[]})";
  planted.Chunk("tle", {{"TLE_Points_Data_SakuraSpirit", "0", points}}, false);
  fs::create_directories(Cloud() / "Z");
  const fs::path file = Cloud() / "Z" / "rovenhale_progress.bin";
  // Starts at revision 7; the run's two writes bring it to the 9 checked below.
  std::ofstream(file, std::ios::binary) << planted.Bytes(7, 12);

  ASSERT_EQ(Play("Fresh", "Z", {"--probe-urls", "local"}), 0) << lastLog;
  const std::size_t reconciled = lastLog.find("[CloudSync] reconcile completed.");
  ASSERT_NE(reconciled, std::string::npos) << lastLog;
  EXPECT_NE(lastLog.find("firstReconcile=True", reconciled), std::string::npos);
  EXPECT_LT(reconciled, lastLog.find("[Scene] Loaded TarnMainMenu (2)")) << "the restore comes first";
  const Json prefs = Prefs("Fresh");
  // The record's type field picks the tag in the store: "1" becomes an integer under "i", as 7777
  // here, and "0" a string under "s".
  EXPECT_EQ(prefs["Money"], (Json{{"i", 7777}}));
  EXPECT_EQ(prefs["Nickname"], (Json{{"s", "Planted"}}));
  EXPECT_EQ(prefs["BuyCarData"], (Json{{"s", R"({"list":["Bison","Rio"]})"}}));
  EXPECT_EQ(prefs["TLE_Points_Data_SakuraSpirit"], (Json{{"s", points}}));
  EXPECT_EQ(prefs.value("BisonRestoreProbe", Json()), (Json{{"i", 42}}));
  EXPECT_FALSE(prefs.contains("NotAGameKey"));
  EXPECT_TRUE(Logged("[CloudSync] Cloud records the game does not sync left alone: 'NotAGameKey'."))
      << lastLog;

  const std::string written = test::ReadFile(file);
  const auto snapshot = authcloudsave::SavedGameSnapshot::Decode(
      std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->Revision, 9) << "the first reconcile's write and the shutdown's flush";
  for (const char* id : {"tle", "car_Bison"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(snapshot->Chunks.contains(id));
    const auto& data = snapshot->Chunks.at(id)->Data;
    EXPECT_EQ(std::string(data.begin(), data.end()), planted.Data(id)) << "untouched chunks keep their bytes";
  }
  const auto main = snapshot->GetRecords("main");
  // NotAGameKey is kept out of the store but must stay in the cloud when main is written again.
  // The old stamps show that restoring a value does not count as a new change on this device.
  for (const char* key : {"Money", "Nickname", "BuyCarData", "NotAGameKey"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(main.contains(key));
    EXPECT_EQ(main.at(key).modifiedAtUtcMs, PlantedSnapshot::Stamp) << "the planted record is kept";
  }
}

TEST_F(CloudProgressTest, ANewerSnapshotSchemaIsNeverOverwritten) {
  fs::create_directories(Cloud() / "W");
  // The schema number 4 is stored as four bytes, lowest first. The explicit length is needed
  // because the literal holds zero bytes, which would otherwise end the string after its first
  // byte.
  const std::string newer = std::string("RVHS") + std::string("\x04\x00\x00\x00", 4) + "anything";
  std::ofstream(Cloud() / "W" / "rovenhale_progress.bin", std::ios::binary) << newer;
  // Refusing the snapshot does not fail the run: the game still plays and exits with 0.
  ASSERT_EQ(Play("Fresh", "W"), 0) << lastLog;
  EXPECT_TRUE(Logged("Cloud save schema 4 is newer than supported 3.")) << lastLog;
  EXPECT_EQ(test::ReadFile(Cloud() / "W" / "rovenhale_progress.bin"), newer);
}

}  // namespace

// Needs no cloud options: runs with every runner.
TEST(CloudlessBootTest, WithoutAnAccountABootMakesNoCloudFolderAndReachesTheMenu) {
  test::TempDir dir;
  // The data folder sits one level down so that a cloud folder made beside it would appear as
  // runs/cloud, the path checked at the end.
  const fs::path data = dir.path() / "runs" / "A";
  const fs::path log = dir.path() / "run.log";
  ASSERT_EQ(test::RunProcess(TARN_BINARY, {"play", "--mode", "boot", "--seconds", "40", "--data",
                                           data.string(), "--log", log.string()}),
            0);
  EXPECT_NE(test::ReadFile(log).find("[Scene] Loaded TarnMainMenu (2)"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "runs" / "cloud"));
}

}  // namespace tarn
