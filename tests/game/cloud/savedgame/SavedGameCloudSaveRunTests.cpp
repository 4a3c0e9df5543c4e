// Whole saved-game runs against the scripted games client: the steps and their
// arguments, refusals, conflicts, the size limit, watchdogs, re-initialisation and the
// developer operations.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/CloudBytes.h"
#include "engine/device/Device.h"
#include "game/cloud/savedgame/PlayGamesSavedGameCloudSaveService.h"
#include "game/cloud/snapshot/SavedGameSnapshot.h"
#include "platform/testing/ScriptedGamesClient.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using platform::SavedGameRequestStatus;
using Service = PlayGamesSavedGameCloudSaveService;
using Step = platform::ScriptedGamesClient::Step;
using test::Rec;
using VT = PreferenceCloudSyncValueType;
// Must equal the default SavedGameFileName: the fixture leaves that option alone, and the tests
// reach into the scripted cloud under this name.
constexpr const char* kSlot = "rovenhale_progress";

// Builds a one-record save. The record's last number grows with the revision, so revision 4 gives
// 1004, which stays below the 5000 that the planner from Writes uses.
SavedGameSnapshot SnapshotWith(std::int64_t revision, const std::string& writer, const std::string& money) {
  SavedGameSnapshot s;
  s.Revision = revision;
  s.Writer = writer;
  s.SetChunk("main", {{"Money", Rec("Money", money, VT::Int, 1000 + revision)}}, revision);
  return s;
}

// Joins a real service to a scripted games client and drives both by ticking frames. A test plants
// bytes or scripts a step, calls Init, sends a request through Run and then compares the answer,
// the client's recorded calls, the cloud slot and the log. The planner runs inside the run and
// leaves its view in seen.
class SavedGameRunTest : public test::AppFixture {
 protected:
  SavedGameRunTest() : client(std::make_shared<platform::ScriptedGamesClient>(app().mainThread())) {
    client->SetAuthenticated(true);
    platform::PlayGamesPlatform::Install(client);
    // Reads the member at the time of the call, so a test can sign the player out after Init by
    // flipping signedIn.
    options.IsSignedInProvider = [this] { return signedIn; };
    options.UserId = "player-1";
  }

  // Takes the address of the options. Tests call it again on the same service to re-initialize it.
  void Init() { service.Initialize(&options); }

  // A request whose planner writes "Money" = `money` in main (nothing when empty).
  std::shared_ptr<CloudSyncRequest> Writes(const std::string& money, const std::string& chunk = "main") {
    auto request = std::make_shared<CloudSyncRequest>();
    request->WriterId = "writer-a";
    // A fixed 32-character id, so repeated requests produce snapshots of the same encoded length.
    // The size tests rely on that.
    request->OperationId = std::string(32, 'a');
    request->Planner = [this, money, chunk](const CloudSyncView& view) -> std::optional<CloudSyncPlan> {
      seen = view;
      CloudSyncPlan plan;
      // With empty money the plan has no chunks to write, which sends the run down its close path
      // instead of the commit.
      if (!money.empty()) plan.ChunksToWrite[chunk] = {{"Money", Rec("Money", money, VT::Int, 5000)}};
      return plan;
    };
    return request;
  }

  // Runs to the answer (at most `frames` frames of `dt`).
  std::optional<CloudSyncResponse> Run(std::shared_ptr<const CloudSyncRequest> request, int frames = 30,
                                       float dt = 1.0f / 60.0f) {
    // Stays empty when no answer came within the frames. The defaults cover 30 frames of 1/60 s,
    // half a second, far short of the 20 s watchdog, so timeout tests must pass a larger dt.
    std::optional<CloudSyncResponse> answer;
    int answers = 0;
    service.RunSync(std::move(request), [&answer, &answers](CloudSyncResponse r) {
      ++answers;
      answer = std::move(r);
    });
    // Stops at the first answer, so a quick run does not use up its frames.
    for (int i = 0; i < frames && !answer; ++i) Tick(dt);
    EXPECT_LE(answers, 1);
    return answer;
  }

  // Writes the slot directly instead of through the client, so neither the recorded calls nor the
  // write count change. Tests can then expect zero writes after planting.
  void Plant(const SavedGameSnapshot& snapshot) {
    platform::ScriptedSlot& slot = client->cloud().slots[kSlot];
    ++slot.version;
    slot.data = snapshot.Encode();
  }
  // A log line that starts with `start`.
  bool Logged(const std::string& start) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    for (const auto& line : log().lines())
      if (line.text.rfind(start, 0) == 0) return true;
    return false;
  }
  std::optional<SavedGameSnapshot> Cloud() {
    // Indexing creates an empty slot if there is none, so use this after a save is expected to be
    // there.
    return SavedGameSnapshot::Decode(client->cloud().slots[kSlot].data);
  }

  std::shared_ptr<platform::ScriptedGamesClient> client;
  CloudSaveServiceOptions options;
  bool signedIn = true;
  std::optional<CloudSyncView> seen;
  // Declared last so that it is destroyed first, while the options, the flag and the view its
  // callbacks refer to still exist.
  Service service;
};

