/*
 * Tests range checks, day counts and time left for quest entries with day-first dates, against a
 * clock that each test sets. Two ends exist side by side: the range closes once midnight at the
 * start of the end date has passed, while the computed end moment is the last tick of that date.
 * Text in another form does not throw in these cases but gives false, zero days or zero time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/device/Clock.h"
#include "game/quests/DateValidator.h"
#include "tarn_test/AppFixture.h"

namespace tarn {
namespace {

using engine::DateTime;
using engine::TimeSpan;

DailyQuestConfigSE Dated(const char* start, const char* end) {
  DailyQuestConfigSE entry;
  // The debug messages checked in the last test print this id.
  entry.ID = 3;
  entry.startDate = start;
  entry.endDate = end;
  return entry;
}

class DateValidatorTest : public test::AppFixture {};

TEST_F(DateValidatorTest, ARangeRunsFromItsStartUntilItsEndDatesMidnight) {
  const DailyQuestConfigSE december = Dated("01.12.2025", "08.12.2025");
  struct Case {
    DateTime now;
    bool inRange;
  };
  // Both limits are inside the range: it opens at 00:00:00 on 1 December, still holds at 00:00:00
  // on 8 December and is over one second later.
  const std::vector<Case> cases = {
      {DateTime(2025, 11, 30, 23, 59, 59), false}, {DateTime(2025, 12, 1, 0, 0, 0), true},
      {DateTime(2025, 12, 7, 23, 0, 0), true},     {DateTime(2025, 12, 8, 0, 0, 0), true},
      {DateTime(2025, 12, 8, 0, 0, 1), false},     {DateTime(2025, 12, 8, 10, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.ToIso8601());
    engine::Clock::SetNow(c.now);
    EXPECT_EQ(DateValidator::IsInDateRange(december), c.inRange);
  }
  // Out of range at 10:00 on the end date, while the countdown to its last moment runs.
  EXPECT_EQ(DateValidator::GetEndDateTime(december), DateTime(2025, 12, 9).AddTicks(-1));
  // The clock still stands at the last case, 10:00 on 8 December, so a case added at the end of
  // the table would change what is compared here.
  EXPECT_GT(DateValidator::GetEndDateTime(december), DateValidator::GetDateTimeNow());
}

TEST_F(DateValidatorTest, TheTimeLeftAndDaysCountToTheEnd) {
  engine::Clock::SetNow(DateTime(2025, 12, 7, 23, 0, 0));
  const DailyQuestConfigSE december = Dated("01.12.2025", "08.12.2025");
  EXPECT_EQ(DateValidator::GetDateTimeLeft(december), TimeSpan::FromHours(1) - TimeSpan(1));
  // Days are counted by date, not in spans of 24 hours: at 23:00 on the 7th the 8th is one day
  // away, though it begins in an hour.
  EXPECT_EQ(DateValidator::DaysUntil("08.12.2025"), 1);
  EXPECT_EQ(DateValidator::DaysUntil("07.12.2025"), 0);
  // A day ends on its last tick, so at 23:00 one hour less one tick remains.
  EXPECT_EQ(DateValidator::GetTimeTodayEnd(), TimeSpan::FromHours(1) - TimeSpan(1));
  EXPECT_EQ(DateValidator::GetTodayDateString(), "07.12.2025");
  EXPECT_TRUE(DateValidator::IsToday("07.12.2025"));
}

TEST_F(DateValidatorTest, APassedTargetMovesAYearUnlessBothAreInDecember) {
  // The first argument is the target and the second the present. On 20 December the 15th has
  // passed but stays in 2025; on 20 January the 15th moves to 2027; 1 February is still ahead and
  // is left alone.
  EXPECT_EQ(DateValidator::AdjustForNextYearIfNeeded(DateTime(2025, 12, 15), DateTime(2025, 12, 20)),
            DateTime(2025, 12, 15));
  EXPECT_EQ(DateValidator::AdjustForNextYearIfNeeded(DateTime(2026, 1, 15), DateTime(2026, 1, 20)),
            DateTime(2027, 1, 15));
  EXPECT_EQ(DateValidator::AdjustForNextYearIfNeeded(DateTime(2026, 2, 1), DateTime(2026, 1, 20)),
            DateTime(2026, 2, 1));
}

TEST_F(DateValidatorTest, DatesInAnotherFormAreOutOfRangeAndLogged) {
  // On 3 December the two good dates would be in range, so a false result below comes from the bad
  // text alone.
  engine::Clock::SetNow(DateTime(2025, 12, 3, 12, 0, 0));
  // The day and month need two digits and the year four, and 31.02.2025 has the right shape but is
  // no real date. Each text is tried as start and as end, since one bad date is enough.
  for (const char* bad : {"2025-12-01", "1.12.2025", "", "31.02.2025", "01.12.25"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DateValidator::IsInDateRange(Dated(bad, "08.12.2025")));
    EXPECT_FALSE(DateValidator::IsInDateRange(Dated("01.12.2025", bad)));
    EXPECT_EQ(DateValidator::DaysUntil(bad), 0);
    EXPECT_EQ(DateValidator::GetDateTimeLeft(Dated("01.12.2025", bad)), TimeSpan::Zero());
  }
  log().Clear();
  EXPECT_TRUE(DateValidator::IsInDateRangeDebug(Dated("01.12.2025", "08.12.2025")));
  EXPECT_FALSE(DateValidator::IsInDateRangeDebug(Dated("09.12.2025", "16.12.2025")));
  EXPECT_TRUE(log().Contains("<color=yellow> Quest id 3. Is in range 01.12.2025 - 08.12.2025</color>"));
  EXPECT_TRUE(log().Contains("<color=grey> Quest id 3. Is NOT in range 09.12.2025 - 16.12.2025</color>"));
}

}  // namespace
}  // namespace tarn
