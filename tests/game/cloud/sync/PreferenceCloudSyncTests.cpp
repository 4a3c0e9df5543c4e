// The per-key sync against the in-memory cloud: what one sync uploads, downloads and
// merges, the planner's per-key rules and chunk moves, the passes of one sync, and two
// devices sharing one cloud.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/CloudBytes.h"
#include "../support/CloudDevice.h"
#include "engine/device/Clock.h"
#include "engine/device/Guid.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/sync/CloudUserId.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"
#include "tarn_test/AppFixture.h"
#include "tarn_test/InMemoryCloudSave.h"
#include "tarn_test/Process.h"

namespace tarn::authcloudsave {
namespace {

using test::CloudDevice;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

// Cloud records in these tests are stamped shortly before this moment, so a change that a device
// makes on its own clock is newer than they are.
constexpr std::int64_t kJan2025 = 1'735'689'600'000;  // the engine clock's default start, Unix ms

// Passes the requests on, but the first `mainOnly` of them read only "main", as if
// this device knew every other chunk already.
class MainOnlyFirst : public ICloudSaveService {
 public:
  // The wrapped service is held by reference and must outlive this object.
  MainOnlyFirst(ICloudSaveService& inner, int mainOnly) : inner_(inner), mainOnly_(mainOnly) {}
  engine::Event<const CloudSaveInitializeResult&>& InitializeSucceeded() override {
    return inner_.InitializeSucceeded();
  }
  engine::Event<const CloudSaveError&>& InitializeFailed() override { return inner_.InitializeFailed(); }
  bool IsInitialized() const override { return inner_.IsInitialized(); }
  std::optional<std::string> UserId() const override { return inner_.UserId(); }
  std::int32_t ReadCount() const override { return inner_.ReadCount(); }
  std::int32_t WriteCount() const override { return inner_.WriteCount(); }
  void Initialize(const CloudSaveServiceOptions* options) override { inner_.Initialize(options); }
  void RunSync(std::shared_ptr<const CloudSyncRequest> request, SyncCompleted completed) override {
    // The request is shared and const, so the flag is set on a copy and the caller's request stays
    // as it was. With mainOnly = 1, the first request is narrowed and the second goes through
    // untouched.
    if (mainOnly_ > 0) {
      --mainOnly_;
      auto changed = std::make_shared<CloudSyncRequest>(*request);
      changed->ReadMainOnly = true;
      request = changed;
    }
    inner_.RunSync(std::move(request), std::move(completed));
  }

 private:
  ICloudSaveService& inner_;
  // How many requests are still to be narrowed; it goes down by one with each of them and stays at
  // 0 afterwards.
  int mainOnly_;
};

class PreferenceCloudSyncTest : public test::AppFixture {
 protected:
  PreferenceCloudSyncTest() { device = std::make_unique<CloudDevice>(cloud, app()); }

  // The cloud's records of a chunk.
  PreferenceCloudSyncRecords CloudRecords(const std::string& chunk) const {
    // An empty cloud gives an empty set of records instead of failing, so tests can also ask about
    // a chunk before anything was committed.
    const auto snapshot = cloud.Snapshot();
    return snapshot ? snapshot->GetRecords(chunk) : PreferenceCloudSyncRecords{};
  }
  // Puts `snapshot` into the cloud as another device would have written it.
  void WriteCloud(const SavedGameSnapshot& snapshot) { cloud.bytes = snapshot.Encode(); }