TEST_F(SavedGameRunTest, InitializeFailsForEachMissingPieceAndSucceedsWithAUser) {
  struct Case {
    const char* name;
    std::string file;
    bool signedIn;
    std::optional<std::string> user;
    CloudSaveErrorCode code;
    const char* message;
  };
  // Each row breaks one piece and keeps the others valid, so the code shows which check refused.
  // The blank file name and user id are spaces, not empty strings, so a plain empty check would
  // let them through.
  const std::vector<Case> cases = {
      {"blank file", "  ", true, "p", CloudSaveErrorCode::InvalidData,
       "Saved game file name cannot be empty."},
      {"signed out", kSlot, false, "p", CloudSaveErrorCode::UserNotSignedIn,
       "Cloud save requires a signed-in user."},
      {"blank user", kSlot, true, " ", CloudSaveErrorCode::UserIdMissing,
       "Cloud save requires a non-empty user id."},
  };
  for (const Case& c : cases) {
    // A new service per row, so one failed initialization cannot influence the next.
    Service fresh;
    std::optional<CloudSaveError> failed;
    auto sub = fresh.InitializeFailed().Subscribe([&](const CloudSaveError& e) { failed = e; });
    CloudSaveServiceOptions o;
    o.SavedGameFileName = c.file;
    o.IsSignedInProvider = [&c] { return c.signedIn; };
    o.UserId = c.user;
    fresh.Initialize(&o);
    EXPECT_FALSE(fresh.IsInitialized()) << c.name;
    ASSERT_TRUE(failed) << c.name;
    EXPECT_EQ(failed->Code(), c.code) << c.name;
    EXPECT_EQ(failed->Message(), c.message) << c.name;
  }
  std::optional<CloudSaveInitializeResult> ok;
  auto sub = service.InitializeSucceeded().Subscribe([&](const CloudSaveInitializeResult& r) { ok = r; });
  Init();
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->Success());
  EXPECT_EQ(ok->UserId, "player-1");
  EXPECT_EQ(ok->Message, "Saved Games cloud save initialized.");
  EXPECT_TRUE(service.IsInitialized());
}

// Refusals are delivered from inside RunSync: six answers are counted before a single frame has
// run. Each cause is undone before the next is set up, so that every refusal has one reason.
TEST_F(SavedGameRunTest, RefusedRunsAnswerAtOnceAndLeaveTheActiveRunAlone) {
  std::vector<CloudSyncResponse> answers;
  const auto collect = [&](CloudSyncResponse r) { answers.push_back(std::move(r)); };
  // Sent before Init on purpose, to get the NotInitialized answer.
  service.RunSync(Writes("1"), collect);
  Init();
  auto noPlanner = std::make_shared<CloudSyncRequest>();
  service.RunSync(noPlanner, collect);
  // A missing request is answered like a request without a planner, so the expected list holds
  // that row twice.
  service.RunSync(nullptr, collect);
  signedIn = false;
  service.RunSync(Writes("1"), collect);
  signedIn = true;
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  service.RunSync(Writes("1"), collect);
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  // Holding back the open keeps the next run active, which is what the run after it has to collide
  // with.
  client->Withhold(Step::Open);
  service.RunSync(Writes("1"), collect);  // starts and waits for its open
  service.RunSync(Writes("2"), collect);
  const std::vector<std::pair<CloudSaveErrorCode, std::string>> expected = {
      {CloudSaveErrorCode::NotInitialized, "Cloud save service is not initialized."},
      {CloudSaveErrorCode::InvalidData, "Cloud save sync requires a planner."},
      {CloudSaveErrorCode::InvalidData, "Cloud save sync requires a planner."},
      {CloudSaveErrorCode::UserNotSignedIn, "Cloud save operation requires a signed-in user."},
      {CloudSaveErrorCode::OperationCanceled, "No network, Saved Games sync skipped."},
      {CloudSaveErrorCode::OperationCanceled, "Saved Games Sync is still running."},
  };
  // Seven runs were sent but six have answered: the one waiting for its open is still out.
  ASSERT_EQ(answers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(answers[i].Error) << i;
    EXPECT_EQ(answers[i].Error->Code(), expected[i].first) << i;
    EXPECT_EQ(answers[i].Error->Message(), expected[i].second) << i;
  }
  // The refused second run must not have replaced or finished the active one, which still waits at
  // its first step.
  ASSERT_NE(service.ActiveOperation(), nullptr);
  EXPECT_FALSE(service.ActiveOperation()->Finished);
  EXPECT_EQ(service.ActiveOperation()->StepName, "open");
  client->Withhold(Step::Open, false);
  client->ReleaseWithheld();
  Frames(10);
  // The one new answer belongs to the waiting run, which goes on to commit as if nothing had been
  // refused.
  ASSERT_EQ(answers.size(), expected.size() + 1);
  EXPECT_TRUE(answers.back().Committed);
}

