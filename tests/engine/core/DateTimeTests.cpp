/*
 * Checks the calendar, arithmetic, Unix time, formatting and parsing of DateTime, and the
 * components and text of TimeSpan, against fixed expected values. Larger sets of inputs sit in
 * local Case tables that a loop runs through, while the range test walks the calendar and rebuilds
 * each moment from its fields. Ticks are the common measure: the difference of two DateTimes is a
 * TimeSpan, and 10000 ticks make a millisecond. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"

namespace tarn::engine {

// Readable failure messages for the value types.
void PrintTo(const DateTime& value, std::ostream* out) {
  *out << value.Format("o") << " kind " << static_cast<int>(value.Kind());
}
// GoogleTest finds PrintTo through the namespace of its argument, so the overloads stay out of the
// unnamed namespace below.
void PrintTo(const TimeSpan& value, std::ostream* out) { *out << value.ToString(); }

namespace {

TEST(DateTimeTest, CalendarFacts) {
  struct Case {
    int y, m, d;
    DayOfWeek day;
  };
  // The 1900 row guards the century rule: counting a 29 February in 1900 would move 1 March from
  // Thursday to Friday.
  const std::vector<Case> cases{
      {2025, 4, 7, DayOfWeek::Monday},    {2000, 1, 1, DayOfWeek::Saturday},
      {1970, 1, 1, DayOfWeek::Thursday},  {1, 1, 1, DayOfWeek::Monday},
      {2024, 2, 29, DayOfWeek::Thursday}, {9999, 12, 31, DayOfWeek::Friday},
      {1900, 3, 1, DayOfWeek::Thursday},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTime(c.y, c.m, c.d).DayOfWeek(), c.day) << c.y << "-" << c.m << "-" << c.d;

  // A century year is a leap year only when 400 divides it: 2000 is one, 1900 and 2100 are not.
  EXPECT_TRUE(DateTime::IsLeapYear(2000));
  EXPECT_TRUE(DateTime::IsLeapYear(2024));
  EXPECT_FALSE(DateTime::IsLeapYear(1900));
  EXPECT_FALSE(DateTime::IsLeapYear(2100));
  EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DateTime::DaysInMonth(2025, 2), 28);
  EXPECT_EQ(DateTime::DaysInMonth(2025, 4), 30);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
  // That is 739347 whole days of 864000000000 ticks since 1 January of year 1.
  EXPECT_EQ(DateTime(2025, 4, 7).Ticks(), 638795808000000000LL);

  // Bad fields are refused, not rolled over: 29 February 2025 does not become 1 March, and hour 24
  // does not become the next midnight.
  EXPECT_THROW(DateTime(2025, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2025, 13, 1), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2025, 1, 1, 24, 0, 0), std::out_of_range);
  EXPECT_THROW(DateTime(-1), std::out_of_range);
}

TEST(DateTimeTest, FieldsRoundTripAcrossTheWholeRange) {
  // 3652059 days reach from 1 January 0001 to 31 December 9999. A step of 997 samples them and
  // shifts the weekday by three each time.
  for (std::int64_t day = 0; day < 3'652'059; day += 997) {
    const DateTime dt(day * TimeSpan::TicksPerDay + 123'456'789LL);
    const DateTime rebuilt(dt.Year(), dt.Month(), dt.Day(), dt.Hour(), dt.Minute(), dt.Second(),
                           dt.Millisecond());
    // The added 123456789 ticks are 12.3456789 s. The rebuilt value has only whole milliseconds,
    // so the last 6789 ticks are lost and the expected value is cut down to match.
    ASSERT_EQ(rebuilt.Ticks(), dt.Ticks() - dt.Ticks() % TimeSpan::TicksPerMillisecond) << day;
    ASSERT_EQ(dt.Date().Ticks(), day * TimeSpan::TicksPerDay);
  }
}

TEST(DateTimeTest, ArithmeticCrossesDaysMonthsAndYears) {
  const DateTime lastSecond(2025, 12, 31, 23, 59, 59, DateTimeKind::Utc);
  const DateTime next = lastSecond.AddSeconds(1);
  EXPECT_EQ(next, DateTime(2026, 1, 1));
  EXPECT_EQ(next.Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime(2025, 3, 1).AddDays(-1), DateTime(2025, 2, 28));
  EXPECT_EQ(DateTime(2024, 3, 1).AddDays(-1), DateTime(2024, 2, 29));
  // The day is cut to the length of the target month: 31 January plus one month gives 29 February
  // in 2024. A year added to 29 February ends on the 28th in the same way.
  EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
  EXPECT_EQ(DateTime(2025, 1, 31, 8, 30, 0).AddMonths(-13), DateTime(2023, 12, 31, 8, 30, 0));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
  EXPECT_EQ(DateTime(2025, 4, 7).AddHours(0.5), DateTime(2025, 4, 7, 0, 30, 0));
  EXPECT_EQ(DateTime(2025, 4, 7).AddMilliseconds(1.5).Ticks() - DateTime(2025, 4, 7).Ticks(), 15'000);
  EXPECT_EQ(DateTime(2025, 4, 7).AddMinutes(-1), DateTime(2025, 4, 6, 23, 59, 0));
  EXPECT_THROW(DateTime::MaxValue().AddTicks(1), std::out_of_range);
  EXPECT_THROW(DateTime::MinValue().AddDays(-1), std::out_of_range);
  EXPECT_THROW(DateTime(9999, 12, 1).AddMonths(1), std::out_of_range);

  const TimeSpan half = DateTime(2025, 4, 8) - DateTime(2025, 4, 7, 12, 0, 0);
  EXPECT_EQ(half, TimeSpan(12, 0, 0));
  EXPECT_DOUBLE_EQ(half.TotalSeconds(), 43200.0);
  EXPECT_EQ(DateTime(2025, 4, 7, 14, 3, 9).TimeOfDay(), TimeSpan(14, 3, 9));
  EXPECT_EQ(DateTime(2025, 4, 7, 14, 3, 9).Date(), DateTime(2025, 4, 7));
  EXPECT_LT(DateTime(2025, 4, 7), DateTime(2025, 4, 7, 0, 0, 1));

  // The last moment of a day, one tick before the next midnight.
  const DateTime endOfDay = DateTime(2025, 12, 8).AddDays(1).AddTicks(-1);
  EXPECT_EQ(endOfDay.Format("dd.MM.yyyy HH:mm:ss.fffffff"), "08.12.2025 23:59:59.9999999");
  EXPECT_EQ((DateTime(2025, 12, 8).AddTicks(-1) - DateTime(2025, 12, 7, 23, 0, 0)).Ticks(),
            TimeSpan::TicksPerHour - 1);
}

TEST(DateTimeTest, UnixTime) {
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(0), DateTime(1970, 1, 1));
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(0).Kind(), DateTimeKind::Utc);
  const DateTime known(2025, 4, 7, 14, 3, 9, DateTimeKind::Utc);
  EXPECT_EQ(known.ToUnixTimeMilliseconds(), 1744034589000LL);
  EXPECT_EQ(known.ToUnixTimeSeconds(), 1744034589LL);
  EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1744034589000LL), known);
  EXPECT_EQ(DateTime::FromUnixTimeSeconds(1744034589LL), known);
  const DateTime before = DateTime::FromUnixTimeMilliseconds(-1);
  EXPECT_EQ(before, DateTime(1969, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(before.ToUnixTimeMilliseconds(), -1);
  // The exact value here is -0.5 ms: cutting toward zero would give 0, the floor gives -1.
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 999).AddTicks(5000).ToUnixTimeMilliseconds(), -1);  // floored
  // Year 1 begins at -62135596800000 ms, so this is one millisecond too early.
  EXPECT_THROW(DateTime::FromUnixTimeMilliseconds(-62135596800001LL), std::out_of_range);
}

TEST(DateTimeTest, CustomAndStandardFormats) {
  const DateTime dt(2025, 4, 7, 14, 3, 9, 123);
  struct Case {
    const char* pattern;
    const char* expected;
  };
  // A lone letter picks a whole standard format, so "d" gives the full date, while "%d" gives the
  // day number alone. F drops trailing zeros where f keeps its digits, so 123 ms under FFFF is 123
  // and not 1230. Quoted text and a letter after a backslash are copied as they are.
  const std::vector<Case> cases{
      {"ddd dd.MM.yyyy HH:mm:ss", "Mon 07.04.2025 14:03:09"},
      {"dddd, d MMMM yy", "Monday, 7 April 25"},
      {"MMM", "Apr"},
      {"h:mm tt", "2:03 PM"},
      {"hh t", "02 P"},
      {"fff|FFFF|ff", "123|123|12"},
      {"yyyy-MM-dd HH:mm:ssZ", "2025-04-07 14:03:09Z"},
      {"u", "2025-04-07 14:03:09Z"},
      {"'Day' d", "Day 7"},
      {"\\d d", "d 7"},
      {"%d", "7"},
      {"G", "04/07/2025 14:03:09"},
      {"d", "04/07/2025"},
      {"D", "Monday, 07 April 2025"},
      {"s", "2025-04-07T14:03:09"},
      {"o", "2025-04-07T14:03:09.1230000"},
      {"T", "14:03:09"},
      {"M/d/y", "4/7/25"},
  };
  for (const Case& c : cases) EXPECT_EQ(dt.Format(c.pattern), c.expected) << c.pattern;
  EXPECT_EQ(DateTime(2025, 1, 5, 0, 7, 0).Format("h:mm tt"), "12:07 AM");
  EXPECT_EQ(DateTime(2025, 1, 5, 12, 0, 0).Format("ss.F|ss.FFF"), "00|00");  // an empty F drops its point
  EXPECT_EQ(DateTime::MinValue().ToString(), "01/01/0001 00:00:00");
  EXPECT_EQ(DateTime(2025, 4, 7, 8, 0, 0).ToString(), "04/07/2025 08:00:00");
  EXPECT_THROW(dt.Format("q"), FormatError);
  EXPECT_EQ(FormatString("{0:dd.MM.yyyy} - {1:dd.MM.yyyy}", DateTime(2025, 12, 1), DateTime(2025, 12, 8)),
            "01.12.2025 - 08.12.2025");
}

TEST(DateTimeTest, ParseExactTakesOnlyTheWholePattern) {
  struct Case {
    const char* text;
    const char* pattern;
    std::optional<DateTime> expected;
  };
  // dd wants two digits while d takes one, so 7.12.2025 fails the first pattern and fits the
  // second. Date parts the pattern leaves out become 1 and a missing time becomes midnight.
  // Two-digit years are given a century: 25 is 2025, 99 is 1999. Text that does not fit, or a date
  // that does not exist, gives nullopt.
  const std::vector<Case> cases{
      {"07.12.2025", "dd.MM.yyyy", DateTime(2025, 12, 7)},
      {"7.12.2025", "dd.MM.yyyy", std::nullopt},
      {"7.12.2025", "d.M.yyyy", DateTime(2025, 12, 7)},
      {"31.02.2025", "dd.MM.yyyy", std::nullopt},
      {"29.02.2024", "dd.MM.yyyy", DateTime(2024, 2, 29)},
      {"07.12.2025 ", "dd.MM.yyyy", std::nullopt},
      {"07-12-2025", "dd.MM.yyyy", std::nullopt},
      {"Mon 07.04.2025 14:03:09", "ddd dd.MM.yyyy HH:mm:ss", DateTime(2025, 4, 7, 14, 3, 9)},
      {"Tue 07.04.2025 14:03:09", "ddd dd.MM.yyyy HH:mm:ss", std::nullopt},  // wrong weekday
      {"2:03 PM", "h:mm tt", DateTime(1, 1, 1, 14, 3, 0)},
      {"12:00 AM", "h:mm tt", DateTime(1, 1, 1, 0, 0, 0)},
      {"07 apr 25", "dd MMM yy", DateTime(2025, 4, 7)},
      {"1 January 99", "d MMMM yy", DateTime(1999, 1, 1)},
      {"14:03:09.5", "HH:mm:ss.f", DateTime(1, 1, 1, 14, 3, 9, 500)},
      {"day 07", "'day' dd", DateTime(1, 1, 7)},
  };
  for (const Case& c : cases) EXPECT_EQ(DateTime::ParseExact(c.text, c.pattern), c.expected) << c.text;
}

TEST(TimeSpanTest, ComponentsAndText) {
  const TimeSpan span(1, 2, 3, 4, 500);
  EXPECT_EQ(span.Days(), 1);
  EXPECT_EQ(span.Hours(), 2);
  EXPECT_EQ(span.Milliseconds(), 500);
  EXPECT_EQ(span.ToString(), "1.02:03:04.5000000");
  EXPECT_EQ(span.ToString("g"), "1:2:03:04.5");
  EXPECT_EQ(span.ToString("G"), "1:02:03:04.5000000");
  EXPECT_EQ(span.ToString("hh\\:mm\\:ss"), "02:03:04");
  EXPECT_EQ(span.ToString("d'd 'hh'h'"), "1d 02h");
  EXPECT_EQ(TimeSpan(0, 0, 5).ToString(), "00:00:05");
  const TimeSpan back = -TimeSpan::FromMinutes(90);
  EXPECT_EQ(back.ToString(), "-01:30:00");
  // Each component carries the sign: minus 90 minutes is -1 hour and -30 minutes, not -2 hours and
  // 30 minutes.
  EXPECT_EQ(back.Hours(), -1);
  EXPECT_EQ(back.Minutes(), -30);
  EXPECT_DOUBLE_EQ(back.TotalHours(), -1.5);
  EXPECT_EQ(back.Duration(), TimeSpan::FromMinutes(90));
  EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000);
  EXPECT_EQ(TimeSpan::FromDays(1.5), TimeSpan(1, 12, 0, 0));
  EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::overflow_error);
  EXPECT_EQ(FormatString("{0}", TimeSpan(0, 1, 5)), "00:01:05");
}

}  // namespace
}  // namespace tarn::engine