  // Stands for the one account that the devices of a test share. It is declared before device,
  // which is built on it and so has to be destroyed first.
  test::InMemoryCloud cloud;
  std::unique_ptr<CloudDevice> device;
};

TEST_F(PreferenceCloudSyncTest, AFirstSyncUploadsEveryKeyAndAnotherDeviceDownloadsThem) {
  device->GameKeys().Start();
  device->SetInt("Money", 1000);
  device->SetString("Nickname", "Ann");
  // Never marked: a first sync still takes every configured key.
  engine::PlayerPrefs::SetString("RiocolorBody", "red");
  // Three keys in two chunks go up in a single commit, hence a count of 3 but revision 1.
  ASSERT_TRUE(device->Sync());
  ASSERT_EQ(device->results.size(), 1U);
  EXPECT_EQ(device->results[0].UploadedToCloud, 3);
  EXPECT_TRUE(device->results[0].CloudUploadQueued);
  EXPECT_EQ(device->results[0].Message, "Preference cloud sync committed.");
  EXPECT_EQ(CloudRecords("main").at("Money").value, "1000");
  EXPECT_EQ(CloudRecords("main").at("Nickname").value, "Ann");
  EXPECT_EQ(CloudRecords("car_Rio").at("RiocolorBody").value, "red");
  const auto snapshot = cloud.Snapshot();
  EXPECT_EQ(snapshot->Revision, 1);
  EXPECT_EQ(snapshot->Writer, device->sync.State()->writer);
  EXPECT_EQ(device->sync.Revision(), 1);
  EXPECT_FALSE(device->sync.HasPendingChanges());
  // The uploaded value becomes the base from which the next gain in "Money" is counted.
  EXPECT_EQ(device->Base("Money"), "1000");

  // A second application has its own preferences, so the values checked below can only have come
  // through the cloud.
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  second.GameKeys().Start();
  ASSERT_TRUE(second.Sync());
  EXPECT_EQ(second.Int("Money"), 1000);
  EXPECT_EQ(second.String("Nickname"), "Ann");
  EXPECT_EQ(second.String("RiocolorBody"), "red");
  EXPECT_EQ(second.Base("Money"), "1000");
  // The downloaded key keeps the cloud's time, not the time of the download. Otherwise the second
  // device would seem to have changed it later than the first.
  EXPECT_EQ(second.Stamp("Money"), std::to_string(CloudRecords("main").at("Money").modifiedAtUtcMs));
  ASSERT_EQ(second.results.size(), 1U);
  EXPECT_EQ(second.results[0].DownloadedFromCloud, 3);
  EXPECT_FALSE(second.results[0].CloudUploadQueued);
  EXPECT_EQ(second.results[0].Message, "Preference cloud sync is up to date.");
  // The second device only read, so the first device's commit is still the only one.
  EXPECT_EQ(cloud.commits, 1);
  EXPECT_NE(second.sync.State()->writer, device->sync.State()->writer);
}

TEST_F(PreferenceCloudSyncTest, TwoDevicesEarningAtOnceKeepBothGainsAndTheLaterNickname) {
  test::OtherApplication other;
  CloudDevice second(cloud, other.app);
  device->GameKeys().Start();
  second.GameKeys().Start();

  // Syncing both devices first gives them the common base of 1000 from which each gain is
  // measured.
  device->SetInt("Money", 1000);
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second.Sync());
  ASSERT_EQ(second.Int("Money"), 1000);

