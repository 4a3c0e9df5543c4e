// Two devices' copies of the player-progress record: quest progress and reward use
// counts add from the shared copy, flags stay set, one-side records stay, the rest
// comes from the newer copy, and a copy that cannot be read leaves the newer one whole.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/cloud/CloudConflictResolverService.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using authcloudsave::PreferenceCloudSyncConflict;
using Json = nlohmann::ordered_json;

class PlayerProgressMergeTest : public test::AppFixture {
 protected:
  // Runs one merge with a fresh resolver. The cloud copy is the newer one, stamped 20 against 10,
  // unless localNewer swaps the stamps. No result means that the resolver left the conflict
  // unhandled; a handled outcome without a value comes back as an empty string.
  std::optional<std::string> Merge(const std::string& local, const std::string& cloud,
                                   const std::optional<std::string>& base, bool localNewer = false) {
    PreferenceCloudSyncConflict c;
    c.Key = "PlayerProgress";
    c.MergeStrategyId = std::string(CloudConflictResolverService::PlayerProgressMerge);
    c.LocalValue = local;
    c.LocalModifiedAtUtcMs = localNewer ? 20 : 10;
    c.CloudValue = cloud;
    c.CloudModifiedAtUtcMs = localNewer ? 10 : 20;
    // Kept apart from the value, so that a missing shared copy differs from one that is an empty
    // string.
    c.HasBaseValue = base.has_value();
    c.BaseValue = base.value_or("");
    const auto outcome = CloudConflictResolverService().Merge(c);
    if (!outcome.Handled) return std::nullopt;
    return outcome.Value.value_or("");
  }
};

// The defaults let a row such as {1, 5} stand for quest 1 with score 5 and all else equal. The
// rows fill the members by position, so their order here must not change. The comparison covers
// every member.
struct Quest {
  int id = 1;
  long long score = 0;
  int attempts = 0;
  bool reached = false;
  std::string day = "01.06.2025";
  bool operator==(const Quest&) const = default;
};

// The record as the game writes it (members in declaration order, compact).
std::string Record(const std::vector<Quest>& quests, const std::map<int, long long>& uses = {},
                   bool visited = false, int launches = 1) {
  // Starts as an array so that an empty list is written as [] and not as null.
  Json save = Json::array();
  for (const Quest& q : quests)
    save.push_back({{"ID", q.id},
                    {"CurrentScore", q.score},
                    {"AttemptCount", q.attempts},
                    {"GoalReached", q.reached},
                    {"LastPlayDay", q.day}});
  Json params = Json::array();
  for (const auto& [id, count] : uses) params.push_back({{"ID", id}, {"Count", count}});
  // The ordered JSON type keeps the members in this order, which the byte-for-byte comparison of
  // an unchanged record relies on. The launch count goes into two places, RewardData's ID and
  // AppLauchCount, to show which copy the plain members came from.
  const Json record = {{"DailyQuestsData",
                        {{"_resetDateTime", "01/01/0001 00:00:00"},
                         {"Day", 1},
                         {"QuestsSave", {{"_save", save}}},
                         {"RewardData", {{"ID", launches}, {"IsReceived", false}}},
                         {"RewardsUsedParams", {{"_rewardParams", params}}},
                         {"IsDailyQuestWindowVisited", visited},
                         {"RewardUnlocked", false}}},
                       {"PassData",
                        {{"AppLauchCount", launches},
                         {"DaysLauchCount", 1},
                         {"DateTimeLastDayLauch", "2025-06-01"},
                         {"LastSessionDuration", 12.5},
                         {"ReviewModuleLauchCount", 0}}}};
  return record.dump();
}

// Keeps the order of the stored list, so comparing the result also checks which side's records
// come first. The path must exist in full: indexing a const JSON object with a missing key is
// undefined.
std::vector<Quest> Quests(const Json& record) {
  std::vector<Quest> quests;
  for (const Json& q : record["DailyQuestsData"]["QuestsSave"]["_save"])
    quests.push_back({q["ID"].get<int>(), q["CurrentScore"].get<long long>(), q["AttemptCount"].get<int>(),
                      q["GoalReached"].get<bool>(), q["LastPlayDay"].get<std::string>()});
  return quests;
}

