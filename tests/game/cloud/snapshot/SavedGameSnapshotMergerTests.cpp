/*
 * Checks how two conflicting copies of a save, the server's and the device's, become one. If one
 * log contains the other's newest operation, that copy is taken whole; otherwise the records are
 * merged key by key and the result gets a log entry of its own. The fixture wires the merger to
 * the sync service and its strategies and notes each conflict handed over, so a test can look at
 * the inputs of a decision as well as its outcome. Conflicts pile up over calls, hence the
 * clearing between two merges in one test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/CloudBytes.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/cloud/snapshot/SavedGameSnapshotMerger.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using Choice = SavedGameSnapshotMerger::Choice;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

using Parents = std::map<std::string, SavedGameParent, OrdinalLess>;

// Appends at the end, so call order is log order, oldest first. Parents hold the value a key had
// before the operation; the merger takes its base from them.
void AddOp(SavedGameSnapshot& s, const std::string& id, Parents parents = {}) {
  auto op = std::make_shared<SavedGameOperation>();
  op->Id = id;
  op->Parents = std::move(parents);
  s.Operations.push_back(std::move(op));
}

SavedGameSnapshot WithLog(std::int64_t revision, std::initializer_list<const char*> ids) {
  SavedGameSnapshot s;
  s.Revision = revision;
  for (const char* id : ids) AddOp(s, id);
  return s;
}

// A chunk that throws when anything decodes it.
void AddUndecodableChunk(SavedGameSnapshot& s) {
  // The data is no gzip stream, so a test that passes with this chunk present shows that the
  // merger decided from the logs alone.
  auto chunk = std::make_shared<SavedGameChunk>();
  chunk->Encoding = "gz1";
  chunk->Data = test::BytesOf("not gzip");
  s.Chunks["main"] = chunk;
}

std::vector<std::string> LogIds(const SavedGameSnapshot& s) {
  std::vector<std::string> ids;
  for (const auto& op : s.Operations) ids.push_back(op->Id);
  return ids;
}

// The game's side of a merge: the per-key sync's concurrent-record merger over the
// game's strategies, with "Money" additive and "Nickname" newest-wins.
class SnapshotMergerTest : public test::AppFixture {
 protected:
  SnapshotMergerTest() {
    config.TryAddRuntimeKey("Money", VT::Int, true, true, ConflictResolution::Merge, "DeltaMerge", "");
    config.TryAddRuntimeKey("Nickname", VT::String, true, true, ConflictResolution::LatestWins, "", "");
    // config and strategies are passed by address; they are declared before sync and so are
    // destroyed after it.
    sync.Initialize(nullptr, &config);
    sync.SetMerger(&strategies);
    request.WriterId = "device-writer";
    request.IsAdditiveKey = [this](const std::string& key) { return sync.IsAdditiveKey(key); };
    // Notes the conflict before delegating, so the tests see just what the merger handed over:
    // both records and the base, if one was found.
    request.ConflictMerger = [this](const CloudSyncRecordConflict& c) {
      conflicts.push_back(c);
      return sync.MergeConcurrentRecord(c);
    };
  }

  Choice Resolve(const SavedGameSnapshot* server, const SavedGameSnapshot* device) {
    return SavedGameSnapshotMerger::Resolve(server, device, &request, mergeId, 1'800'000'000'000, merged);
  }
  // Returns the first match, so conflicts of an earlier merge must be cleared first. The pointer
  // goes into the vector and is invalid once that is cleared or grows.
  const CloudSyncRecordConflict* ConflictOf(const std::string& key) const {
    for (const auto& c : conflicts)
      if (c.Key == key) return &c;
    return nullptr;
  }

  PreferenceCloudSyncConfig config;
  CloudConflictResolverService strategies;
  PreferenceCloudSyncService sync;
  CloudSyncRequest request;
  std::vector<CloudSyncRecordConflict> conflicts;
  std::optional<SavedGameSnapshot> merged;
  const std::string mergeId = "m" + std::string(32, 'a');
};

TEST_F(SnapshotMergerTest, OneSideHoldingTheOthersNewestWriteIsChosenWithoutDecoding) {
  SavedGameSnapshot server = WithLog(3, {"5", "6", "7"});
  SavedGameSnapshot device = WithLog(4, {"6", "7", "8"});
  AddUndecodableChunk(server);
  AddUndecodableChunk(device);
  // The device's log holds 7, the server's newest, while the server lacks 8: the device is ahead,
  // and Unmerged stands for its copy.
  EXPECT_EQ(Resolve(&server, &device), Choice::Unmerged);  // a fast-forward
  EXPECT_FALSE(merged);

  SavedGameSnapshot ahead = WithLog(5, {"7", "8", "9"});
  AddUndecodableChunk(ahead);
  // Here the server holds 8, the device's newest, so Original, the server's copy, wins.
  EXPECT_EQ(Resolve(&ahead, &device), Choice::Original);

  // An empty log or an absent copy loses to the side that has one.
  const SavedGameSnapshot noLog = WithLog(1, {});
  EXPECT_EQ(Resolve(&server, &noLog), Choice::Original);
  EXPECT_EQ(Resolve(&noLog, &device), Choice::Unmerged);
  EXPECT_EQ(Resolve(&server, nullptr), Choice::Original);
  EXPECT_EQ(Resolve(nullptr, &device), Choice::Unmerged);
  EXPECT_TRUE(conflicts.empty());
}

TEST_F(SnapshotMergerTest, DivergedCopiesMergeKeyByKeyWithTheBaseOfTheSharedOperation) {
  // 7 is shared, 9 and 8 are not, so neither log holds the other's newest operation and a real
  // merge is needed.
  SavedGameSnapshot server = WithLog(5, {"7", "9"});
  server.Writer = "other-writer";
  server.SetChunk("main",
                  {{"Money", Rec("Money", "120", VT::Int, 10)},
                   {"Nickname", Rec("Nickname", "Old", VT::String, 10)},
                   {"OnlyServer", Rec("OnlyServer", "s", VT::String, 1)}},
                  5);
  SavedGameSnapshot device = WithLog(9, {"7"});
  device.Writer = "device-writer";
  // Money was 100 before operation 8, the first one after the shared 7, and this becomes the base
  // of the merge.
  AddOp(device, "8", {{"Money", SavedGameParent{true, "100"}}});
  device.SetChunk("main",
                  {{"Money", Rec("Money", "150", VT::Int, 20)},
                   {"Nickname", Rec("Nickname", "New", VT::String, 30)},
                   {"OnlyDevice", Rec("OnlyDevice", "d", VT::String, 2)}},
                  9);
  device.SetChunk("car_Rio", {{"RiocolorBody", Rec("RiocolorBody", "red", VT::String, 3)}}, 9);

  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  ASSERT_TRUE(merged);
  const CloudSyncRecordConflict* money = ConflictOf("Money");
  ASSERT_NE(money, nullptr);
  EXPECT_TRUE(money->HasBaseValue);
  EXPECT_EQ(money->BaseValue, "100");
  EXPECT_EQ(money->Local->value, "150");
  EXPECT_EQ(money->Cloud->value, "120");

  const auto main = merged->GetRecords("main");
  // Additive: the device gained 150 - 100 = 50, which goes on top of the cloud's 120. The time is
  // the later of 10 and 20.
  EXPECT_EQ(main.at("Money").value, "170");
  EXPECT_EQ(main.at("Money").modifiedAtUtcMs, 20);
  EXPECT_EQ(main.at("Nickname"), Rec("Nickname", "New", VT::String, 30));  // the newer record
  EXPECT_EQ(main.at("OnlyServer").value, "s");
  EXPECT_EQ(main.at("OnlyDevice").value, "d");
  EXPECT_EQ(merged->GetRecords("car_Rio").at("RiocolorBody").value, "red");

  // One more than the larger of 5 and 9, so the merge is newer than both of its sources; each
  // chunk is stamped with it.
  EXPECT_EQ(merged->Revision, 10);
  for (const auto& [id, chunk] : merged->Chunks) EXPECT_EQ(chunk->Revision, 10) << id;
  EXPECT_EQ(merged->Writer, "device-writer");
  EXPECT_EQ(merged->UpdatedAtUtcMs, 1'800'000'000'000);
  // Cloud's log, then the device's own operations without their parents, then the merge.
  EXPECT_EQ(LogIds(*merged), (std::vector<std::string>{"7", "9", "8", mergeId}));
  EXPECT_TRUE(merged->Operations[2]->Parents.empty());
  // The merge is itself an operation on top of the cloud's copy: Money was 120 there before it
  // became 170.
  EXPECT_EQ(merged->Operations.back()->Parents,
            (Parents{{"Money", SavedGameParent{true, "120"}}}));  // only the additive key
}

TEST_F(SnapshotMergerTest, TheBaseFollowsWhatTheLocalSideDidSinceTheSharedPoint) {
  SavedGameSnapshot server = WithLog(2, {"7", "9"});
  server.SetChunk("main", {{"Money", Rec("Money", "120", VT::Int, 10)}}, 2);

  // The device's operation after the shared point left Money alone: its value is the base.
  SavedGameSnapshot untouched = WithLog(2, {"7", "8"});
  untouched.SetChunk("main", {{"Money", Rec("Money", "100", VT::Int, 5)}}, 2);
  ASSERT_EQ(Resolve(&server, &untouched), Choice::Merged);
  EXPECT_EQ(ConflictOf("Money")->BaseValue, "100");
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "120");

  // Two operations after the shared point: the earlier one's parent is the base.
  conflicts.clear();
  SavedGameSnapshot twice = WithLog(2, {"7"});
  AddOp(twice, "8", {{"Money", SavedGameParent{true, "100"}}});
  AddOp(twice, "8b", {{"Money", SavedGameParent{true, "130"}}});
  twice.SetChunk("main", {{"Money", Rec("Money", "160", VT::Int, 5)}}, 2);
  ASSERT_EQ(Resolve(&server, &twice), Choice::Merged);
  // Taking 130 from 8b would lose the first gain: 120 + 30 = 150. From 100 the whole gain of 60
  // counts and gives 180.
  EXPECT_EQ(ConflictOf("Money")->BaseValue, "100");
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "180");

  // No shared operation: no base, even for an additive key.
  conflicts.clear();
  // Nothing links the logs, so the gain on either side is unknown; adding 300 and 120 could count
  // the same money twice.
  SavedGameSnapshot stranger = WithLog(2, {"1", "2"});
  stranger.SetChunk("main", {{"Money", Rec("Money", "300", VT::Int, 5)}}, 2);
  ASSERT_EQ(Resolve(&server, &stranger), Choice::Merged);
  EXPECT_FALSE(ConflictOf("Money")->HasBaseValue);
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "300");  // the larger, without a base
}

// Both sides moved Money by the same amount from the shared point: equal values, yet
// two gains. A side that did not move it agrees with the other as before.
TEST_F(SnapshotMergerTest, EqualGainsOnBothSidesOfTheSharedPointAddUp) {
  SavedGameSnapshot server = WithLog(2, {"7", "9"});
  server.SetChunk("main", {{"Money", Rec("Money", "150", VT::Int, 10)}}, 2);
  SavedGameSnapshot device = WithLog(2, {"7"});
  AddOp(device, "8", {{"Money", SavedGameParent{true, "100"}}});
  device.SetChunk("main", {{"Money", Rec("Money", "150", VT::Int, 10)}}, 2);
  server.WriterMarks = {{"other-writer", {3, "9"}}, {"device-writer", {1, "7"}}};
  device.WriterMarks = {{"device-writer", {2, "8"}}};
  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  // Base 100 and a gain of 50 on each side: 150 + 50 = 200. Treating equal values as agreement
  // would lose one gain.
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "200");
  // The merge holds what either side held, so each writer keeps its further mark.
  const std::map<std::string, SavedGameWriterMark, OrdinalLess> marks = {{"device-writer", {2, "8"}},
                                                                         {"other-writer", {3, "9"}}};
  EXPECT_EQ(merged->WriterMarks, marks);

  conflicts.clear();
  // Operation 8 has no parent for Money, so the device's own 150 is the base and its gain is 0;
  // equal values then need no conflict at all.
  SavedGameSnapshot untouched = WithLog(2, {"7", "8"});
  untouched.SetChunk("main", {{"Money", Rec("Money", "150", VT::Int, 10)}}, 2);
  ASSERT_EQ(Resolve(&server, &untouched), Choice::Merged);
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "150");
  EXPECT_EQ(ConflictOf("Money"), nullptr);
}

TEST_F(SnapshotMergerTest, AKeyInTwoChunksEndsInTheCloudSidesChunk) {
  SavedGameSnapshot server = WithLog(1, {"1", "2"});
  server.SetChunk("car_Rio", {{"Nickname", Rec("Nickname", "a", VT::String, 1)}}, 1);
  SavedGameSnapshot device = WithLog(1, {"1", "3"});
  device.SetChunk("main", {{"Nickname", Rec("Nickname", "b", VT::String, 2)}}, 1);
  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  // The value is the device's, being newer (2 against 1), but the place is the cloud's; the key
  // must not remain in main too, or it would exist twice.
  EXPECT_EQ(merged->GetRecords("car_Rio").at("Nickname").value, "b");
  EXPECT_TRUE(merged->GetRecords("main").empty());
  EXPECT_EQ(merged->Chunks.at("main")->Encoding, "raw1");  // every chunk id is written, empty ones too
}

TEST_F(SnapshotMergerTest, WithoutAConflictMergerTheCloudSideWins) {
  request.ConflictMerger = nullptr;
  SavedGameSnapshot server = WithLog(1, {"1", "2"});
  server.SetChunk("main", {{"Money", Rec("Money", "1", VT::Int, 1)}}, 1);
  SavedGameSnapshot device = WithLog(1, {"1", "3"});
  // The device's record is both larger and newer, so nothing but the side decides here.
  device.SetChunk("main", {{"Money", Rec("Money", "999", VT::Int, 99)}}, 1);
  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  EXPECT_EQ(merged->GetRecords("main").at("Money").value, "1");
}

TEST_F(SnapshotMergerTest, TheMergedLogKeepsTheTenNewest) {
  SavedGameSnapshot server = WithLog(1, {"c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"});
  SavedGameSnapshot device = WithLog(1, {"c0", "l1", "l2"});
  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  // The shared c0 counts once: 10 + 2 own operations + the merge make 13, so the three oldest, c0
  // to c2, go. The merge comes last and so survives.
  EXPECT_EQ(LogIds(*merged),
            (std::vector<std::string>{"c3", "c4", "c5", "c6", "c7", "c8", "c9", "l1", "l2", mergeId}));
}

TEST_F(SnapshotMergerTest, TheServerVersionIsLocalWhenOnlyItCarriesThisWriter) {
  SavedGameSnapshot server = WithLog(1, {"1", "s"});
  // The writer id matches the request's on the server's copy and not on the device's, so the sides
  // swap roles: the device's copy now counts as the cloud.
  server.Writer = "device-writer";
  server.SetChunk("main", {{"Nickname", Rec("Nickname", "mine", VT::String, 5)}}, 1);
  SavedGameSnapshot device = WithLog(1, {"1", "d"});
  device.Writer = "someone-else";
  device.SetChunk("main", {{"Nickname", Rec("Nickname", "theirs", VT::String, 5)}}, 1);
  ASSERT_EQ(Resolve(&server, &device), Choice::Merged);
  EXPECT_EQ(ConflictOf("Nickname")->Local->value, "mine");
  EXPECT_EQ(LogIds(*merged), (std::vector<std::string>{"1", "d", "s", mergeId}));
  // Equal times: the ordinally greater text, the device's here.
  EXPECT_EQ(merged->GetRecords("main").at("Nickname").value, "theirs");
}

}  // namespace
}  // namespace tarn::authcloudsave
