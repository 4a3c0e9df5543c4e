// The planning step of a saved-game run: the view shown to the planner, and the next
// snapshot prepared from its plan.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/CloudBytes.h"
#include "engine/device/Clock.h"
#include "engine/device/Guid.h"
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"
#include "game/cloud/snapshot/CloudSaveFormatException.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using Service = PlayGamesSavedGameCloudSaveService;
using test::Rec;
using VT = PreferenceCloudSyncValueType;

// Drives the static planning step directly, with no games client and no frames. Writes installs a
// planner in request, Plan runs it against a current snapshot, and the outcome is read from three
// places: seen for the view, next for the prepared snapshot and the returned response. The members
// persist between calls, so a test can change one request field and plan again.
class SavedGamePlanTest : public test::AppFixture {
 protected:
  // A planner that writes `chunks` and remembers the view it was shown.
  void Writes(const ChunkRecordsMap& chunks) {
    // The chunks are captured by value because the planner runs later, after the caller's map may
    // be gone.
    request.Planner = [this, chunks](const CloudSyncView& view) -> std::optional<CloudSyncPlan> {
      seen = view;
      CloudSyncPlan plan;
      plan.ChunksToWrite = chunks;
      // Stored as a std::string on purpose: the payload is read back with std::any_cast, which
      // needs the exact type and would reject a string literal's pointer.
      plan.Payload = std::string("mine");
      return plan;
    };
  }
  // A null current snapshot stands for a slot without a save. The prepared snapshot comes back
  // through next, which stays empty when there is nothing to write.
  CloudSyncResponse Plan(const SavedGameSnapshot* current) { return Service::Plan(request, current, next); }

  // The chunk revisions differ (main 5, car_A 3, car_B 4, tle 5) so that tests can tell a chunk
  // the caller holds from one it holds in an older state.
  static SavedGameSnapshot Existing() {
    SavedGameSnapshot s;
    s.Revision = 5;
    s.SetChunk(
        "main",
        {{"Money", Rec("Money", "100", VT::Int, 1)}, {"Nickname", Rec("Nickname", "a", VT::String, 1)}}, 5);
    s.SetChunk("car_A", {{"AcolorBody", Rec("AcolorBody", "red", VT::String, 1)}}, 3);
    s.SetChunk("car_B", {}, 4);
    s.SetChunk("tle", {}, 5);
    auto op = std::make_shared<SavedGameOperation>();
    op->Id = "earlier";
    s.AddOperation(op);
    return s;
  }

  CloudSyncRequest request;
  std::optional<CloudSyncView> seen;
  std::optional<SavedGameSnapshot> next;
};

TEST_F(SavedGamePlanTest, WithoutASnapshotAFirstWriteIsRevisionOneAndAlwaysHasMain) {
  Writes({{"car_Rio", {{"RiocolorBody", Rec("RiocolorBody", "red", VT::String, 1)}}}});
  const CloudSyncResponse response = Plan(nullptr);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->Exists);
  EXPECT_TRUE(seen->Chunks.empty());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Revision, 1);
  EXPECT_EQ(response.Revision, 1);
  // The response lists the written car chunk but not main, although main is added to the snapshot.
  // The revision of main is read from the snapshot itself.
  EXPECT_EQ(response.ChunkRevisions, (ChunkRevisionMap{{"car_Rio", 1}}));
  EXPECT_EQ(next->Chunks.at("main")->Revision, 1);
  EXPECT_EQ(next->Chunks.at("main")->Count, 0);
  EXPECT_EQ(next->GetRecords("car_Rio").at("RiocolorBody").value, "red");
  EXPECT_EQ(std::any_cast<std::string>(response.Plan->Payload), "mine");
  // Planning only prepares the snapshot, so even a successful plan is not yet a commit.
  EXPECT_FALSE(response.Committed);
  // Exact equality holds only while the clock reads the same here as it did during planning.
  EXPECT_EQ(next->UpdatedAtUtcMs, engine::Clock::UtcNow().ToUnixTimeMilliseconds());
  // No operation id asked for: a fresh one.
  ASSERT_TRUE(next->LastOperationId());
  EXPECT_TRUE(engine::Guid::IsWellFormed(*next->LastOperationId()));
}

TEST_F(SavedGamePlanTest, APlanWithoutWritesPreparesNothing) {
  const SavedGameSnapshot current = Existing();
  Writes({});
  const CloudSyncResponse response = Plan(&current);
  EXPECT_FALSE(next);
  EXPECT_TRUE(response.Success());
  // Without writes the revision stays that of the current snapshot, 5, instead of moving to 6.
  EXPECT_EQ(response.Revision, 5);
  EXPECT_FALSE(response.Plan->HasWrites());
  EXPECT_EQ(response.ChunkRevisions, (ChunkRevisionMap{{"car_A", 3}, {"car_B", 4}, {"tle", 5}}));

  request.Planner = [](const CloudSyncView&) { return std::optional<CloudSyncPlan>(); };
  EXPECT_FALSE(Plan(&current).Plan->HasWrites());  // nothing from the planner is an empty plan

  const CloudSyncResponse failed = CloudSyncResponse::Failed(CloudSaveError(CloudSaveErrorCode::Unknown));
  EXPECT_FALSE(failed.Success());
  EXPECT_FALSE(failed.View);
  EXPECT_FALSE(failed.Plan);
  EXPECT_EQ(failed.Revision, 0);
  EXPECT_FALSE(failed.Committed);
}