  // Both earn before either hears of the other; the second device renames later.
  device->SetInt("Money", 1200);
  device->SetString("Nickname", "Early");
  Seconds(1.0f);
  // The clock is set inside the second application, so "Late" is stamped a minute after kJan2025
  // and beats "Early", whichever device syncs first.
  second.With([](auto&) {
    engine::Clock::SetNowUtc(engine::DateTime::FromUnixTimeMilliseconds(kJan2025 + 60'000));
    return 0;
  });
  second.SetInt("Money", 1300);
  second.SetString("Nickname", "Late");

  // The first sync stores 1200. The second device then adds its gain of 1300 - 1000 = 300 to that
  // and stores 1500. The first device committed before this, so it needs another sync to receive
  // 1500 and "Late".
  ASSERT_TRUE(device->Sync());
  ASSERT_TRUE(second.Sync());
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(CloudRecords("main").at("Money").value, "1500");
  EXPECT_EQ(device->Int("Money"), 1500);
  EXPECT_EQ(second.Int("Money"), 1500);
  EXPECT_EQ(device->String("Nickname"), "Late");
  EXPECT_EQ(second.String("Nickname"), "Late");
  EXPECT_TRUE(device->errors.empty());
  EXPECT_TRUE(second.errors.empty());
}

TEST_F(PreferenceCloudSyncTest, TwoInstallationsOfOneSeedNeverShareTheirIds) {
  // Same seed, same engine GUIDs: had the ids come from them alone, the second
  // device's commit would have looked like the first one's.
  test::OtherApplication sameSeed(1);
  CloudDevice second(cloud, sameSeed.app);
  device->GameKeys().Start();
  second.GameKeys().Start();
  EXPECT_NE(device->sync.State()->writer, second.sync.State()->writer);
  EXPECT_EQ(device->sync.State()->writer.size(), 32U);
  device->SetString("Nickname", "A");
  ASSERT_TRUE(device->Sync());
  const std::string first = *cloud.Snapshot()->LastOperationId();
  // "B" is the greater text, so it goes up even if both devices stamped their nicknames with the
  // same time, and a second commit does take place.
  second.SetString("Nickname", "B");
  ASSERT_TRUE(second.Sync());
  const std::string next = *cloud.Snapshot()->LastOperationId();
  EXPECT_NE(first, next);
  EXPECT_TRUE(engine::Guid::IsWellFormed(next));
  // Both commits are listed as separate operations. Equal ids would have made them look like one
  // commit.
  EXPECT_EQ(cloud.Snapshot()->Operations.size(), 2U);
}

TEST_F(PreferenceCloudSyncTest, AKeyThisDeviceDoesNotKnowIsAskedForAndDownloaded) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 3;
  // The cloud holds a key that this device has no value for and has not captured, at a revision it
  // has not seen.
  snapshot.SetChunk("main", {{"MapBuy", Rec("MapBuy", "1", VT::Int, kJan2025 - 10)}}, 3);
  WriteCloud(snapshot);
  device->GameKeys().Start();
  ASSERT_TRUE(device->Sync());
  // The first pass finds the record but has no local entry to resolve it against. It asks for the
  // key, and the next pass captures and downloads it.
  EXPECT_EQ(device->cloudSave.Runs(), 2);  // the second pass captured it
  EXPECT_EQ(engine::PlayerPrefs::GetInt("MapBuy"), 1);
  EXPECT_EQ(device->results.back().DownloadedFromCloud, 1);
}

// By its value alone the key would need no action, since both sides say "red". The move is decided
// by where the record lies: it is stored in "main" while the configuration puts it in "car_Rio".
TEST_F(PreferenceCloudSyncTest, AKeyMovesToItsConfiguredChunkEvenWhenItsValueIsTheSame) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 1;
  snapshot.SetChunk("main", {{"RiocolorBody", Rec("RiocolorBody", "red", VT::String, kJan2025 - 10)}}, 1);
  WriteCloud(snapshot);
  engine::PlayerPrefs::SetString("RiocolorBody", "red");
  device->GameKeys().Start();
  ASSERT_TRUE(device->Sync());
  // Checking both chunks matters, because a copy without a removal would leave the key in two
  // places.
  EXPECT_FALSE(CloudRecords("main").contains("RiocolorBody"));
  EXPECT_EQ(CloudRecords("car_Rio").at("RiocolorBody").value, "red");
  EXPECT_EQ(device->results.back().Unchanged, 4);
}

TEST_F(PreferenceCloudSyncTest, AKeyFoundInTwoChunksKeepsTheNewerRecordInOneOfThem) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 1;
  // The older copy lies in the wrong chunk and the newer one in the configured chunk. This device
  // has no value of its own, so the choice is between the two cloud records alone.
  snapshot.SetChunk("main", {{"RiocolorBody", Rec("RiocolorBody", "old", VT::String, kJan2025 - 20)}}, 1);
  snapshot.SetChunk("car_Rio", {{"RiocolorBody", Rec("RiocolorBody", "new", VT::String, kJan2025 - 10)}}, 1);
  WriteCloud(snapshot);
  device->GameKeys().Start();
  ASSERT_TRUE(device->Sync());
  // The record at kJan2025 - 10 beats the one at kJan2025 - 20, and the losing copy is removed
  // from "main" in the same sync.
  EXPECT_EQ(engine::PlayerPrefs::GetString("RiocolorBody"), "new");
  EXPECT_FALSE(CloudRecords("main").contains("RiocolorBody"));
  EXPECT_EQ(CloudRecords("car_Rio").at("RiocolorBody").value, "new");
}

TEST_F(PreferenceCloudSyncTest, ATargetChunkThatWasNotDeliveredIsReadByTheNextPass) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 2;
  snapshot.SetChunk("main", {}, 2);
  snapshot.SetChunk("car_Rio", {{"RioneonOn", Rec("RioneonOn", "1", VT::Int, kJan2025 - 10)}}, 2);
  WriteCloud(snapshot);
  MainOnlyFirst firstMainOnly(device->cloudSave, 1);
  device->GameKeys();
  // The parts are connected by hand instead of through Start, so that the sync gets the wrapper as
  // its service. The cloud service has to be initialized before the sync is run, or the sync is
  // refused.
  device->cloudSave.Initialize(nullptr);
  device->sync.SetMerger(&device->strategies);
  device->sync.Initialize(&firstMainOnly, &device->config);
  device->SetString("RiocolorBody", "blue");
  // The first pass learns that "car_Rio" exists but does not receive it, so "RiocolorBody" has to
  // wait. The second pass reads the chunk and meets "RioneonOn", which was not captured. The third
  // captures it, downloads it and can write the chunk with both keys.
  ASSERT_TRUE(device->Sync());
  // Main only, then the car's chunk (whose unknown key a third pass takes).
  EXPECT_EQ(device->cloudSave.Runs(), 3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("RioneonOn"), 1);
  // The chunk was written whole: the other car key stays beside the new one.
  EXPECT_EQ(CloudRecords("car_Rio").at("RioneonOn").value, "1");
  EXPECT_EQ(CloudRecords("car_Rio").at("RiocolorBody").value, "blue");
}

