// The per-key rules of the planner and of a snapshot merge's concurrent records.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../support/CloudBytes.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/cloud/sync/PreferenceCloudSyncService.h"
#include "tarn_test/AppFixture.h"

namespace tarn::authcloudsave {
namespace {

using test::Rec;
using VT = PreferenceCloudSyncValueType;

// The time that ResolveKey is given as now. The other stamps in these tests lie below it, so a
// local value that counts as changed now beats any cloud record used here, even one at kNow - 1.
constexpr std::int64_t kNow = 5000;

// Builds the local side of key "k". A nullopt value gives Exists = false with an empty Value, so
// only Exists tells a missing key from an empty text. The merge flag switches type, resolution,
// strategy and Additive together, because the delta cases need all four to agree.
LocalEntry Entry(const std::optional<std::string>& value, std::int64_t stamp, bool merge = false) {
  LocalEntry e;
  e.Key = "k";
  e.ValueType = merge ? VT::Int : VT::String;
  e.Resolution = merge ? ConflictResolution::Merge : ConflictResolution::LatestWins;
  e.MergeStrategyId = merge ? "DeltaMerge" : "";
  e.Additive = merge;
  e.Exists = value.has_value();
  e.Value = value.value_or("");
  e.ModifiedAt = stamp;
  return e;
}

class PlannerRulesTest : public test::AppFixture {
 protected:
  // The snapshot holds a bare pointer to the resolver. Declaring strategies before local means
  // that the resolver is destroyed last.
  PlannerRulesTest() { local.Merger = &strategies; }
  // Turns an absent cloud record into the null pointer that ResolveKey reads as "not in the
  // cloud".
  KeyAction Resolve(const LocalEntry& entry, std::optional<PreferenceCloudSyncRecord> cloud) {
    return PreferenceCloudSyncService::ResolveKey(entry, cloud ? &*cloud : nullptr, local, kNow);
  }
  CloudConflictResolverService strategies;
  LocalSnapshot local;
};

// The tie rule gives the same winner from either side: at time 10 against 10, "b" is uploaded by
// the device that holds it and downloaded by the one that holds "a", so both end with "b". Equal
// texts need no action, even when their times are 1 and 99.
TEST_F(PlannerRulesTest, TheNewerSideWinsAndOnEqualTimesTheGreaterText) {
  struct Case {
    const char* what;
    LocalEntry entry;
    std::optional<PreferenceCloudSyncRecord> cloud;
    KeyActionKind kind;
  };
  const Case cases[] = {
      {"local newer", Entry("a", 20), Rec("k", "b", VT::String, 10), KeyActionKind::Upload},
      {"cloud newer", Entry("b", 10), Rec("k", "a", VT::String, 20), KeyActionKind::Download},
      {"equal times, local greater", Entry("b", 10), Rec("k", "a", VT::String, 10), KeyActionKind::Upload},
      {"equal times, cloud greater", Entry("a", 10), Rec("k", "b", VT::String, 10), KeyActionKind::Download},
      {"equal texts", Entry("a", 1), Rec("k", "a", VT::String, 99), KeyActionKind::None},
      {"unstamped counts as now", Entry("a", 0), Rec("k", "b", VT::String, kNow - 1), KeyActionKind::Upload},
      {"missing in the cloud", Entry("a", 7), std::nullopt, KeyActionKind::Upload},
      {"missing here", Entry(std::nullopt, 0), Rec("k", "b", VT::String, 3), KeyActionKind::Download},
      {"missing on both sides", Entry(std::nullopt, 0), std::nullopt, KeyActionKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyAction action = Resolve(c.entry, c.cloud);
    EXPECT_EQ(action.Kind, c.kind);
    // An upload must carry the record to store, and the other kinds in this table must carry none.
    // The assertion stops the case before an empty optional is read.
    if (c.kind == KeyActionKind::Upload) {
      ASSERT_TRUE(action.CloudRecord);
      EXPECT_EQ(action.CloudRecord->value, c.entry.Value);
    } else {
      EXPECT_FALSE(action.CloudRecord);
    }
    // A download takes over the cloud's own time, 20 in the "cloud newer" case. Stamping it with
    // now would make the copy look newer than its source.
    if (c.kind == KeyActionKind::Download) {
      EXPECT_EQ(action.WriteValue, c.cloud->value);
      EXPECT_EQ(action.WriteModifiedAt, c.cloud->modifiedAtUtcMs);
    }
  }
  // The stamp an upload carries: the key's own, or now for an unstamped key (which
  // then takes it as its stamp).
  EXPECT_EQ(Resolve(Entry("a", 7), std::nullopt).CloudRecord->modifiedAtUtcMs, 7);
  const KeyAction unstamped = Resolve(Entry("a", 0), std::nullopt);
  EXPECT_EQ(unstamped.CloudRecord->modifiedAtUtcMs, kNow);
  EXPECT_EQ(unstamped.LocalModifiedAt, kNow);

  // Each flag closes one direction for a key that one side lacks. Without them, the same kind of
  // input gives Upload and Download in the table above.
  LocalEntry oneWay = Entry("a", 7);
  oneWay.UploadLocalIfMissingInCloud = false;
  EXPECT_EQ(Resolve(oneWay, std::nullopt).Kind, KeyActionKind::None);
  LocalEntry otherWay = Entry(std::nullopt, 0);
  otherWay.DownloadCloudIfMissingLocally = false;
  EXPECT_EQ(Resolve(otherWay, Rec("k", "b", VT::String, 3)).Kind, KeyActionKind::None);

  // Without the assumption an unstamped local value is older than any cloud record.
  local.AssumeExistingLocalValuesAreModified = false;
  // With the assumption on, time 0 would count as 5000 and beat 1. The greater text "z" shows that
  // text does not matter once the times differ.
  EXPECT_EQ(Resolve(Entry("z", 0), Rec("k", "a", VT::String, 1)).Kind, KeyActionKind::Download);
}

TEST_F(PlannerRulesTest, AMergedValueIsWrittenWithTheGreaterTimeAndBecomesTheBase) {
  // The local gain since the base is 150 - 100 = 50. Added to the cloud's 120 it gives 170, and
  // the later of the times 30 and 40 is kept.
  LocalEntry money = Entry("150", 30, true);
  money.HasBase = true;
  money.Base = "100";
  const KeyAction merged = Resolve(money, Rec("k", "120", VT::Int, 40));
  EXPECT_EQ(merged.Kind, KeyActionKind::Merge);
  EXPECT_EQ(merged.WriteValue, "170");
  EXPECT_EQ(merged.WriteModifiedAt, 40);
  // The next gain has to be counted from 170. With the base left at 100, a later merge would count
  // the 50 again.
  EXPECT_EQ(merged.BaseValue, "170");
  ASSERT_TRUE(merged.CloudRecord);
  EXPECT_EQ(*merged.CloudRecord, Rec("k", "170", VT::Int, 40));

  // The merge gives the cloud's value: nothing to upload.
  money.Value = "100";
  // The local value now equals its base, so the gain is 0 and the result is the cloud's 120. It is
  // still a merge, because the local 100 has to be replaced.
  const KeyAction same = Resolve(money, Rec("k", "120", VT::Int, 40));
  EXPECT_EQ(same.Kind, KeyActionKind::Merge);
  EXPECT_EQ(same.WriteValue, "120");
  EXPECT_FALSE(same.CloudRecord);

  // Equal texts keep the base in step; a strategy that does not handle it falls back.
  EXPECT_EQ(Resolve(money, Rec("k", "100", VT::Int, 1)).BaseValue, "100");
  // With no usable strategy the times decide: 40 beats 30, so the cloud's "1" is taken and also
  // becomes the base.
  LocalEntry unknown = Entry("2", 30, true);
  unknown.MergeStrategyId = "NoSuchStrategy";
  const KeyAction fallback = Resolve(unknown, Rec("k", "1", VT::Int, 40));
  EXPECT_EQ(fallback.Kind, KeyActionKind::Download);
  EXPECT_EQ(fallback.BaseValue, "1");
}

TEST_F(PlannerRulesTest, ConcurrentRecordsFollowTheSameRules) {
  PreferenceCloudSyncConfig config;
  // Only "Money" is configured. "Nick" is left out on purpose of the table below, where it follows
  // the rule of the later time and then the greater text.
  config.TryAddRuntimeKey("Money", VT::Int, true, true, ConflictResolution::Merge, "DeltaMerge", "");
  PreferenceCloudSyncService sync;
  sync.Initialize(nullptr, &config);
  sync.SetMerger(&strategies);
  const auto conflict = [](std::string key, std::optional<PreferenceCloudSyncRecord> l,
                           std::optional<PreferenceCloudSyncRecord> c) {
    return CloudSyncRecordConflict{std::move(key), std::move(l), std::move(c), false, ""};
  };
  struct Case {
    const char* what;
    CloudSyncRecordConflict conflict;
    std::optional<std::string> kept;
  };
  // The last case yields 7, the larger and later of the two amounts, and not their sum of 12. A
  // side without a record loses to the one that has it.
  const Case cases[] = {
      {"newer local", conflict("Nick", Rec("Nick", "a", VT::String, 9), Rec("Nick", "b", VT::String, 5)),
       "a"},
      {"newer cloud", conflict("Nick", Rec("Nick", "b", VT::String, 5), Rec("Nick", "a", VT::String, 9)),
       "a"},
      {"equal times, local greater",
       conflict("Nick", Rec("Nick", "b", VT::String, 5), Rec("Nick", "a", VT::String, 5)), "b"},
      {"equal times, cloud greater",
       conflict("Nick", Rec("Nick", "a", VT::String, 5), Rec("Nick", "b", VT::String, 5)), "b"},
      {"only local", conflict("Nick", Rec("Nick", "a", VT::String, 5), std::nullopt), "a"},
      {"only cloud", conflict("Nick", std::nullopt, Rec("Nick", "b", VT::String, 5)), "b"},
      {"neither", conflict("Nick", std::nullopt, std::nullopt), std::nullopt},
      {"merged", conflict("Money", Rec("Money", "5", VT::Int, 1), Rec("Money", "7", VT::Int, 2)), "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto kept = sync.MergeConcurrentRecord(c.conflict);
    // Both optionals must agree before the values are compared, so that c.kept can be read
    // whenever kept is set.
    ASSERT_EQ(kept.has_value(), c.kept.has_value());
    if (kept) {
      EXPECT_EQ(kept->value, *c.kept);
    }
  }
  EXPECT_TRUE(sync.IsAdditiveKey("Money"));
  EXPECT_FALSE(sync.IsAdditiveKey("Nick"));
}

// A revision for "car_Rio" without its records means that the cloud has the chunk but this view
// lacks it. Treating the key as missing in the cloud would upload it without regard to the records
// already stored there.
TEST_F(PlannerRulesTest, APlanWaitsForAChunkTheCloudHasButDidNotDeliver) {
  CloudSyncView view;
  view.Exists = true;
  // "main" is delivered, though empty, so it is not asked for again.
  view.Chunks["main"] = {};
  view.ChunkRevisions["car_Rio"] = 3;
  LocalEntry entry = Entry("blue", 10);
  entry.Key = "RiocolorBody";
  entry.Chunk = "car_Rio";
  local.Add(entry);
  const CloudSyncPlan plan = PreferenceCloudSyncService::BuildPlan(view, local);
  // The key is put off as a whole: no write, no action, only a request for its chunk.
  EXPECT_FALSE(plan.HasWrites());
  const auto& payload = std::any_cast<const PlanPayload&>(plan.Payload);
  EXPECT_EQ(payload.NeedChunks, (std::set<std::string, OrdinalLess>{"car_Rio"}));
  EXPECT_TRUE(payload.Actions.empty());
}

}  // namespace
}  // namespace tarn::authcloudsave
