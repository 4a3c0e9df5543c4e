/*
 * Feeds hand-built conflicts to the resolver and checks either the merged text or the refusal to
 * merge. Conflict fills the record from a local side, a cloud side and an optional base, and
 * Container produces the JSON of an event save. Plain values are compared as text, while merged
 * event saves are parsed back and checked field by field. The large table covers ordinary,
 * boundary and unreadable input, and the later tests look closer at event saves and at which
 * strategies are additive.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonUtility.h"
#include "game/cloud/CloudConflictResolverService.h"
#include "game/core/data/DataContainer.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using authcloudsave::PreferenceCloudSyncConflict;
using VT = authcloudsave::PreferenceCloudSyncValueType;

class CloudConflictResolverServiceTest : public test::AppFixture {};

// A time left at 0 means that no modification time is known, which changes how a delta without a
// base is settled.
struct Side {
  std::string value;
  std::int64_t time = 0;
};

// Without a base, BaseValue is an empty string, so HasBaseValue is what tells a missing base from
// an empty one.
PreferenceCloudSyncConflict Conflict(std::string_view strategy, VT type, const Side& local, const Side& cloud,
                                     const std::optional<std::string>& base = std::nullopt) {
  PreferenceCloudSyncConflict c;
  c.Key = "k";
  c.ValueType = type;
  c.MergeStrategyId = std::string(strategy);
  c.LocalValue = local.value;
  c.LocalModifiedAtUtcMs = local.time;
  c.CloudValue = cloud.value;
  c.CloudModifiedAtUtcMs = cloud.time;
  c.HasBaseValue = base.has_value();
  c.BaseValue = base.value_or("");
  return c;
}

// The three fields follow different merge rules: the score is added or maximised, the streak comes
// from the preferred side, and a claim made on one side survives.
std::string Container(int score, int streak, const std::string& claimed) {
  DataContainer c;
  c.Set("Score", score);
  c.Set("winsStreak", streak);
  c.Set("ClaimedCar_100", claimed);
  return engine::JsonUtility::ToJson(c);
}

// For a career the level outranks the stage and time plays no part: 4/0 beats 3/9 although it is
// older. Lists are united, sorted and freed of duplicates and empty entries. Daily rewards unite
// their dates and keep the larger progress; a blank side counts as empty there, but an unreadable
// one makes the resolver refuse, whereas careers and lists fall back on the readable side.
TEST_F(CloudConflictResolverServiceTest, EachStrategyMergesItsKindOfValue) {
  using S = CloudConflictResolverService;
  // The extra field here and the spacing in career34b make equal careers differ as text, so the
  // result shows which side was returned, and that it was not rewritten.
  const std::string career34 = R"({"currentLevel":3,"currentStage":9,"extra":"kept as written"})";
  const std::string career40 = R"({"currentLevel":4,"currentStage":0})";
  const std::string career34b = R"({ "currentLevel": 3, "currentStage": 9 })";
  struct Case {
    const char* what;
    PreferenceCloudSyncConflict conflict;
    std::optional<std::string> merged;  // nothing: NotHandled
  };
  // A delta adds both moves to the base: 150 + 120 - 100 is 170, while 50 + 20 - 100 is -30 and
  // stops at 0. Without a base, the cloud's 100 wins if the local time is 0, but a known local
  // time lets the local 500 stand. Text that is not a number counts as 0, so x and junk leave the
  // 7. An Int key stops at 2147483647, where a String key can hold 4000000000.
  const Case cases[] = {
      {"delta with a base", Conflict(S::DeltaMerge, VT::Int, {"150", 1}, {"120", 2}, "100"), "170"},
      {"delta below zero", Conflict(S::DeltaMerge, VT::Int, {"50", 1}, {"20", 2}, "100"), "0"},
      {"delta, no base, no local time", Conflict(S::DeltaMerge, VT::Int, {"500", 0}, {"100", 2}), "100"},
      {"delta, no base, a local time", Conflict(S::DeltaMerge, VT::Int, {"500", 1}, {"100", 2}), "500"},
      {"delta over the Int range",
       Conflict(S::DeltaMerge, VT::Int, {"2000000000", 1}, {"2000000000", 2}, "0"), "2147483647"},
      {"delta of a String key",
       Conflict(S::DeltaMerge, VT::String, {"2000000000", 1}, {"2000000000", 2}, "0"), "4000000000"},
      {"delta with bad numbers", Conflict(S::DeltaMerge, VT::Int, {"x", 1}, {" 7 ", 2}, "junk"), "7"},
      {"counter over the Int range", Conflict(S::CounterMax, VT::Int, {"3000000000", 1}, {"1", 2}),
       "2147483647"},
      {"counter of negatives", Conflict(S::CounterMax, VT::Int, {"-5", 1}, {"-3", 2}), "-3"},
      {"counter of a non-number", Conflict(S::CounterMax, VT::Int, {"many", 1}, {"7", 2}), "7"},
      {"or of 0 and 2", Conflict(S::LogicalOr, VT::Int, {"0", 1}, {"2", 2}), "1"},
      {"or of nothing and junk", Conflict(S::LogicalOr, VT::Int, {"", 1}, {"yes", 2}), "0"},
      {"career ahead in the cloud", Conflict(S::CareerMax, VT::String, {career34, 9}, {career40, 1}),
       career40},
      {"career tie keeps local text", Conflict(S::CareerMax, VT::String, {career34, 1}, {career34b, 9}),
       career34},
      {"career unreadable side", Conflict(S::CareerMax, VT::String, {"{broken", 1}, {career34b, 9}),
       career34b},
      {"list union",
       Conflict(S::StringListUnion, VT::String, {R"({"list":["b","a"]})", 1},
                {R"({"list":["a","c",""]})", 2}),
       R"({"list":["a","b","c"]})"},
      {"list with an unreadable side",
       Conflict(S::StringListUnion, VT::String, {"[not a record", 1}, {R"({"list":["z","y"]})", 2}),
       R"({"list":["y","z"]})"},
      {"daily reward",
       Conflict(S::DailyRewardMerge, VT::String,
                {R"({"loginDates":["02.01.2025","01.01.2025"],"rewardProgress":2})", 1},
                {R"({"loginDates":["01.01.2025","03.01.2025"],"rewardProgress":5})", 2}),
       R"({"loginDates":["01.01.2025","02.01.2025","03.01.2025"],"rewardProgress":5})"},
      {"daily reward with an empty side",
       Conflict(S::DailyRewardMerge, VT::String, {" ", 1}, {R"({"loginDates":["01.01.2025"]})", 2}),
       R"({"loginDates":["01.01.2025"],"rewardProgress":0})"},
      {"daily reward with an unreadable side",
       Conflict(S::DailyRewardMerge, VT::String, {"{", 1}, {R"({"rewardProgress":5})", 2}), std::nullopt},
      {"event save, unreadable side", Conflict(S::TleDataMerge, VT::String, {"{", 1}, {"", 2}), std::nullopt},
      {"unknown strategy", Conflict("Sum", VT::Int, {"1", 1}, {"2", 2}), std::nullopt},
      {"no strategy", Conflict("", VT::Int, {"1", 1}, {"2", 2}), std::nullopt},
      {"strategy ids are case-sensitive", Conflict("deltamerge", VT::Int, {"1", 1}, {"2", 2}, "0"),
       std::nullopt},
  };
  CloudConflictResolverService resolver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto outcome = resolver.Merge(c.conflict);
    EXPECT_EQ(outcome.Handled, c.merged.has_value());
    // A refused merge is judged by Handled alone; its Value is not looked at.
    if (c.merged) {
      EXPECT_EQ(outcome.Value, c.merged);
    }
  }
}

TEST_F(CloudConflictResolverServiceTest, EventSavesKeepTheBestScoreAndEveryClaim) {
  CloudConflictResolverService resolver;
  // Local is newer: its streak wins, the older side's score and claim survive.
  const auto outcome = resolver.Merge(Conflict(CloudConflictResolverService::TleDataMerge, VT::String,
                                               {Container(40, 3, ""), 20}, {Container(55, 1, "Rio"), 10}));
  // Must stop the test here, since the next line dereferences Value.
  ASSERT_TRUE(outcome.Handled);
  const auto merged = engine::JsonUtility::FromJson<DataContainer>(*outcome.Value);
  int score = 0, streak = 0;
  std::string claimed;
  ASSERT_TRUE(merged.Get("Score", score));
  ASSERT_TRUE(merged.Get("winsStreak", streak));
  ASSERT_TRUE(merged.Get("ClaimedCar_100", claimed));
  // The 55 comes from the older cloud side: without a base the larger score is kept, whichever
  // side is newer.
  EXPECT_EQ(score, 55);
  EXPECT_EQ(streak, 3);
  EXPECT_EQ(claimed, "Rio");

  // Equal times prefer the cloud; keys come out in ordinal order.
  const auto tie = resolver.Merge(Conflict(CloudConflictResolverService::TleDataMerge, VT::String,
                                           {Container(1, 7, "x"), 10}, {Container(2, 8, "y"), 10}));
  const auto tied = engine::JsonUtility::FromJson<DataContainer>(*tie.Value);
  ASSERT_TRUE(tied.Get("winsStreak", streak));
  ASSERT_TRUE(tied.Get("ClaimedCar_100", claimed));
  EXPECT_EQ(streak, 8);
  EXPECT_EQ(claimed, "y");
  EXPECT_EQ(tied.IntValues().begin()->first, "Score");
}

TEST_F(CloudConflictResolverServiceTest, EventScoresAddFromTheirSharedRecord) {
  struct Case {
    const char* what;
    int local, cloud;
    std::optional<int> base;
    int expected;
  };
  // The score is local + cloud - base, held between 0 and the Int maximum: 50 + 80 - 50 is 80, so
  // an unchanged side adds nothing, and 0 + 0 - 50 stops at 0. Without a base the two are not
  // added, because points they have in common would count twice.
  const std::vector<Case> cases = {
      {"both gained from the base", 50, 50, 0, 100},
      {"one side unchanged", 50, 80, 50, 80},
      {"a loss of points below the base stops at zero", 0, 0, 50, 0},
      {"no shared record keeps the larger", 50, 30, std::nullopt, 50},
      {"the sum saturates", 2147483647, 2147483647, 0, 2147483647},
  };
  CloudConflictResolverService resolver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> base = c.base ? std::optional(Container(*c.base, 0, "")) : std::nullopt;
    const auto outcome =
        resolver.Merge(Conflict(CloudConflictResolverService::TleDataMerge, VT::String,
                                {Container(c.local, 1, ""), 20}, {Container(c.cloud, 2, ""), 10}, base));
    ASSERT_TRUE(outcome.Handled);
    // No case expects -1, so a score that was never filled in cannot pass for a result.
    int score = -1;
    ASSERT_TRUE(engine::JsonUtility::FromJson<DataContainer>(*outcome.Value).Get("Score", score));
    EXPECT_EQ(score, c.expected);
  }
}

// The additive strategies are the two that add gains to a shared base. Taking a maximum or a
// logical or is not additive, and neither is an empty id or one in the wrong case.
TEST_F(CloudConflictResolverServiceTest, CountersAndEventSavesAreAdditive) {
  CloudConflictResolverService resolver;
  EXPECT_TRUE(resolver.IsAdditive("DeltaMerge"));
  EXPECT_TRUE(resolver.IsAdditive("TleDataMerge"));
  for (const char* id : {"CounterMax", "LogicalOr", "", "deltamerge"}) EXPECT_FALSE(resolver.IsAdditive(id));
}

}  // namespace
}  // namespace tarn
