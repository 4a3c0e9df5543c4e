// The pending-commit file: what a commit records before it leaves, how the next sync
// reconciles a commit whose completion never came, and the file's own safety.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../support/CloudBytes.h"
#include "../support/CloudDevice.h"
#include "engine/core/Application.h"
#include "engine/json/JsonUtility.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/cloud/sync/PendingCommitFile.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/FileSizeLimit.h"
#include "tarn_test/Process.h"

namespace tarn::authcloudsave {
namespace {

namespace fs = std::filesystem;
using test::CloudDevice;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

std::vector<std::string> Temporaries(const fs::path& folder) {
  // The store's flushed copy is written while the game goes on: its temporary is not a
  // leftover until the writer is done.
  if (engine::Application* app = engine::Application::Current()) app->prefs().Flush();
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().ends_with(".tmp")) found.push_back(entry.path().filename().string());
  return found;
}

class PendingCommitFileTest : public test::AppFixture {
 protected:
  PendingCommitFileTest() { StartDevice(); }

  void StartDevice() {
    device = std::make_unique<CloudDevice>(cloud, app());
    device->GameKeys().Start();
  }
  // The game stops without a word (its store saved at quit) and starts again.
  void RestartDevice() {
    device.reset();
    Restart();
    StartDevice();
  }
  fs::path PendingPath() const {
    return engine::Application::Require().persistentDataPath() / "cloud_sync_pending.json";
  }
  std::optional<PendingOperation> PendingOnDisk() const {
    if (!fs::exists(PendingPath())) return std::nullopt;
    return engine::JsonUtility::FromJson<PendingOperation>(test::ReadFile(PendingPath()));
  }
  std::string CloudMoney() const { return cloud.Snapshot()->GetRecords("main").at("Money").value; }

  // Money at 1000 on both sides, then 1300 in the cloud from another device and
  // 1200 here: the next sync merges 1500.
  void DivergeMoney(test::OtherApplication& other, CloudDevice& second) {
    device->SetInt("Money", 1000);
    ASSERT_TRUE(device->Sync());
    second.GameKeys().Start();
    ASSERT_TRUE(second.Sync());
    second.SetInt("Money", 1300);
    ASSERT_TRUE(second.Sync());
    device->SetInt("Money", 1200);
  }

  // A sync killed after its pending file's moment and before the store's write landed,
  // then the game started again from the disk as the kill left it. The store outgrows a
  // file size limit the small pending file stays under, so its writes never land, as a
  // write still on the writer thread at a kill does not; the id of the file kept, if any.
  std::string SyncKilledBeforeTheStoreLands() {
    engine::PlayerPrefs::SetString("Padding", std::string(8192, 'p'));
    EXPECT_TRUE(engine::PlayerPrefs::Save());
    {
      test::FileSizeLimit limit(4096);
      device->sync.Sync();
      Frames(3);
    }
    const std::optional<PendingOperation> pending = PendingOnDisk();
    if (pending) {
      EXPECT_TRUE(log().Contains("[CloudSync] Preference store not written; the pending commit stays."));
    }
    const fs::path killed = dataPath() / "killed";
    fs::create_directory(killed);
    for (const char* name : {"prefs.json", "cloud_sync_pending.json"})
      if (fs::exists(dataPath() / name)) fs::copy_file(dataPath() / name, killed / name);
    device.reset();
    engine::ApplicationOptions options = DefaultOptions();
    options.dataPath = killed;
    Recreate(options);
    StartDevice();
    return pending ? pending->id : std::string();
  }

