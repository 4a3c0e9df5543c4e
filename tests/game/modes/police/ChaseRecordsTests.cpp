// The chase's stored records: each map's best with the old Sunset key's move, a damaged
// or out-of-range record, the stars and their stored total, the HUD's time.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/prefs/PreferenceStore.h"
#include "game/modes/police/BestScore.h"
#include "game/modes/police/CatchUI.h"
#include "game/modes/police/ChaseFinalPanel.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using ChaseRecordsTest = test::AppFixture;

// Records are kept per map under "Police" and the map's name. Save takes the run and the previous
// best and stores the larger value of each field, so a stored best can mix several runs. Load
// gives an empty optional when the map has no record.
TEST_F(ChaseRecordsTest, TheSavedBestIsEachFieldsLargerAndAMapWithoutOneHasNone) {
  EXPECT_FALSE(ChaseBestScores::Load("Night").has_value());
  ChaseBestScores::Save("Night", {7, 1, 141.0f}, std::nullopt);
  ASSERT_TRUE(ChaseBestScores::Load("Night").has_value());
  EXPECT_EQ(*ChaseBestScores::Load("Night"), (BestScore{7, 1, 141.0f}));
  // Fewer police but a longer run: the old count and the new time.
  ChaseBestScores::Save("Night", {3, 2, 200.0f}, ChaseBestScores::Load("Night"));
  EXPECT_EQ(*ChaseBestScores::Load("Night"), (BestScore{7, 2, 200.0f}));
  // The raw text is compared as well, so renaming a field, or changing the order or the number
  // format, fails here.
  EXPECT_EQ(engine::PlayerPrefs::GetString("PoliceNight"),
            R"({"PoliceSpawnCount":7,"PoliceDestroyedCount":2,"Time":200})");
}

TEST_F(ChaseRecordsTest, TheOldSunsetKeyMovesWhenTheNewOneIsAbsentElseMergesAndGoes) {
  engine::PlayerPrefs::SetString("PoliceSunsset",
                                 R"({"PoliceSpawnCount":4,"PoliceDestroyedCount":3,"Time":50})");
  // Loading has a side effect: the record under the old spelling is moved to the right key, and
  // the old key is gone after the first read.
  EXPECT_EQ(*ChaseBestScores::Load("Sunset"), (BestScore{4, 3, 50.0f}));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PoliceSunsset"));

  // A newer record under the right name is not overwritten by the old one.
  engine::PlayerPrefs::SetString("PoliceSunsset",
                                 R"({"PoliceSpawnCount":9,"PoliceDestroyedCount":0,"Time":10})");
  // The new key holds 4, 3 and 50 by now and the old one 9, 0 and 10. Taking the larger of each
  // gives 9, 3 and 50, a record that neither key held.
  EXPECT_EQ(*ChaseBestScores::Load("Sunset"), (BestScore{9, 3, 50.0f}));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PoliceSunsset"));
}