TEST_F(SavedGameRunTest, AFirstWriteOpensNetworkOnlyReadsNothingAndCommitsRevisionOne) {
  Init();
  const auto response = Run(Writes("5000"));
  ASSERT_TRUE(response);
  ASSERT_TRUE(response->Success()) << response->Error->Message();
  EXPECT_TRUE(response->Committed);
  EXPECT_EQ(response->Revision, 1);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->Exists);
  // The full list of calls in order. The read takes place even though the slot is empty, since
  // that is how the run learns that there is no save. The commit size is taken from the stored
  // bytes, so the test does not depend on a particular encoded length.
  const std::vector<std::string> calls = {"open rovenhale_progress source=1 prefetch=1", "read",
                                          "commit " +
                                              std::to_string(client->cloud().slots[kSlot].data.size()) +
                                              " description=Rovenhale progress"};
  EXPECT_EQ(client->Calls(), calls);
  const auto cloud = Cloud();
  ASSERT_TRUE(cloud);
  EXPECT_EQ(cloud->Revision, 1);
  EXPECT_EQ(cloud->Writer, "writer-a");
  EXPECT_EQ(cloud->GetRecords("main").at("Money").value, "5000");
  // The counters belong to the service: one read and one committed write for this run.
  EXPECT_EQ(service.ReadCount(), 1);
  EXPECT_EQ(service.WriteCount(), 1);
  EXPECT_EQ(service.LastSnapshotBytes(), static_cast<std::int32_t>(client->cloud().slots[kSlot].data.size()));
}

TEST_F(SavedGameRunTest, ARunWithoutWritesClosesUnchangedWithTheServersRevision) {
  // Planted at revision 4 so that the answer can be seen to come from the server's save and not
  // from a counter in the service.
  Plant(SnapshotWith(4, "other", "10"));
  Init();
  const auto response = Run(Writes(""));
  ASSERT_TRUE(response && response->Success());
  EXPECT_FALSE(response->Committed);
  EXPECT_EQ(response->Revision, 4);
  // The opened save is still closed when there is nothing to commit.
  EXPECT_EQ(client->Calls().back(), "close");
  EXPECT_EQ(client->cloud().writes, 0);
  EXPECT_EQ(service.WriteCount(), 0);
}

TEST_F(SavedGameRunTest, ACarOnlyPlanStillWritesMainAndTheNextRevision) {
  Plant(SnapshotWith(4, "other", "10"));
  Init();
  // Only car_Rio is in the plan. The revision goes from 4 to 5, and the new chunk is stamped with
  // that same 5.
  const auto response = Run(Writes("1", "car_Rio"));
  ASSERT_TRUE(response && response->Success());
  EXPECT_EQ(response->Revision, 5);
  EXPECT_EQ(response->ChunkRevisions.at("car_Rio"), 5);
  const auto cloud = Cloud();
  // The planted 10 is carried over: the write of 1 under the same key went to the other chunk and
  // must not touch main.
  EXPECT_EQ(cloud->GetRecords("main").at("Money").value, "10");
  EXPECT_EQ(cloud->GetRecords("car_Rio").at("Money").value, "1");
}

// A newer schema is never overwritten, read plainly or inside a conflict; other
// unreadable bytes block the run with SerializationFailed.
TEST_F(SavedGameRunTest, UnreadableServerBytesFailTheRunAndNothingIsCommitted) {
  const std::vector<std::uint8_t> newer = {'R', 'V', 'H', 'S', 4, 0, 0, 0, 9, 9};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool inConflict;
    CloudSaveErrorCode code;
    std::string message;
  };
  // The two newer rows expect the same answer, so a conflict gives no way around the schema check.
  // Garbage gets a different code, which lets a caller tell an outdated game from damaged data.
  const std::vector<Case> cases = {
      {"newer", newer, false, CloudSaveErrorCode::InvalidData,
       "Cloud save schema 4 is newer than supported 3."},
      {"newer in conflict", newer, true, CloudSaveErrorCode::InvalidData,
       "Cloud save schema 4 is newer than supported 3."},
      {"garbage", test::BytesOf("not a save"), false, CloudSaveErrorCode::SerializationFailed,
       "Saved game is unreadable."},
  };
  Init();
  for (const Case& c : cases) {
    client->cloud().slots[kSlot].data = c.bytes;
    // The device side is readable here, yet the run still fails. With merely broken server bytes
    // the readable side would be kept, but a newer schema must not be replaced by it.
    if (c.inConflict) client->ConflictTimes(1, SnapshotWith(1, "me", "5").Encode());
    const auto response = Run(Writes("7"));
    ASSERT_TRUE(response && response->Error) << c.name;
    EXPECT_EQ(response->Error->Code(), c.code) << c.name;
    EXPECT_EQ(response->Error->Message(), c.message) << c.name;
    // The server bytes must be the very ones put in, not just free of a commit.
    EXPECT_EQ(client->cloud().slots[kSlot].data, c.bytes) << c.name;
    EXPECT_EQ(client->cloud().writes, 0) << c.name;
  }
  EXPECT_TRUE(Logged("[CloudSave] Saved Games Sync failed at read: InvalidData"));
}