  test::InMemoryCloud cloud;
  std::unique_ptr<CloudDevice> device;
};

TEST_F(PendingCommitFileTest, ACommitWhoseCompletionWasLostIsResolvedWithWhatWasEarnedSince) {
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  DivergeMoney(other, second);

  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Completion);
  device->sync.Sync();
  Frames(3);
  ASSERT_EQ(CloudMoney(), "1500");  // it arrived; the device never heard
  const std::optional<PendingOperation> pending = PendingOnDisk();
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->uid, CloudUserDigest("player-1"));
  EXPECT_EQ(pending->id, cloud.Snapshot()->LastOperationId());
  ASSERT_EQ(pending->keys.size(), 1U);
  EXPECT_EQ(
      engine::JsonUtility::ToJson(pending->keys[0]),
      R"({"key":"Money","valueType":1,"committed":"1500","snapshot":"1200","existed":true,"additive":true})");

  RestartDevice();
  device->SetInt("Money", 1400);  // 200 more earned after the restart
  const std::string stampBefore = device->Stamp("Money");
  Seconds(1.0f);
  device->sync.Sync();
  Tick();  // the first pass only asks whether the commit arrived
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1700);
  EXPECT_EQ(device->Base("Money"), "1500");
  EXPECT_NE(device->Stamp("Money"), stampBefore);
  EXPECT_TRUE(device->Dirty("main"));
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + pending->id + " resolved, committed=True."));
  EXPECT_FALSE(fs::exists(PendingPath()));

  ASSERT_TRUE(device->Settle());
  EXPECT_EQ(CloudMoney(), "1700");
  ASSERT_TRUE(second.Sync());
  EXPECT_EQ(second.Int("Money"), 1700);  // 1000 + 300 + 200 + 200: every gain once
  EXPECT_TRUE(device->errors.empty());
}

TEST_F(PendingCommitFileTest, ACommitThatNeverArrivedChangesNothingAndIsPlannedAgain) {
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  DivergeMoney(other, second);

  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Commit);
  device->sync.Sync();
  Frames(3);
  ASSERT_EQ(CloudMoney(), "1300");
  const std::optional<PendingOperation> pending = PendingOnDisk();
  ASSERT_TRUE(pending);

  RestartDevice();
  device->sync.Sync();
  Tick();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1200);
  EXPECT_EQ(device->Base("Money"), "1000");
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + pending->id + " resolved, committed=False."));
  EXPECT_FALSE(fs::exists(PendingPath()));
  ASSERT_TRUE(device->Settle());
  EXPECT_EQ(CloudMoney(), "1500");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1500);
}

// The pending file goes only once the store holding the pass's outcome is on disk: a
// kill in between would leave the old value and base with nothing to settle them, and
// the next start would count the committed gain a second time.
TEST_F(PendingCommitFileTest, APassThatCommittedKeepsItsFileUntilTheStoreIsOnDisk) {
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  DivergeMoney(other, second);

  const std::string kept = SyncKilledBeforeTheStoreLands();
  ASSERT_FALSE(kept.empty()) << "the pending file went before the store";
  EXPECT_EQ(CloudMoney(), "1500");
  ASSERT_TRUE(device->Sync());
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + kept + " resolved, committed=True."));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1500);
  EXPECT_EQ(CloudMoney(), "1500");
  ASSERT_TRUE(second.Sync());
  EXPECT_EQ(second.Int("Money"), 1500);
}

// The same for the pass that settles an in-doubt commit.
TEST_F(PendingCommitFileTest, ASettledInDoubtCommitKeepsItsFileUntilTheStoreIsOnDisk) {
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  DivergeMoney(other, second);
  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Completion);
  device->sync.Sync();
  Frames(3);
  ASSERT_EQ(CloudMoney(), "1500");
  const std::optional<PendingOperation> lost = PendingOnDisk();
  ASSERT_TRUE(lost);
  RestartDevice();

  EXPECT_EQ(SyncKilledBeforeTheStoreLands(), lost->id) << "the pending file went before the store";
  ASSERT_TRUE(device->Sync());
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + lost->id + " resolved, committed=True."));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1500);
  EXPECT_EQ(CloudMoney(), "1500");
  ASSERT_TRUE(second.Sync());
  EXPECT_EQ(second.Int("Money"), 1500);
  EXPECT_FALSE(fs::exists(PendingPath()));
}

