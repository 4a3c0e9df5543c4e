/*
 * Checks the achievement catalogue, the stored counters behind it and the map from keys to Google
 * Play ids. The store reads its counters and sets from PlayerPrefs in Load, caps them at the last
 * threshold, and writes changes back under the preference names checked here. Its return values
 * tell whether a call changed anything.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "game/cloud/achievements/AchievementCatalog.h"
#include "game/cloud/achievements/AchievementProgressStore.h"
#include "game/cloud/achievements/AchievementsIdMapConfig.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::PlayerPrefs;
using C = AchievementCounter;

class AchievementProgressStoreTest : public test::AppFixture {
 protected:
  AchievementProgressStore store;
};

TEST_F(AchievementProgressStoreTest, TheCatalogueListsFortyTwoKeysInItsOrder) {
  const std::vector<std::string>& keys = AchievementCatalog::AllKeys();
  ASSERT_EQ(keys.size(), 42U);
  EXPECT_EQ(keys[0], "career_first_win");
  EXPECT_EQ(keys[1], "career_beat_angelica");
  EXPECT_EQ(keys[10], "career_beat_mona");
  EXPECT_EQ(keys[11], "races_finished_1");
  EXPECT_EQ(keys[24], "money_earned_5k");
  EXPECT_EQ(keys[40], "cars_owned_25");
  EXPECT_EQ(keys[41], "cars_owned_all");
  // Large thresholds stay within the step limit through their step unit: 5000 in units of 10 takes
  // 500 steps.
  for (const auto& [counter, tiers] : AchievementCatalog::Tiers())
    for (const AchievementTier& tier : tiers) EXPECT_LE(tier.TotalSteps(), 10000) << tier.Key;
  EXPECT_EQ(AchievementCatalog::OpponentKey(BotType::Taxi), nullptr);
  EXPECT_EQ(AchievementCatalog::OpponentKey(BotType::None), nullptr);
}

TEST(AchievementTierTest, StepsTruncateAndStopAtTheTotal) {
  const AchievementTier distance("distance_5km", 5000, 10);
  EXPECT_EQ(distance.TotalSteps(), 500);
  // 1234 / 10 is 123.4 and the fraction is dropped, so a step counts only once it is complete.
  EXPECT_EQ(distance.ToSteps(1234), 123);
  EXPECT_EQ(distance.ToSteps(5000), 500);
  EXPECT_EQ(distance.ToSteps(999999), 500);
  EXPECT_EQ(AchievementTier("x", 5, 0).StepUnit, 1);  // below 2 is 1
}

TEST_F(AchievementProgressStoreTest, CountersOnlyRiseAndStopAtTheirLastThreshold) {
  store.Load();
  EXPECT_TRUE(store.Add(C::MoneyEarned, 4'999'000));
  // The sum would be 5,004,000 but is capped at 5,000,000. The call still returns true because the
  // counter rose by 1,000; the next Add cannot raise it and returns false.
  EXPECT_TRUE(store.Add(C::MoneyEarned, 5'000));
  EXPECT_EQ(store.Get(C::MoneyEarned), 5'000'000);
  EXPECT_EQ(PlayerPrefs::GetInt("AchievementMoneyEarned"), 5'000'000);
  EXPECT_FALSE(store.Add(C::MoneyEarned, 1));

  EXPECT_TRUE(store.SetAtLeast(C::CarsOwned, 7));
  EXPECT_FALSE(store.SetAtLeast(C::CarsOwned, 3));
  EXPECT_EQ(PlayerPrefs::GetInt("AchievementCarsOwned"), 7);
  EXPECT_FALSE(store.Add(C::RacesFinished, 0));
  EXPECT_FALSE(store.Add(C::RacesFinished, -5));
  // A refused Add writes nothing, so the key does not even exist.
  EXPECT_FALSE(PlayerPrefs::HasKey("AchievementRacesFinished"));
  // CarsTuned cannot be set as a number; it is the size of the set that AddTunedCar fills.
  EXPECT_FALSE(store.SetAtLeast(C::CarsTuned, 3));
}

TEST_F(AchievementProgressStoreTest, LoadCapsAMergedSumAtTheLastThreshold) {
  PlayerPrefs::SetInt("AchievementRacesFinished", 140);  // two devices' sums together
  PlayerPrefs::SetInt("AchievementDistanceMeters", -3);
  store.Load();
  EXPECT_EQ(store.Get(C::RacesFinished), 100);
  EXPECT_EQ(store.Get(C::DistanceMeters), 0);
  EXPECT_TRUE(log().Contains("[Achievements] AchievementDistanceMeters = -3 read as 0"));
  EXPECT_FALSE(store.Add(C::RacesFinished, 1));
}

TEST_F(AchievementProgressStoreTest, TunedCarsAreCountedAndWrittenInOrdinalOrder) {
  store.Load();
  EXPECT_TRUE(store.AddTunedCar("Rio"));
  EXPECT_TRUE(store.AddTunedCar("BMW"));
  EXPECT_TRUE(store.AddTunedCar("audi"));
  EXPECT_FALSE(store.AddTunedCar("Rio"));
  EXPECT_FALSE(store.AddTunedCar("  "));
  EXPECT_EQ(store.Get(C::CarsTuned), 3);
  // Ordinal order compares character codes, so upper case sorts before lower case: B, R, then a.
  EXPECT_EQ(PlayerPrefs::GetString("AchievementTunedCars"), R"({"list":["BMW","Rio","audi"]})");
}

TEST_F(AchievementProgressStoreTest, AForeignSetTextReadsAsEmptyAndIsReplacedByTheNextWrite) {
  for (const char* text : {"not json", "[1,2]", R"({"list":null})", R"({"list":["", "a"]})"}) {
    SCOPED_TRACE(text);
    PlayerPrefs::SetString("AchievementUnlocked", text);
    store.Load();
    // Only the last text is a usable list. Its blank entry is dropped and "a" is kept, giving one
    // key; the others give none.
    EXPECT_EQ(store.Unlocked().size(), std::string(text).find("\"a\"") != std::string::npos ? 1U : 0U);
  }
  PlayerPrefs::SetString("AchievementUnlocked", "garbage");
  store.Load();
  store.MarkUnlocked("races_finished_1");
  store.MarkUnlocked("races_finished_1");
  EXPECT_EQ(PlayerPrefs::GetString("AchievementUnlocked"), R"({"list":["races_finished_1"]})");
  EXPECT_TRUE(store.IsUnlocked("races_finished_1"));
}

TEST(AchievementsIdMapConfigTest, TheFirstEntryOfAKeyDecides) {
  AchievementsIdMapConfig map;
  // The first "a" has an empty id and hides the second one, so the lookup finds nothing.
  map._entries = {{"a", ""}, {"a", "CgkI_a"}, {"b", "CgkI_b"}};
  EXPECT_EQ(map.TryGetGooglePlayId("a"), std::nullopt);
  EXPECT_EQ(map.TryGetGooglePlayId("b"), "CgkI_b");
  EXPECT_EQ(map.TryGetGooglePlayId("c"), std::nullopt);
  EXPECT_EQ(map.TryGetGooglePlayId(""), std::nullopt);
}

}  // namespace
}  // namespace tarn