// Ten is the highest number of conflicts one run resolves. The limit is what ends a run whose
// conflicts keep coming back.
TEST_F(SavedGameRunTest, TenConflictsAreResolvedAndTheEleventhFailsTheRun) {
  Plant(SnapshotWith(3, "server", "10"));
  Init();
  const std::vector<std::uint8_t> device = SnapshotWith(2, "me", "20").Encode();
  client->ConflictTimes(10, device);
  // Ten rounds of opening and resolving need more than the default 30 frames.
  auto response = Run(Writes(""), 200);
  ASSERT_TRUE(response);
  EXPECT_TRUE(response->Success()) << response->Error->Message();
  EXPECT_EQ(client->Resolutions().size(), 10u);
  EXPECT_TRUE(Logged("[CloudSave] Saved Games conflict #10: server rev "));

  // The count starts again with a new run: ten more are resolved, which makes 20 in total, and the
  // eleventh ends the run without a resolution.
  client->ConflictTimes(11, device);
  response = Run(Writes(""), 200);
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Code(), CloudSaveErrorCode::Unknown);
  EXPECT_EQ(response->Error->Message(), "Saved Games conflicts did not converge, will retry later.");
  EXPECT_EQ(client->Resolutions().size(), 20u);
}

TEST_F(SavedGameRunTest, AConflictLogsBothSidesAndKeepsTheReadableOrMergedVersion) {
  Init();
  // Server unreadable, device readable: the device version is chosen as it is.
  client->cloud().slots[kSlot].data = test::BytesOf("broken");
  const std::vector<std::uint8_t> device = SnapshotWith(2, "me", "20").Encode();
  client->ConflictTimes(1, device);
  ASSERT_TRUE(Run(Writes(""), 60));
  ASSERT_EQ(client->Resolutions().size(), 1u);
  // Not resolved with new data: one of the two existing versions was chosen, and it was not the
  // server's.
  EXPECT_FALSE(client->Resolutions()[0].resolved);
  EXPECT_FALSE(client->Resolutions()[0].choseServer);
  EXPECT_TRUE(Logged("[CloudSave] Unreadable server version in conflict, keeping the local one: "));
  // The unreadable side has no revision or writer to print, which is why the expected text has
  // gaps there.
  EXPECT_TRUE(Logged("[CloudSave] Saved Games conflict #1: server rev  writer , local rev 2 writer me."));

  // Both sides moved on from a shared history: merged into a revision past both.
  SavedGameSnapshot base = SnapshotWith(1, "a", "5000");
  auto op = std::make_shared<SavedGameOperation>();
  op->Id = "base";
  base.AddOperation(op);
  SavedGameSnapshot server = base, local = base;
  // Equal revisions on purpose: neither side is ahead by number, and the merge must go one past
  // both, from 2 and 2 to 3.
  server.Revision = local.Revision = 2;
  server.Writer = "WA";
  local.Writer = "WB";
  server.SetChunk("main", {{"Money", Rec("Money", "5050", VT::Int, 2000)}}, 2);
  local.SetChunk("main", {{"Nickname", Rec("Nickname", "b", VT::String, 2000)}}, 2);
  // Each side also gets an operation that the other lacks, so neither log contains the other and
  // neither side can simply win.
  auto serverOp = std::make_shared<SavedGameOperation>();
  serverOp->Id = "sa";
  server.AddOperation(serverOp);
  auto localOp = std::make_shared<SavedGameOperation>();
  localOp->Id = "sb";
  local.AddOperation(localOp);
  client->cloud().slots[kSlot].data = server.Encode();
  client->ConflictTimes(1, local.Encode());
  const auto response = Run(Writes(""), 60);
  ASSERT_TRUE(response && response->Success());
  ASSERT_EQ(client->Resolutions().size(), 2u);
  // This time the conflict is resolved with merged bytes, handed over together with the server's
  // version.
  EXPECT_TRUE(client->Resolutions()[1].resolved);
  EXPECT_TRUE(client->Resolutions()[1].choseServer);
  EXPECT_EQ(client->Resolutions()[1].description, "Rovenhale progress");
  // Numbered #1 again, because conflicts are counted per run and not per service.
  EXPECT_TRUE(Logged("[CloudSave] Saved Games conflict #1: server rev 2 writer WA, local rev 2 writer WB."));
  EXPECT_TRUE(Logged("[CloudSave] Saved Games conflict merged into rev 3, "));
  const auto merged = SavedGameSnapshot::Decode(client->Resolutions()[1].data);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->Revision, 3);
  ASSERT_TRUE(merged->LastOperationId());
  // The letter m followed by 32 characters, one longer than the ids the requests use, so a merge
  // can be told from an ordinary write in the log.
  EXPECT_EQ(merged->LastOperationId()->size(), 33u);
  EXPECT_EQ(merged->LastOperationId()->front(), 'm');
  EXPECT_EQ(response->Revision, 3);  // the read after the merge sees it
}