TEST_F(PendingCommitFileTest, WithoutAWritablePendingFileNothingIsCommitted) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 4;
  snapshot.SetChunk("main", {{"Nickname", Rec("Nickname", "Cloud", VT::String, 1)}}, 4);
  cloud.bytes = snapshot.Encode();
  const std::vector<std::uint8_t> before = cloud.bytes;

  // The data folder is a regular file: nothing can be created beneath it, not even by root.
  const fs::path notAFolder = dataPath() / "not-a-folder";
  std::ofstream(notAFolder) << "x";
  device.reset();
  engine::ApplicationOptions options = DefaultOptions();
  options.dataPath = notAFolder;
  Recreate(options);
  StartDevice();
  device->SetInt("Money", 1500);
  ASSERT_TRUE(device->Sync());

  ASSERT_EQ(device->errors.size(), 1U);
  EXPECT_EQ(device->errors[0].Code(), CloudSaveErrorCode::Unknown);
  EXPECT_EQ(device->errors[0].Message(), "Cloud save sync failed.");
  bool warned = false;
  for (const std::string& line : log().Warnings())
    warned = warned || line.starts_with("[CloudSync] Could not persist pending commit: ");
  EXPECT_TRUE(warned);
  EXPECT_EQ(cloud.bytes, before);
  EXPECT_EQ(cloud.commits, 0);
  EXPECT_TRUE(device->Dirty("main"));
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1500);
  EXPECT_FALSE(device->HasBase("Money"));
}

TEST_F(PendingCommitFileTest, ResolvingSettlesEachKeyByWhatHappenedToItSinceTheCapture) {
  struct Entry {
    PendingKey key;
    std::optional<std::string> now;  // the store's value before resolving; nothing: absent
    std::optional<std::string> after;
  };
  const Entry entries[] = {
      {{"Same", VT::Int, "15", "10", true, false}, "10", "15"},
      {{"Absent", VT::Int, "7", "", false, false}, std::nullopt, "7"},
      {{"Earned", VT::Int, "500", "100", true, true}, "130", "530"},
      {{"Spent", VT::Int, "50", "100", true, true}, "40", "0"},
      {{"Changed", VT::String, "c", "a", true, false}, "b", "b"},
      {{"Appeared", VT::String, "c", "", false, true}, "x", "x"},
      {{"Vanished", VT::String, "c", "a", true, true}, std::nullopt, std::nullopt},
  };
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed);
    PendingOperation pending{CloudUserDigest("player-1"), committed ? "op-yes" : "op-no", {}};
    for (const Entry& e : entries) {
      engine::PlayerPrefs::DeleteKey(e.key.key);
      engine::PlayerPrefs::DeleteKey(std::string(CloudDevice::kPrefix) + "__base__" + e.key.key);
      if (e.now) {
        if (e.key.valueType == VT::Int)
          engine::PlayerPrefs::SetInt(e.key.key, std::stoi(*e.now));
        else
          engine::PlayerPrefs::SetString(e.key.key, *e.now);
      }
      pending.keys.push_back(e.key);
    }
    device->sync.ResolvePending(pending, committed);
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.key.key);
      const std::optional<std::string> expected = committed ? e.after : e.now;
      ASSERT_EQ(device->Has(e.key.key), expected.has_value());
      if (expected) {
        EXPECT_EQ(PreferenceCloudSyncService::ReadLocal(e.key.key, e.key.valueType), *expected);
      }
      EXPECT_EQ(device->HasBase(e.key.key), committed);
      if (committed) {
        EXPECT_EQ(device->Base(e.key.key), e.key.committed);
      }
    }
    EXPECT_EQ(device->Has(std::string(CloudDevice::kPrefix) + "Earned"), committed);  // marked again
    EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + pending.id +
                               " resolved, committed=" + (committed ? "True" : "False") + "."));
  }
}