TEST_F(ChaseRecordsTest, ADamagedRecordIsKeptAsideAndBadFieldsTakeTheirDefault) {
  // The text breaks off in the middle and cannot be parsed. No record is returned, but the text is
  // kept under a backup key before the original is removed.
  engine::PlayerPrefs::SetString("PoliceMiami", R"({"PoliceSpawnCount":)");
  EXPECT_FALSE(ChaseBestScores::Load("Miami").has_value());
  // Only the beginning and the end of the warning are matched, because the middle carries the
  // reason for the damage, whose wording is not fixed here.
  const auto damaged = [&] {
    for (const std::string& line : log().Warnings())
      if (line.starts_with("[PoliceChase] Damaged \"PoliceMiami\": ") && line.ends_with("; starting afresh"))
        return true;
    return false;
  };
  EXPECT_TRUE(damaged());
  EXPECT_EQ(engine::PlayerPrefs::GetString("PoliceMiamiBackup"), R"({"PoliceSpawnCount":)");
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("PoliceMiami"));

  struct Case {
    const char* text;
    BestScore expected;
    const char* line;
  };
  // Each text parses but has one bad field: a negative, a word, a time given as text, and a number
  // too large for an int. That field alone falls back to 0 and the other two keep their values.
  const Case cases[] = {
      {R"({"PoliceSpawnCount":-3,"PoliceDestroyedCount":2,"Time":5})",
       {0, 2, 5.0f},
       "[PoliceChase] PoliceFree.PoliceSpawnCount = -3 is not valid; using 0"},
      {R"({"PoliceSpawnCount":"many","PoliceDestroyedCount":2,"Time":5})",
       {0, 2, 5.0f},
       "[PoliceChase] PoliceFree.PoliceSpawnCount = \"many\" is not valid; using 0"},
      {R"({"PoliceSpawnCount":1,"PoliceDestroyedCount":2,"Time":"NaN"})",
       {1, 2, 0.0f},
       "[PoliceChase] PoliceFree.Time = \"NaN\" is not valid; using 0"},
      {R"({"PoliceSpawnCount":1e12,"PoliceDestroyedCount":2,"Time":5})",
       {0, 2, 5.0f},
       "[PoliceChase] PoliceFree.PoliceSpawnCount = 1000000000000.0 is not valid; using 0"},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that a line logged by an earlier one cannot satisfy the check.
    log().Clear();
    engine::PlayerPrefs::SetString("PoliceFree", c.text);
    EXPECT_EQ(*ChaseBestScores::Load("Free"), c.expected) << c.text;
    EXPECT_TRUE(log().Contains(c.line)) << c.text;
  }
}

TEST_F(ChaseRecordsTest, EveryThreePoliceMakeAStarUpToTheStarImages) {
  struct Case {
    int police, images, stars;
  };
  // The division drops the remainder, so 7 police give 2 stars. 30 would give 10 but stop at the 8
  // images, and a negative count gives none.
  for (const Case& c : {Case{0, 8, 0}, Case{1, 8, 0}, Case{2, 8, 0}, Case{3, 8, 1}, Case{7, 8, 2},
                        Case{30, 8, 8}, Case{-4, 8, 0}})
    EXPECT_EQ(ChaseStars::Earned(c.police, c.images), c.stars) << c.police;
}

TEST_F(ChaseRecordsTest, TheStoredStarsStopAtTheNumberNeededAndANegativeTotalReadsZero) {
  // 24 + 2 would be 26 and is held at the 25 needed, while 7 + 1 stays below the limit and is kept
  // as 8.
  EXPECT_EQ(ChaseStars::Collected(24, 2, 25), 25);
  EXPECT_EQ(ChaseStars::Collected(7, 1, 25), 8);
  // Adding 8 to the largest int would overflow, so the limit has to be applied without the sum
  // wrapping to a negative total.
  EXPECT_EQ(ChaseStars::Collected(std::numeric_limits<int>::max(), 8, std::numeric_limits<int>::max()),
            std::numeric_limits<int>::max());
  EXPECT_EQ(ChaseStars::Stored(), 0) << "absent";
  engine::PlayerPrefs::SetInt("CollectedStars", -5);
  EXPECT_EQ(ChaseStars::Stored(), 0);
  ChaseStars::Store(25);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CollectedStars"), 25);
}

TEST_F(ChaseRecordsTest, TheRunTimeShowsWholeHoursMinutesAndSeconds) {
  // 3725 s are one hour, two minutes and five seconds. The 0.9 s left over is dropped and not
  // rounded up to the sixth second.
  EXPECT_EQ(CatchUI::FormatTime(3725.9f), "01:02:05");
  EXPECT_EQ(CatchUI::FormatTime(65.0f), "00:01:05");
  EXPECT_EQ(CatchUI::FormatTime(0.0f), "00:00:00");
  // A negative time is shown as zero, so no minus sign reaches the HUD.
  EXPECT_EQ(CatchUI::FormatTime(-3.0f), "00:00:00");
}

}  // namespace
}  // namespace tarn
