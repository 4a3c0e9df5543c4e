// What a player keeps when two devices play on one account: counters add from their
// shared base even when both sides hold the same value, a device's own in-doubt
// commit is settled exactly however long ago it landed, ids never repeat from one run
// of an installation to the next, and only the game's keys come down.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/cloud/sync/PendingCommitFile.h"
#include "support/CloudBytes.h"
#include "support/CloudDevice.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/Process.h"

namespace tarn::authcloudsave {
namespace {

namespace fs = std::filesystem;
using test::CloudDevice;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

class CloudGainsTest : public test::AppFixture {
 protected:
  CloudGainsTest() { StartDevice(); }

  void StartDevice() {
    device = std::make_unique<CloudDevice>(cloud, app());
    device->GameKeys().Key("Level", VT::Int, ConflictResolution::Merge, "CounterMax").Start();
  }
  void RestartDevice() {
    device.reset();
    Restart();
    StartDevice();
  }
  std::unique_ptr<CloudDevice> Second(test::OtherApplication& other) {
    auto second = std::make_unique<CloudDevice>(cloud, other.app);
    second->GameKeys().Key("Level", VT::Int, ConflictResolution::Merge, "CounterMax").Start();
    return second;
  }
  std::string CloudValue(const std::string& key) const {
    return cloud.Snapshot()->GetRecords("main").at(key).value;
  }
  fs::path PendingPath() const { return dataPath() / "cloud_sync_pending.json"; }

  test::InMemoryCloud cloud;
  std::unique_ptr<CloudDevice> device;
};

TEST_F(CloudGainsTest, TwoDevicesMovingFromOneBaseKeepBothMoves) {
  struct Case {
    const char* name;
    std::string key;
    int base, here, there, expected;
  };
  const std::vector<Case> cases = {
      {"equal gains add", "Money", 5000, 5050, 5050, 5100},
      {"unequal gains add", "Money", 5000, 5050, 5051, 5101},
      {"one side unchanged", "Money", 5000, 5000, 5050, 5050},
      {"a spend here, a gain there", "Money", 5000, 4800, 5300, 5100},
      {"spends stop at zero", "Money", 100, 0, 0, 0},
      {"a maximum stays the larger", "Level", 3, 5, 5, 5},
      {"a maximum of two levels", "Level", 3, 4, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::OtherApplication first(3), other(4);
    cloud = {};
    auto here = Second(first);
    auto second = Second(other);
    CloudDevice* device = here.get();

    device->SetInt(c.key, c.base);
    ASSERT_TRUE(device->Sync());
    ASSERT_TRUE(second->Sync());
    ASSERT_EQ(second->Int(c.key), c.base);

    device->SetInt(c.key, c.here);
    second->SetInt(c.key, c.there);
    ASSERT_TRUE(device->Sync());
    ASSERT_TRUE(second->Sync());
    ASSERT_TRUE(device->Sync());
    EXPECT_EQ(device->Int(c.key), c.expected);
    EXPECT_EQ(second->Int(c.key), c.expected);
    EXPECT_EQ(CloudValue(c.key), std::to_string(c.expected));
    // Syncing again changes nothing: no side counts its own commit twice.
    ASSERT_TRUE(second->Sync());
    ASSERT_TRUE(device->Sync());
    EXPECT_EQ(device->Int(c.key), c.expected);
    EXPECT_EQ(second->Int(c.key), c.expected);
  }
}

// Career rewards are fixed per stage, so two devices often earn the same amount
// between two syncs.
TEST_F(CloudGainsTest, AlternatingCareersOnTwoDevicesKeepEveryReward) {
  test::OtherApplication other;
  auto second = Second(other);
  device->SetInt("Money", 5000);
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second->Sync());

  int earned = 0;
  const std::vector<int> rewards = {500, 500, 600, 600, 700, 700};
  for (std::size_t i = 0; i < rewards.size(); ++i) {
    CloudDevice& player = i % 2 == 0 ? *device : *second;
    CloudDevice& other = i % 2 == 0 ? *second : *device;
    // Each device earns offline, then syncs at its next start.
    player.SetInt("Money", player.Int("Money") + rewards[i]);
    earned += rewards[i];
    if (i % 2 == 1) {
      ASSERT_TRUE(other.Sync());
      ASSERT_TRUE(player.Sync());
    }
  }
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second->Sync());
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(device->Int("Money"), 5000 + earned);
  EXPECT_EQ(second->Int("Money"), 5000 + earned);
}

// The write's own mark in the snapshot answers, not the ten-entry log: twelve commits
// of the other device roll the id out of the log but not out of the mark.
TEST_F(CloudGainsTest, AKilledCommitFollowedByTwelveOfTheOtherDeviceCountsOnce) {
  test::OtherApplication other;
  auto second = Second(other);
  device->SetInt("Money", 5000);
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second->Sync());