TEST_F(PendingCommitFileTest, AFileOfAnotherAccountIsDroppedUnresolved) {
  device->SetString("Nickname", "Ann");
  ASSERT_TRUE(device->Sync());
  const std::string committedId = *cloud.Snapshot()->LastOperationId();
  PreferenceCloudSyncService::WritePending(PendingPath(), "someone-else", committedId, {});
  ASSERT_TRUE(fs::exists(PendingPath()));
  const int runs = device->cloudSave.Runs();
  ASSERT_TRUE(device->Sync());
  EXPECT_FALSE(fs::exists(PendingPath()));
  EXPECT_EQ(device->cloudSave.Runs(), runs + 1);  // no pass to resolve it
  EXPECT_EQ(log().Count("[CloudSync] In-doubt commit " + committedId + " resolved, committed=True."), 0U);
}

TEST_F(PendingCommitFileTest, EveryCommitIsRecordedEvenWithoutMergeKeys) {
  device->SetString("Nickname", "Ann");
  device->cloudSave.LoseNext(test::InMemoryCloudSave::Loss::Completion);
  device->sync.Sync();
  Frames(3);
  const std::optional<PendingOperation> pending = PendingOnDisk();
  ASSERT_TRUE(pending);
  EXPECT_TRUE(pending->keys.empty());
  EXPECT_EQ(pending->id, cloud.Snapshot()->LastOperationId());
  EXPECT_TRUE(Temporaries(dataPath()).empty());

  RestartDevice();
  ASSERT_TRUE(device->Sync());
  EXPECT_TRUE(log().Contains("[CloudSync] In-doubt commit " + pending->id + " resolved, committed=True."));
  EXPECT_FALSE(fs::exists(PendingPath()));
  EXPECT_TRUE(Temporaries(dataPath()).empty());
}

TEST_F(PendingCommitFileTest, UnreadableFilesAreDroppedWithAWarning) {
  struct Case {
    const char* text;
    bool warns;
  };
  const Case cases[] = {
      {"{broken", true},
      {R"({"uid":"u","id":"x","keys":[{"key":"Money","valueType":7}]})", true},
      {R"({"uid":"u","id":"x","keys":[{"valueType":1}]})", true},
      {R"({"uid":"u","id":"","keys":[]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    log().Clear();
    std::ofstream(PendingPath()) << c.text;
    EXPECT_FALSE(device->sync.LoadPending().has_value());
    EXPECT_FALSE(fs::exists(PendingPath()));
    EXPECT_EQ(log().Warnings().size(), c.warns ? 1U : 0U);
    if (c.warns) {
      EXPECT_TRUE(log().Warnings()[0].starts_with("[CloudSync] Unreadable pending commit dropped: "));
    }
  }
}

TEST_F(PendingCommitFileTest, AFailedWriteKeepsThePreviousFileAndStaleTemporariesGo) {
  PreferenceCloudSyncService::WritePending(PendingPath(), "player-1", "first", {});
  const std::string previous = test::ReadFile(PendingPath());
  KeyAction big;
  big.Entry.Key = "BuyCarData";
  big.Entry.Resolution = ConflictResolution::Merge;
  big.CloudRecord = Rec("BuyCarData", std::string(100'000, 'x'), VT::String, 1);
  {
    test::FileSizeLimit limit(4096);
    EXPECT_THROW(PreferenceCloudSyncService::WritePending(PendingPath(), "player-1", "second", {big}),
                 std::runtime_error);
  }
  EXPECT_EQ(test::ReadFile(PendingPath()), previous);
  EXPECT_TRUE(Temporaries(dataPath()).empty());
  ASSERT_FALSE(log().Warnings().empty());
  EXPECT_TRUE(log().Warnings().back().starts_with("[CloudSync] Could not persist pending commit: "));

  // A temporary of a writer that has ended goes when the file is next read; one of a
  // running writer stays.
  const std::string dead = "cloud_sync_pending.json.999999999.0123456789abcdef.tmp";
  const std::string live = "cloud_sync_pending.json." + std::to_string(::getpid()) + ".0123456789abcdef.tmp";
  std::ofstream(dataPath() / dead) << "half";
  std::ofstream(dataPath() / live) << "half";
  EXPECT_EQ(device->sync.LoadPending()->id, "first");
  EXPECT_EQ(Temporaries(dataPath()), std::vector<std::string>{live});
}

}  // namespace
}  // namespace tarn::authcloudsave