TEST_F(SavedGameRunTest, BothConflictVersionsUnreadableFailTheRun) {
  Init();
  client->cloud().slots[kSlot].data = test::BytesOf("broken");
  client->ConflictTimes(1, test::BytesOf("also broken"));
  const auto response = Run(Writes("1"), 60);
  // With no readable side there is nothing to keep, so the run fails instead of picking one and
  // planning on top of it.
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Code(), CloudSaveErrorCode::SerializationFailed);
  EXPECT_EQ(response->Error->Message(), "Both versions of the conflicting saved game are unreadable.");
}

// Chunks below the compression threshold stay raw, so the encoded size grows one byte
// per value character and can be brought to any exact figure.
class SizeLimitTest : public SavedGameRunTest {
 protected:
  // Length of each value before growth. With at most 100 extra characters a value stays at 500 or
  // less, which keeps the chunks uncompressed and the size predictable.
  static constexpr int kValue = 400;

  std::shared_ptr<CloudSyncRequest> Sized(int chunks, int extra) {
    auto request = Writes("");
    request->Planner = [chunks, extra](const CloudSyncView&) -> std::optional<CloudSyncPlan> {
      CloudSyncPlan plan;
      for (int i = 0; i < chunks; ++i) {
        // Spreads the extra characters over the chunks, at most 100 in each. An extra of 250 gives
        // 100, 100, 50 and then 0 for the rest, where the inner result turns negative and is
        // raised to 0.
        const int grow = std::max(0, std::min(100, extra - i * 100));
        char id[16];
        // Five padded digits keep the ids equally long, so a further chunk adds the same number of
        // bytes whatever its index.
        std::snprintf(id, sizeof id, "c%05d", i);
        plan.ChunksToWrite[id] = {{"k", Rec("k", std::string(kValue + grow, 'v'), VT::String, 1)}};
      }
      return plan;
    };
    return request;
  }
  std::size_t Encoded(const std::shared_ptr<CloudSyncRequest>& request) {
    std::optional<SavedGameSnapshot> next;
    // Plans against no current save, so the measured size matches a run only while the cloud slot
    // is empty. The plan needs at least one chunk, or there is no next snapshot to encode.
    Service::Plan(*request, nullptr, next);
    return next->Encode().size();
  }
  // The chunk count and extra characters that encode to exactly `bytes`.
  std::pair<int, int> Exactly(std::size_t bytes) {
    const std::size_t one = Encoded(Sized(1, 0));
    // The cost of one more chunk is the difference between two chunks and one, which leaves out
    // the header and the main chunk.
    const std::size_t per = Encoded(Sized(2, 0)) - one;
    // Rounds down, so the chunks stay at or below the target and the rest is made up with
    // characters. If one chunk took 700 bytes and each further one 500, a target of 3000 would
    // give 2300 / 500 = 4, so 5 chunks of 2700 bytes in total and 300 extra characters.
    const int chunks = static_cast<int>((bytes - one) / per) + 1;
    // Measured again with the real chunk count instead of calculated, so any small drift in the
    // cost per chunk is absorbed here.
    const auto extra = static_cast<int>(bytes - Encoded(Sized(chunks, 0)));
    return {chunks, extra};
  }
};

TEST_F(SizeLimitTest, ExactlyTheLimitIsCommittedAndOneByteMoreIsRefused) {
  Init();
  const auto [chunks, extra] = Exactly(Service::MaxSnapshotBytes);
  // Checks the arithmetic itself before the service is involved, so a change in the encoding shows
  // up here and not as a wrong refusal.
  ASSERT_EQ(Encoded(Sized(chunks, extra)), Service::MaxSnapshotBytes);
  ASSERT_EQ(Encoded(Sized(chunks, extra + 1)), Service::MaxSnapshotBytes + 1);

  // The oversized save goes first. It is refused and leaves the slot empty, so the second run is
  // again a first write and has the size that was measured. The other way round, the second plan
  // would build on a stored save.
  auto response = Run(Sized(chunks, extra + 1));
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Code(), CloudSaveErrorCode::InvalidData);
  EXPECT_EQ(response->Error->Message(),
            "Cloud save is too large for Saved Games: 3145729 bytes, limit 3145728.");
  EXPECT_EQ(client->cloud().writes, 0);

  response = Run(Sized(chunks, extra));
  ASSERT_TRUE(response && response->Success());
  EXPECT_TRUE(response->Committed);
  // The limit is inclusive: a save of exactly 3145728 bytes is stored whole.
  EXPECT_EQ(client->cloud().slots[kSlot].data.size(), Service::MaxSnapshotBytes);
}

// Text that gzip cannot shrink much below six bits a character.
std::string Noise(std::size_t length, unsigned seed) {
  // 64 characters, so each one carries six bits. The array also holds a terminator at index 64,
  // which the remainder below cannot reach.
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // A fixed seed gives the same text on every run, and this generator's sequence is set by the C++
  // standard, so the sizes are repeatable.
  std::mt19937 random(seed);
  std::string text(length, ' ');
  for (char& c : text) c = kAlphabet[random() % 64];
  return text;
}