  device->SetInt("Money", 5100);
  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Completion);
  device->sync.Sync();
  Frames(3);
  ASSERT_TRUE(fs::exists(PendingPath()));
  ASSERT_EQ(CloudValue("Money"), "5100");

  for (int i = 1; i <= 12; ++i) {
    second->SetInt("Money", second->Int("Money") + 1);
    ASSERT_TRUE(second->Sync());
  }
  const std::string pendingId =
      engine::JsonUtility::FromJson<PendingOperation>(test::ReadFile(PendingPath())).id;
  ASSERT_FALSE(cloud.Snapshot()->HasOperation(pendingId)) << "rolled out of the log";

  RestartDevice();
  ASSERT_TRUE(device->Sync());
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + pendingId + " resolved, committed=True."));
  ASSERT_TRUE(second->Sync());
  EXPECT_EQ(device->Int("Money"), 5112);
  EXPECT_EQ(second->Int("Money"), 5112);
}

// Every start of one installation uses the same seed; the ids it stores in the cloud
// must still never meet an earlier run's.
TEST_F(CloudGainsTest, RunsOfOneInstallationWithOneSeedDrawDifferentIds) {
  device->SetInt("Money", 5000);
  ASSERT_TRUE(device->Sync());
  const std::string firstRunsId = *cloud.Snapshot()->LastOperationId();
  const std::string writer = device->sync.State()->writer;

  RestartDevice();
  device->SetInt("Money", 5070);
  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Commit);
  device->sync.Sync();
  Frames(3);
  const std::string lostId =
      engine::JsonUtility::FromJson<PendingOperation>(test::ReadFile(PendingPath())).id;
  EXPECT_NE(lostId, firstRunsId);
  EXPECT_EQ(device->sync.State()->writer, writer) << "the writer id is kept, not drawn again";

  RestartDevice();
  ASSERT_TRUE(device->Sync());
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + lostId + " resolved, committed=False."));
  EXPECT_EQ(device->Int("Money"), 5070);
  EXPECT_EQ(CloudValue("Money"), "5070");
  EXPECT_NE(*cloud.Snapshot()->LastOperationId(), firstRunsId);
  EXPECT_NE(*cloud.Snapshot()->LastOperationId(), lostId);
}

// Killed after the store took a pass's outcome and before its pending file went: the
// next start finds the file settled and adds nothing.
TEST_F(CloudGainsTest, APendingFileOfAPassTheStoreAlreadyHoldsIsDroppedUnresolved) {
  test::OtherApplication other;
  auto second = Second(other);
  device->SetInt("Money", 5000);
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second->Sync());
  second->SetInt("Money", 5300);
  ASSERT_TRUE(second->Sync());
  device->SetInt("Money", 5200);
  ASSERT_TRUE(device->Sync());
  ASSERT_EQ(device->Int("Money"), 5500);

  PendingOperation left;
  left.uid = CloudUserDigest("player-1");
  left.id = device->sync.State()->applied;
  left.keys.push_back(PendingKey{"Money", VT::Int, "5500", "5200", true, true});
  std::ofstream(PendingPath()) << engine::JsonUtility::ToJson(left);
  engine::PlayerPrefs::Save();

  RestartDevice();
  ASSERT_TRUE(device->Sync());
  EXPECT_FALSE(fs::exists(PendingPath()));
  EXPECT_FALSE(log().Contains("In-doubt commit"));
  EXPECT_EQ(device->Int("Money"), 5500);
  EXPECT_EQ(CloudValue("Money"), "5500");
}

TEST_F(CloudGainsTest, OnlyTheGamesKeysComeDownAndBookkeepingNever) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 2;
  snapshot.SetChunk("main",
                    {{"_rovenhale_cloud_user_id", Rec("_rovenhale_cloud_user_id", "planted", VT::String, 1)},
                     {"Mystery", Rec("Mystery", "1", VT::Int, 1)},
                     {"FreeBuy", Rec("FreeBuy", "1", VT::Int, 1)},
                     {"Nickname", Rec("Nickname", "Cloud", VT::String, 1)}},
                    2);
  snapshot.SetChunk("car_Rio",
                    {{"RioneonOn", Rec("RioneonOn", "1", VT::Int, 1)},
                     {"BisonneonOn", Rec("BisonneonOn", "1", VT::Int, 1)}},
                    2);
  cloud.bytes = snapshot.Encode();
  device->SetString("_rovenhale_cloud_user_id", "mine");
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(device->Sync());

  EXPECT_EQ(device->String("_rovenhale_cloud_user_id"), "mine");
  EXPECT_FALSE(device->Has("Mystery"));
  EXPECT_FALSE(device->Has("BisonneonOn")) << "another car's value in this car's chunk";
  EXPECT_EQ(device->Int("FreeBuy"), 1);
  EXPECT_EQ(device->Int("RioneonOn"), 1);
  EXPECT_EQ(device->String("Nickname"), "Cloud");
  int lines = 0;
  for (const std::string& line : log().Warnings())
    lines += line.starts_with("[CloudSync] Cloud records the game does not sync left alone: ") ? 1 : 0;
  EXPECT_EQ(lines, 1) << "one line per run";
  EXPECT_TRUE(
      log().Contains("[CloudSync] Cloud records the game does not sync left alone: 'BisonneonOn', 'Mystery', "
                     "'_rovenhale_cloud_user_id'."));
  // Left alone means kept: the cloud still holds them for whoever wrote them.
  const auto main = cloud.Snapshot()->GetRecords("main");
  EXPECT_EQ(main.at("_rovenhale_cloud_user_id").value, "planted");
  EXPECT_TRUE(main.contains("Mystery"));
}

}  // namespace
}  // namespace tarn::authcloudsave