TEST_F(PreferenceCloudSyncTest, AFifthPassIsNeverStarted) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 2;
  snapshot.SetChunk("main", {}, 2);
  snapshot.SetChunk("car_Rio", {}, 2);
  WriteCloud(snapshot);
  // With 100 narrowed requests the car's chunk never arrives, so each pass ends by asking for it
  // again and only the limit of four passes ends the sync.
  MainOnlyFirst alwaysMainOnly(device->cloudSave, 100);
  device->GameKeys();
  device->cloudSave.Initialize(nullptr);
  device->sync.Initialize(&alwaysMainOnly, &device->config);
  device->SetString("RiocolorBody", "blue");
  // A true result here means that the sync came to an end, not that it succeeded; the failure is
  // reported through the errors.
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(device->cloudSave.Runs(), 4);
  ASSERT_EQ(device->errors.size(), 1U);
  EXPECT_EQ(device->errors[0].Code(), CloudSaveErrorCode::Unknown);
  EXPECT_EQ(device->errors[0].Message(), "Cloud save sync did not converge, will retry later.");
  // The mark stays after the failure, so a later sync takes the key up again.
  EXPECT_TRUE(device->Dirty("car_Rio"));
}

TEST_F(PreferenceCloudSyncTest, ALaterSyncTakesOnlyTheKeysOfDirtyAndRequestedChunks) {
  device->GameKeys().Start();
  engine::PlayerPrefs::SetString("RiocolorBody", "red");
  ASSERT_TRUE(device->Sync());
  // Written without a mark: its chunk is not dirty, so the next sync leaves it out.
  engine::PlayerPrefs::SetString("RiocolorBody", "green");
  // This marks only the chunk of "Money", so the next sync has something to do without looking at
  // the car's keys.
  device->SetInt("Money", 5);
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(CloudRecords("main").at("Money").value, "5");
  // "green" stays on the device, and the cloud keeps "red", until the car's chunk is marked or
  // asked for.
  EXPECT_EQ(CloudRecords("car_Rio").at("RiocolorBody").value, "red");
}

TEST_F(PreferenceCloudSyncTest, NothingToWriteLeavesTheCloudAsItWas) {
  device->GameKeys().Start();
  device->SetString("Nickname", "Ann");
  ASSERT_TRUE(device->Sync());
  // Keeps a copy of the whole encoded save, so that even a rewrite with the same values but a new
  // revision would be noticed.
  const auto before = cloud.bytes;
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(cloud.bytes, before);
  EXPECT_EQ(cloud.commits, 1);
  EXPECT_FALSE(device->results.back().CloudUploadQueued);
  EXPECT_EQ(device->results.back().Message, "Preference cloud sync is up to date.");
  EXPECT_EQ(device->sync.Revision(), 1);
}