// Two sides each well under the limit whose merge is over it.
TEST_F(SavedGameRunTest, AMergeOverTheLimitFailsBeforeAnythingIsStored) {
  Init();
  const auto side = [](const std::string& writer, const std::string& chunk, unsigned seed) {
    SavedGameSnapshot s = SnapshotWith(1, writer, "1");
    // Values under the per-value cap, keys differing between the sides.
    PreferenceCloudSyncRecords records;
    // Three values of 900,000 characters at six bits each come to about 2,025,000 bytes per side.
    // That is under the limit of 3,145,728, while both sides together need about 4,050,000.
    for (unsigned i = 0; i < 3; ++i) {
      const std::string key = chunk + std::to_string(i);
      // Seeds 10 to 12 for one side and 20 to 22 for the other give six different texts, so
      // compression finds no repeats that would shrink the merge.
      records.emplace(key, Rec(key, Noise(900'000, seed * 10 + i), VT::String, 1));
    }
    s.SetChunk(chunk, records, 1);
    auto op = std::make_shared<SavedGameOperation>();
    // Ids built from the writer differ between the sides, so each log holds an operation that the
    // other does not.
    op->Id = writer + "-op";
    s.AddOperation(op);
    return s.Encode();
  };
  const auto server = side("server", "car_A", 1);
  const auto device = side("me", "car_B", 2);
  // If a side were over the limit alone, the failure below would say nothing about the merge.
  ASSERT_LT(server.size(), Service::MaxSnapshotBytes);
  ASSERT_LT(device.size(), Service::MaxSnapshotBytes);
  client->cloud().slots[kSlot].data = server;
  client->ConflictTimes(1, device);
  const auto response = Run(Writes(""), 60);
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Code(), CloudSaveErrorCode::InvalidData);
  // Compares the beginning only, because the exact size of the merged save depends on the
  // compression.
  EXPECT_EQ(response->Error->Message().rfind("Cloud save is too large for Saved Games: ", 0), 0u);
  // The size is checked before the resolution is sent, so the server's version stays in place and
  // the conflict remains open.
  EXPECT_TRUE(client->Resolutions().empty());
  EXPECT_EQ(client->cloud().writes, 0);
  EXPECT_EQ(client->cloud().slots[kSlot].data, server);
}

TEST_F(SavedGameRunTest, AWithheldOpenTimesOutAfterTwentySecondsAndItsLateAnswerIsIgnored) {
  Init();
  client->Withhold(Step::Open);
  std::optional<CloudSyncResponse> answer;
  int answers = 0;
  service.RunSync(Writes("1"), [&](CloudSyncResponse r) {
    ++answers;
    answer = std::move(r);
  });
  // Nineteen seconds in one-second frames stay just inside the 20 s limit, and two more take the
  // run past it.
  Frames(19, 1.0f);
  EXPECT_FALSE(answer);
  Frames(2, 1.0f);
  ASSERT_TRUE(answer && answer->Error);
  EXPECT_EQ(answer->Error->Code(), CloudSaveErrorCode::OperationCanceled);
  EXPECT_EQ(answer->Error->Message(), "Saved Games open timed out after 20 s.");
  EXPECT_TRUE(Logged("[CloudSave] Saved Games Sync failed at open: OperationCanceled"));
  client->Withhold(Step::Open, false);
  // The open is answered after the run has already failed. It must neither call back a second time
  // nor carry on to the read.
  client->ReleaseWithheld();
  Frames(5);
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(client->Calls().size(), 1u);  // the late open read nothing
}

// The watchdog names the step that got no answer, with the option's seconds (never
// below 1 s); a commit whose answer is lost has still reached the cloud.
TEST_F(SavedGameRunTest, EachStepsWatchdogNamesItsStepAndSeconds) {
  struct Case {
    const char* name;
    Step withheld;
    float timeout;
    const char* message;
    int writes;
  };
  // The seconds in the message are rounded, so 7.6 reads as 8, and 0.2 is raised to the minimum of
  // 1. The last column counts writes that reached the cloud, not writes the service knows of.
  const std::vector<Case> cases = {
      {"read", Step::Read, 7.6f, "Saved Games read timed out after 8 s.", 0},
      {"below a second", Step::Open, 0.2f, "Saved Games open timed out after 1 s.", 0},
      {"lost commit answer", Step::Commit, 20, "Saved Games commit timed out after 20 s.", 1},
  };
  for (const Case& c : cases) {
    // Starts each row with an empty cloud and a write count of zero, since the client is shared by
    // the rows.
    client->cloud() = {};
    options.SavedGameOperationTimeoutSeconds = c.timeout;
    // Initialized again after the timeout has changed, so each row runs with its own limit.
    Init();
    if (c.withheld == Step::Commit) {
      // Here the save is stored and just the answer goes missing. That is why this row expects one
      // write in the cloud while the service's own count stays at 0.
      client->LoseNextCommitAnswer();
    } else {
      client->Withhold(c.withheld);
    }
    // Forty one-second frames, enough to pass the longest limit of 20 s.
    const auto response = Run(Writes("1"), 40, 1.0f);
    client->Withhold(c.withheld, false);
    ASSERT_TRUE(response && response->Error) << c.name;
    EXPECT_EQ(response->Error->Message(), c.message) << c.name;
    EXPECT_EQ(client->cloud().writes, c.writes) << c.name;
    EXPECT_EQ(service.WriteCount(), 0) << c.name;
  }
}

TEST_F(SavedGameRunTest, AnswersDelayedByFramesStillFinishTheRun) {
  Init();
  // Three steps of 20 frames make at least 60 frames of waiting. At 1/60 s each that is about one
  // second, well inside the watchdog.
  for (const Step step : {Step::Open, Step::Read, Step::Commit}) client->Delay(step, 20);
  const auto response = Run(Writes("1"), 120);
  ASSERT_TRUE(response && response->Success());
  EXPECT_TRUE(response->Committed);
  // Shows that the run really waited for the delays instead of being answered early.
  EXPECT_GE(app().time().frameCount, 60);
}

TEST_F(SavedGameRunTest, ReinitializingDuringARunCancelsItEvenWhenItsCommitLands) {
  Init();
  // A withheld commit still stores its data. What is held back is the answer, so the run stays
  // open at its last step.
  client->Withhold(Step::Commit);
  std::optional<CloudSyncResponse> answer;
  service.RunSync(Writes("1"), [&](CloudSyncResponse r) { answer = std::move(r); });
  Frames(5);
  ASSERT_FALSE(answer);
  EXPECT_EQ(client->cloud().writes, 1);  // the commit arrived, its answer waits
  // Starts the service over while the earlier run still waits for its commit answer.
  Init();
  client->ReleaseWithheld();
  Frames(2);
  ASSERT_TRUE(answer && answer->Error);
  EXPECT_EQ(answer->Error->Code(), CloudSaveErrorCode::OperationCanceled);
  EXPECT_EQ(answer->Error->Message(), "Cloud save was re-initialized during sync.");
  // The cloud holds the write, but a cancelled run does not count it. Its caller sees an error and
  // cannot take the save as confirmed.
  EXPECT_EQ(service.WriteCount(), 0);
}

TEST_F(SavedGameRunTest, PlatformStatusesAndExceptionsBecomeTheirErrors) {
  struct Case {
    const char* name;
    Step step;
    std::optional<SavedGameRequestStatus> status;
    bool throws;
    CloudSaveErrorCode code;
    std::string message;
  };
  // Bad input maps to InvalidData, an authentication error to UserNotSignedIn, a timeout to
  // OperationCanceled and an internal error to Unknown. An exception is reported as Unknown
  // without a status in the message.
  const std::vector<Case> cases = {
      {"open bad input", Step::Open, SavedGameRequestStatus::BadInputError, false,
       CloudSaveErrorCode::InvalidData, "Saved Games open failed. Status: BadInputError."},
      {"read auth", Step::Read, SavedGameRequestStatus::AuthenticationError, false,
       CloudSaveErrorCode::UserNotSignedIn, "Saved Games read failed. Status: AuthenticationError."},
      {"commit internal", Step::Commit, SavedGameRequestStatus::InternalError, false,
       CloudSaveErrorCode::Unknown, "Saved Games commit failed. Status: InternalError."},
      {"close timeout", Step::Close, SavedGameRequestStatus::TimeoutError, false,
       CloudSaveErrorCode::OperationCanceled, "Saved Games close failed. Status: TimeoutError."},
      {"open throws", Step::Open, std::nullopt, true, CloudSaveErrorCode::Unknown,
       "Saved Games open failed."},
      {"commit throws", Step::Commit, std::nullopt, true, CloudSaveErrorCode::Unknown,
       "Saved Games commit failed."},
  };
  Init();
  for (const Case& c : cases) {
    if (c.status) client->Answer(c.step, *c.status);
    client->Throw(c.step, c.throws ? std::optional<std::string>("platform broke") : std::nullopt);
    // The close step is reached only when the plan writes nothing, so that row needs an empty plan
    // while the others need a write.
    const auto response = Run(Writes(c.step == Step::Close ? "" : "1"));
    // Cleared before the checks, since a failed assertion leaves the test and the next row must
    // not inherit the exception.
    client->Throw(c.step, std::nullopt);
    ASSERT_TRUE(response && response->Error) << c.name;
    EXPECT_EQ(response->Error->Code(), c.code) << c.name;
    EXPECT_EQ(response->Error->Message(), c.message) << c.name;
    if (c.throws) {
      // The exception's own text is kept apart in RawMessage, so the message shown stays the
      // general one for the step.
      EXPECT_EQ(response->Error->RawMessage(), "platform broke") << c.name;
    }
  }
}

TEST_F(SavedGameRunTest, WithoutAnAuthenticatedClientTheRunFailsNotSignedIn) {
  Init();
  // The options still report a signed-in user, so the run gets past the service's own check and
  // fails at the games client. That is why the text differs from the refusal of a signed-out user.
  client->SetAuthenticated(false);
  auto response = Run(Writes("1"));
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Code(), CloudSaveErrorCode::UserNotSignedIn);
  EXPECT_EQ(response->Error->Message(), "Player is not signed in to Google Play Games.");
  // Having no client at all is answered like a client that is not authenticated.
  platform::PlayGamesPlatform::Install(nullptr);
  response = Run(Writes("1"));
  ASSERT_TRUE(response && response->Error);
  EXPECT_EQ(response->Error->Message(), "Player is not signed in to Google Play Games.");
}

TEST_F(SavedGameRunTest, DeveloperOperationsDescribeDeleteAndShowTheScreen) {
  std::vector<std::pair<bool, std::string>> reports;
  const auto collect = [&](bool ok, std::string message) { reports.emplace_back(ok, std::move(message)); };
  // Called before Init to show that the developer operations have the same precondition as a sync.
  // The report arrives with false instead of being dropped.
  service.DescribeSnapshot(collect);
  Init();
  service.DescribeSnapshot(collect);
  // Lets each operation finish before the next begins, so the reports arrive in the order of the
  // calls and can be checked by index.
  Frames(5);
  Plant(SnapshotWith(4, "w1", "10"));
  service.DescribeSnapshot(collect);
  Frames(5);
  client->SetSelectAnswer(platform::SelectUIStatus::SavedGameSelected, kSlot);
  service.ShowSavedGamesUI(collect);
  Frames(2);
  service.DeleteSnapshot(collect);
  Frames(5);
  ASSERT_EQ(reports.size(), 5u);
  EXPECT_EQ(reports[0], std::make_pair(false, std::string("Cloud save service is not initialized.")));
  EXPECT_TRUE(reports[1].first);
  // Cut after 38 characters, just into the second line, because what follows is not fixed by this
  // test.
  EXPECT_EQ(reports[1].second.substr(0, 38), "rovenhale_progress: empty, 0 bytes\nmod");
  EXPECT_TRUE(reports[2].first);
  // Looks for fragments, since the byte count between them and the save time after them vary.
  EXPECT_NE(reports[2].second.find(": rev 4, "), std::string::npos) << reports[2].second;
  EXPECT_NE(reports[2].second.find(" 1 chunks, 1 keys, 0 ops, writer w1, saved "), std::string::npos);
  EXPECT_EQ(
      reports[3],
      std::make_pair(true, std::string("Saved games UI: SavedGameSelected, selected rovenhale_progress")));
  EXPECT_EQ(reports[4],
            std::make_pair(true, std::string("Saved game 'rovenhale_progress' delete requested.")));
  EXPECT_EQ(client->Calls().back(), "delete rovenhale_progress");
  // Uses count because indexing would create the slot again and hide whether it was deleted.
  EXPECT_EQ(client->cloud().slots.count(kSlot), 0u);
  // The size remembered from the last description is reset along with the save.
  EXPECT_EQ(service.LastSnapshotBytes(), 0);
  EXPECT_NE(std::find(client->Calls().begin(), client->Calls().end(), "select Saved games 5 0 1"),
            client->Calls().end());
}

TEST_F(SavedGameRunTest, DescribeEndsAtTheFirstConflictWithBothSides) {
  Plant(SnapshotWith(4, "w1", "10"));
  Init();
  // The device version is at revision 2 and the planted one at 4, so the two halves of the report
  // can be told apart.
  client->ConflictTimes(1, SnapshotWith(2, "me", "20").Encode());
  std::optional<std::pair<bool, std::string>> report;
  service.DescribeSnapshot([&](bool ok, std::string m) { report.emplace(ok, std::move(m)); });
  Frames(5);
  ASSERT_TRUE(report);
  // A pending conflict is a valid description, so the report still counts as a success.
  EXPECT_TRUE(report->first);
  EXPECT_EQ(report->second.substr(0, 55), "Conflict pending (resolved by the next sync).\nserver: r");
  EXPECT_NE(report->second.find("\nlocal: rev 2, "), std::string::npos);
  // Describing is read-only: it shows both versions and leaves the decision to the next sync.
  EXPECT_TRUE(client->Resolutions().empty());
}

TEST_F(SavedGameRunTest, TheServiceGoneBeforeTheAnswerIsNoCrash) {
  // Held by pointer so that the test can destroy it in the middle of a run, before any frame has
  // passed.
  auto owned = std::make_unique<Service>();
  owned->Initialize(&options);
  bool answered = false;
  owned->RunSync(Writes("1"), [&](const CloudSyncResponse&) { answered = true; });
  owned.reset();
  // The first wait gives the client's answers time to arrive, and the second goes beyond the 20 s
  // watchdog. Both must find the service gone without touching it.
  Frames(30);
  Seconds(25, 1.0f);
  // The callback is dropped with the service, so a caller that destroys it must not wait for an
  // answer.
  EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace tarn::authcloudsave