// Collects the counts by ID, so the order of the stored list does not matter to the comparison.
std::map<int, long long> Uses(const Json& record) {
  std::map<int, long long> uses;
  for (const Json& p : record["DailyQuestsData"]["RewardsUsedParams"]["_rewardParams"])
    uses[p["ID"].get<int>()] = p["Count"].get<long long>();
  return uses;
}

TEST_F(PlayerProgressMergeTest, QuestRecordsMergeByIdFromTheSharedCopy) {
  // The largest signed 32-bit value; the merged score stops here instead of going on to twice as
  // much.
  const long long max = 2147483647;
  struct Case {
    const char* what;
    std::optional<std::vector<Quest>> base;  // nothing: the copies share no history
    std::vector<Quest> local, cloud, merged;
  };
  // With a shared copy the gains of both sides are added to it: 2 + 3 + 3 = 8, and losses
  // likewise, 10 - 10 - 10, held at 0. A shared copy without quests makes both scores gains from
  // zero, 3 + 4 = 7, while no shared copy at all gives the larger, 4. Days compare as dates:
  // 01.01.2026 beats 31.12.2025 although it sorts before it as text.
  const std::vector<Case> cases = {
      {"both gained from the base", {{{1, 2}}}, {{1, 5}}, {{1, 5}}, {{1, 8}}},
      {"one side unchanged", {{{1, 2}}}, {{1, 2}}, {{1, 7}}, {{1, 7}}},
      {"a quest both started after the base", {{}}, {{1, 3}}, {{1, 4}}, {{1, 7}}},
      {"no shared copy keeps the larger", std::nullopt, {{1, 3}}, {{1, 4}}, {{1, 4}}},
      {"the sum stops at the top", {{{1, 0}}}, {{1, max}}, {{1, max}}, {{1, max}}},
      {"a loss below the base stops at zero", {{{1, 10}}}, {{1, 0}}, {{1, 0}}, {{1, 0}}},
      {"a negative stored score reads as zero", {{}}, {{1, -50}}, {{1, 4}}, {{1, 4}}},
      {"records on one side only are kept, the newer side's first",
       {{}},
       {{1, 3}},
       {{2, 4}},
       {{2, 4}, {1, 3}}},
      {"flags stay set, attempts and the day take the later",
       {{{1, 2, 1, false, "30.12.2025"}}},
       {{1, 3, 1, true, "31.12.2025"}},
       {{1, 2, 4, false, "01.01.2026"}},
       {{1, 3, 4, true, "01.01.2026"}}},
      {"a day in another form loses to a date",
       {{}},
       {{1, 1, 0, false, "2026-01-05"}},
       {{1, 1, 0, false, "02.01.2026"}},
       {{1, 2, 0, false, "02.01.2026"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> base = c.base ? std::optional(Record(*c.base)) : std::nullopt;
    const std::optional<std::string> merged = Merge(Record(c.local), Record(c.cloud), base);
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(Quests(Json::parse(*merged)), c.merged);
  }
}

// Use counts follow the same sum, 1 + 1 + 1 = 3 for ID 1, whichever copy is newer. ID 2 exists
// only in the cloud and keeps its 1.
TEST_F(PlayerProgressMergeTest, RewardUseCountsAddAndTheRestComesFromTheNewerCopy) {
  const std::string base = Record({}, {{1, 1}}, false, 3);
  const std::string local = Record({}, {{1, 2}}, true, 4);
  Json cloud = Json::parse(Record({}, {{1, 2}, {2, 1}}, false, 7));
  // Members the merge does not know, one nested and one at the top, are planted in the cloud copy
  // only. They survive when that copy is the newer and are gone when it is the older.
  cloud["DailyQuestsData"]["FutureMember"] = "kept";
  cloud["Later"] = {{"x", 1}};

  for (const bool localNewer : {false, true}) {
    SCOPED_TRACE(localNewer ? "this device newer" : "the cloud newer");
    const std::optional<std::string> merged = Merge(local, cloud.dump(), base, localNewer);
    ASSERT_TRUE(merged.has_value());
    const Json record = Json::parse(*merged);
    EXPECT_EQ(Uses(record), (std::map<int, long long>{{1, 3}, {2, 1}}));
    // Only the local copy has the flag set, so this shows it survives even when the cloud is
    // newer.
    EXPECT_TRUE(record["DailyQuestsData"]["IsDailyQuestWindowVisited"].get<bool>());
    // The count is taken whole from the newer copy, not added up from the shared 3.
    const int launches = localNewer ? 4 : 7;
    EXPECT_EQ(record["PassData"]["AppLauchCount"], launches);
    EXPECT_EQ(record["DailyQuestsData"]["RewardData"]["ID"], launches);
    EXPECT_EQ(record.contains("Later"), !localNewer);
    EXPECT_EQ(record["DailyQuestsData"].contains("FutureMember"), !localNewer);
  }
}

TEST_F(PlayerProgressMergeTest, AnUnchangedRecordTravelsAsWritten) {
  const std::string record = Record({{1, 3, 2, false, "01.06.2025"}, {4, 0}}, {{2, 1}}, true, 5);
  // Two equal copies give back the very same text, even without a shared copy.
  EXPECT_EQ(Merge(record, record, std::nullopt), record);
  // A copy that has not moved since the shared one is the older, whatever its stamp.
  const std::string shared = Record({{1, 2}}, {}, false, 1);
  // The cloud copy has the later stamp but equals the shared one, so the local copy supplies the
  // launch count 2. The score is 2 + 3 + 0 = 5.
  const std::optional<std::string> moved = Merge(Record({{1, 5}}, {}, false, 2), shared, shared);
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ(Json::parse(*moved)["PassData"]["AppLauchCount"], 2);
  EXPECT_EQ(Quests(Json::parse(*moved)), (std::vector<Quest>{{1, 5}}));
  // A copy made before the quests existed merges into the other's quests.
  const std::string early = R"({"DailyQuestsData":{},"PassData":{"AppLauchCount":1}})";
  // The early copy has neither list and is also the shared one; missing lists count as empty, so
  // the other side's quests come through unchanged.
  const std::optional<std::string> merged = Merge(early, record, early);
  ASSERT_TRUE(merged.has_value());
  EXPECT_EQ(Quests(Json::parse(*merged)), Quests(Json::parse(record)));
}

TEST_F(PlayerProgressMergeTest, ACopyThatCannotBeReadLeavesTheNewerOneWhole) {
  std::string deep;
  // Builds balanced, well-formed JSON nested 200 objects deep, which must be refused like the
  // malformed texts.
  for (int i = 0; i < 200; ++i) deep += R"({"a":)";
  deep += "1";
  for (int i = 0; i < 200; ++i) deep += "}";
  const std::string good = Record({{1, 3}});
  // The texts fail at different depths: broken syntax, a root that is not an object, a member of
  // the wrong kind, an ID that is not a number and an entry without an ID.
  const std::vector<std::string> unreadable = {
      "{",
      "[1,2]",
      R"({"DailyQuestsData":[]})",
      R"({"DailyQuestsData":{"QuestsSave":{"_save":{}}}})",
      R"({"DailyQuestsData":{"QuestsSave":{"_save":[{"ID":"one"}]}}})",
      R"({"DailyQuestsData":{"RewardsUsedParams":{"_rewardParams":[{"Count":2}]}}})",
      deep,
  };
  for (const std::string& bad : unreadable) {
    SCOPED_TRACE(bad.substr(0, 60));
    // A new capture for each text, so that the count of 2 means one warning for each of the two
    // merges.
    test::LogCapture capture(app());
    EXPECT_FALSE(Merge(bad, good, good).has_value());
    EXPECT_FALSE(Merge(good, bad, good).has_value());
    EXPECT_EQ(capture.Warnings().size(), 2U);
  }
  // A shared copy that cannot be read counts as none: each side's counter, the larger.
  EXPECT_EQ(Quests(Json::parse(*Merge(Record({{1, 5}}), Record({{1, 4}}), "{"))),
            (std::vector<Quest>{{1, 5}}));
}

// The strategy name is matched with its exact case.
TEST_F(PlayerProgressMergeTest, PlayerProgressIsAdditive) {
  EXPECT_TRUE(CloudConflictResolverService().IsAdditive("PlayerProgressMerge"));
  EXPECT_FALSE(CloudConflictResolverService().IsAdditive("playerprogressmerge"));
}

}  // namespace
}  // namespace tarn