TEST_F(SavedGamePlanTest, TheViewLeavesOutChunksTheCallerHoldsUnlessItAsksForThem) {
  const SavedGameSnapshot current = Existing();
  Writes({});
  request.KnownRevision = 5;
  // car_A is held at its current revision 3 and is left out. car_B is held at 2 while the snapshot
  // has 4, so it is delivered. tle is up to date but listed as required, so it is delivered too.
  // main is not in the list and comes along.
  request.KnownChunkRevisions = {{"car_A", 3}, {"car_B", 2}, {"tle", 5}};
  request.RequiredChunks = {"tle"};
  Plan(&current);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->Exists);
  EXPECT_EQ(seen->Revision, 5);
  std::vector<std::string> delivered;
  for (const auto& [id, records] : seen->Chunks) delivered.push_back(id);
  EXPECT_EQ(delivered, (std::vector<std::string>{"car_B", "main", "tle"}));
  // Revisions are reported for the three chunks besides main, including car_A whose records were
  // left out.
  EXPECT_EQ(seen->ChunkRevisions.size(), 3U);

  request.KnownRevision = 0;  // nothing is known without a revision
  Plan(&current);
  EXPECT_EQ(seen->Chunks.size(), 4U);

  // Takes precedence over RequiredChunks, which still names tle here.
  request.ReadMainOnly = true;
  Plan(&current);
  EXPECT_EQ(seen->Chunks.size(), 1U);
  EXPECT_EQ(seen->Chunks.at("main").at("Money").value, "100");
}

TEST_F(SavedGamePlanTest, ReadingMainOnlyNeverDecodesTheOtherChunks) {
  SavedGameSnapshot current = Existing();
  // Put straight into the chunk map, bypassing SetChunk, so that the data cannot be unpacked. The
  // second plan throws on it, which proves that the first one passed because it did not decode the
  // chunk.
  auto broken = std::make_shared<SavedGameChunk>();
  broken->Encoding = "gz1";
  broken->Data = test::BytesOf("not gzip");
  current.Chunks["car_A"] = broken;
  Writes({});
  request.ReadMainOnly = true;
  EXPECT_NO_THROW(Plan(&current));
  request.ReadMainOnly = false;
  EXPECT_THROW(Plan(&current), CloudSaveFormatException);
}

TEST_F(SavedGamePlanTest, APendingOperationIsReportedCommittedWhenTheLogHoldsIt) {
  const SavedGameSnapshot current = Existing();
  Writes({});
  request.PendingOperationId = "earlier";
  Plan(&current);
  EXPECT_TRUE(seen->PendingOperationCommitted);
  // An id that the log does not hold means the earlier write did not reach this snapshot.
  request.PendingOperationId = "lost";
  Plan(&current);
  EXPECT_FALSE(seen->PendingOperationCommitted);
}

TEST_F(SavedGamePlanTest, TheNextSnapshotCarriesTheRestAndLogsTheAdditiveParents) {
  const SavedGameSnapshot current = Existing();
  // One key of each kind: Money is additive and already has the value 100, Puzzle is additive and
  // new, and Nickname is not additive.
  Writes({{"main",
           {{"Money", Rec("Money", "150", VT::Int, 2)},
            {"Puzzle", Rec("Puzzle", "3", VT::Int, 2)},
            {"Nickname", Rec("Nickname", "b", VT::String, 2)}}}});
  request.OperationId = std::string(32, 'c');
  request.WriterId = "writer";
  request.IsAdditiveKey = [](const std::string& key) { return key == "Money" || key == "Puzzle"; };
  const CloudSyncResponse response = Plan(&current);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Revision, 6);
  EXPECT_EQ(response.Revision, 6);
  EXPECT_EQ(next->Writer, "writer");
  EXPECT_EQ(next->Chunks.at("main")->Revision, 6);
  // Compares the pointers, so an equal but separately built chunk would fail.
  EXPECT_EQ(next->Chunks.at("car_A"), current.Chunks.at("car_A"));  // shared, not copied
  EXPECT_EQ(response.ChunkRevisions.at("car_A"), 3);
  EXPECT_FALSE(response.ChunkRevisions.contains("main"));
  // The earlier operation stays first and the new one is appended after it.
  ASSERT_EQ(next->Operations.size(), 2U);
  EXPECT_EQ(next->Operations[0], current.Operations[0]);
  const SavedGameOperation& written = *next->Operations[1];
  EXPECT_EQ(written.Id, std::string(32, 'c'));
  // A parent is the value an additive key had before this write. Money records 100, Puzzle records
  // that there was none, and Nickname gets no entry because IsAdditiveKey refuses it.
  EXPECT_EQ(written.Parents,
            (std::map<std::string, SavedGameParent, OrdinalLess>{{"Money", SavedGameParent{true, "100"}},
                                                                 {"Puzzle", SavedGameParent{false, {}}}}));
}

}  // namespace
}  // namespace tarn::authcloudsave