TEST_F(PreferenceCloudSyncTest, AChangeMadeWhileAPassIsInFlightSurvivesItsDownload) {
  SavedGameSnapshot snapshot;
  snapshot.Revision = 1;
  snapshot.SetChunk("main",
                    {{"Money", Rec("Money", "1000", VT::Int, kJan2025 - 10)},
                     {"Nickname", Rec("Nickname", "Cloud", VT::String, kJan2025 - 10)}},
                    1);
  WriteCloud(snapshot);
  device->GameKeys().Start();
  // Value and base are both 100, so the device has no gain of its own and the pass will bring the
  // cloud's 1000. The base is stored directly under its metadata name: the prefix "_test_sync_",
  // then "__base__", then the key.
  engine::PlayerPrefs::SetInt("Money", 100);
  engine::PlayerPrefs::SetString("_test_sync___base__Money", "100");

  // Holding the service keeps the pass unanswered after its values were captured. The frames let
  // it start, and the assertion makes sure that the changes below really fall into that gap.
  device->cloudSave.Hold(true);
  device->sync.Sync();
  Frames(2);
  ASSERT_TRUE(device->cloudSave.RunInFlight());
  // The player earns 25 and renames while the pass is away.
  device->SetInt("Money", 125);
  device->SetString("Nickname", "Mine");
  device->cloudSave.Hold(false);
  ASSERT_TRUE(device->Settle());

  // The gain made during the pass is measured from the captured value, 125 - 100 = 25, and added
  // to the merged 1000. Writing the plain result would have lost the 25.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 1025);  // the merged 1000 and the 25
  // A nickname has no gain to add, so the value changed since the capture is kept and the
  // downloaded "Cloud" is not written over it.
  EXPECT_EQ(engine::PlayerPrefs::GetString("Nickname"), "Mine");
  EXPECT_TRUE(device->Dirty("main"));  // marked again, so the delta goes up
  ASSERT_TRUE(device->Sync());
  // The 25 reaches the cloud exactly once: 1025, not 1050.
  EXPECT_EQ(CloudRecords("main").at("Money").value, "1025");
  EXPECT_EQ(CloudRecords("main").at("Nickname").value, "Mine");
  EXPECT_FALSE(device->sync.HasPendingChanges());
}

TEST_F(PreferenceCloudSyncTest, ACallWhileASyncRunsIsServedOnceRightAfter) {
  device->GameKeys().Start();
  device->SetString("Nickname", "Ann");
  // The first call starts a sync. The next two arrive while it runs and share one follow-up, so
  // three calls give two results and two runs.
  device->sync.Sync();
  device->sync.Sync();
  device->sync.Sync();
  ASSERT_TRUE(device->Settle());
  EXPECT_EQ(device->results.size(), 2U);
  EXPECT_EQ(device->cloudSave.Runs(), 2);
}

TEST_F(PreferenceCloudSyncTest, AResetDropsThePassInFlight) {
  device->GameKeys().Start();
  device->SetString("Nickname", "Ann");
  device->cloudSave.Hold(true);
  device->sync.Sync();
  // The pass is still held at this point. The reset ends it for the sync at once, although the
  // service will answer later.
  device->sync.ResetSyncState();
  EXPECT_FALSE(device->sync.SyncInProgress());
  // The late answer is released and given three frames to arrive. Without them the checks below
  // would pass simply because nothing had come back yet.
  device->cloudSave.Hold(false);
  Frames(3);
  EXPECT_TRUE(device->results.empty());
  EXPECT_EQ(device->sync.Revision(), 0);  // the committed revision was not taken
  // The answer would have set a base for the uploaded nickname; none means that it was ignored as
  // a whole.
  EXPECT_FALSE(device->HasBase("Nickname"));
}

TEST_F(PreferenceCloudSyncTest, RefusesToSyncWithoutWhatItNeeds) {
  PreferenceCloudSyncService bare;
  std::vector<std::string> errors;
  auto sub = bare.SyncFailed.Subscribe([&](const CloudSaveError& e) {
    errors.push_back(std::string(ToString(e.Code())) + ": " + e.Message());
  });
  bare.Sync();
  test::InMemoryCloudSave notInitialized(cloud, app());
  // Both the initialized service and the configuration are lacking now, and the error names the
  // service, because that is checked first. Once the service is initialized, only the
  // configuration is left to complain about.
  bare.Initialize(&notInitialized, nullptr);
  bare.Sync();
  notInitialized.Initialize(nullptr);
  bare.Sync();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "NotInitialized: Preference cloud sync requires a cloud save service.",
                        "NotInitialized: Cloud save service is not initialized.",
                        "InvalidData: Preference cloud sync configuration is missing.",
                    }));
  // A refused call must not leave the sync marked as running, or later calls would wait for an end
  // that never comes.
  EXPECT_FALSE(bare.SyncInProgress());
}

TEST_F(PreferenceCloudSyncTest, TheStateBelongsToTheDigestOfTheAccountAndAnotherAccountStartsOver) {
  device->GameKeys().Start();
  device->SetString("RiocolorBody", "red");
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(device->sync.State()->uid, CloudUserDigest("player-1"));
  EXPECT_EQ(device->sync.State()->uid.size(), 64U);
  EXPECT_EQ(device->sync.State()->chunkIds, std::vector<std::string>{"car_Rio"});

  // The account changes under a running sync service. The next sync notices that the stored digest
  // no longer matches and starts the state over for the new account.
  device->cloudSave.SetUserId("player-2");
  device->SetString("Nickname", "Two");
  ASSERT_TRUE(device->Sync());
  EXPECT_EQ(device->sync.State()->uid, CloudUserDigest("player-2"));
  // The preferences have to be written out before the file is read. The search then covers what is
  // really stored, where neither account name may appear, only the digest.
  engine::PlayerPrefs::Save();
  const std::string stored = test::ReadFile(dataPath() / "prefs.json");
  EXPECT_EQ(stored.find("player-2"), std::string::npos);
  EXPECT_EQ(stored.find("player-1"), std::string::npos);
  EXPECT_EQ(CloudUserDigest(""), "");
  EXPECT_NE(CloudUserDigest("player-1"), CloudUserDigest("player-2"));
}

TEST_F(PreferenceCloudSyncTest, AnUnreadableStateIsReplacedAndUnpairedRevisionsAreForgotten) {
  // The broken state is stored before Start, because it is read when the sync is initialized. It
  // costs one warning, and the device goes on with a new writer id and revision 0.
  engine::PlayerPrefs::SetString("_test_sync___v2_state", "{not json");
  device->GameKeys().Start();
  ASSERT_EQ(log().Warnings().size(), 1U);
  EXPECT_TRUE(log().Warnings()[0].starts_with("[CloudSync] Unreadable sync state reset: "));
  EXPECT_EQ(device->sync.State()->writer.size(), 32U);
  EXPECT_EQ(device->sync.Revision(), 0);

  // One chunk id stands against no chunk revisions, so it cannot be told which revision of
  // "car_Rio" the device knows. Revision 7 and the chunk list are dropped, which makes the device
  // read again, while the writer and the dirty mark are kept so that no pending change is lost.
  engine::PlayerPrefs::SetString(
      "_test_sync___v2_state",
      R"({"uid":"","rev":7,"writer":"w","chunkIds":["car_Rio"],"chunkRevs":[],"dirty":["main"]})");
  PreferenceCloudSyncConfig other;
  // The state is looked up under this prefix, so it has to match the name used above.
  other.localMetadataPrefix = "_test_sync_";
  // Initializing again makes the service read the stored state anew.
  device->sync.Initialize(&device->cloudSave, &other);
  EXPECT_EQ(device->sync.Revision(), 0);
  EXPECT_TRUE(device->sync.State()->chunkIds.empty());
  EXPECT_EQ(device->sync.State()->writer, "w");
  EXPECT_TRUE(device->sync.HasPendingChanges());
}

TEST_F(PreferenceCloudSyncTest, ClearingTheMetadataKeepsTheValues) {
  device->GameKeys().Start();
  device->SetInt("Money", 10);
  ASSERT_TRUE(device->Sync());
  // Removes what the sync noted about the keys, including the base, the entry under prefix plus
  // key, and the revision, but leaves the player's values alone.
  device->sync.ClearLocalSyncMetadata();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Money"), 10);
  EXPECT_FALSE(device->HasBase("Money"));
  EXPECT_FALSE(device->Has("_test_sync_Money"));
  EXPECT_EQ(device->sync.Revision(), 0);

  // This call goes further and deletes the synced values too.
  device->sync.ClearLocalSyncState();
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("Money"));
}

TEST(PreferenceCloudSyncDelta, AddedDeltasStayWithinTheirType) {
  struct Case {
    std::string text;
    std::int64_t delta;
    VT type;
    std::string sum;
  };
  // An Int stays between 0 and 2147483647: 100 - 150 gives 0, and 2147484000 is cut to the limit.
  // The same sum kept as a String is bound only by 64 bits and stays whole. Text that is no number
  // counts as 0, so "junk" plus 5 is 5, and a sum past the 64-bit maximum stays at it.
  const Case cases[] = {
      {"100", -150, VT::Int, "0"},
      {"2147483000", 1000, VT::Int, "2147483647"},
      {"2147483000", 1000, VT::String, "2147484000"},
      {"junk", 5, VT::Int, "5"},
      {"9223372036854775807", 1, VT::String, "9223372036854775807"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreferenceCloudSyncService::AddDelta(c.text, c.delta, c.type), c.sum) << c.text;
  // The delta is the first text minus the second. Here that would be one below the 64-bit minimum,
  // so it stops at the minimum instead of wrapping round to a large gain.
  EXPECT_EQ(PreferenceCloudSyncService::DeltaOf("-9223372036854775808", "1"),
            std::numeric_limits<std::int64_t>::min());
}

}  // namespace
}  // namespace tarn::authcloudsave
