#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {

// Readable failure messages for the value types.
void PrintTo(const DateTime& value, std::ostream* out) {
  *out << value.Format("o") << " kind " << static_cast<int>(value.Kind());
}
void PrintTo(const TimeSpan& value, std::ostream* out) { *out << value.ToString(); }

namespace {

using test::AppFixture;

TEST(DateTimeTest, CalendarFacts) {
  struct Case {
    int y, m, d;
    DayOfWeek day;
  };
  const std::vector<Case> cases{
      {2025, 4, 7, DayOfWeek::Monday},    {2000, 1, 1, DayOfWeek::Saturday},
      {1970, 1, 1, DayOfWeek::Thursday},  {1, 1, 1, DayOfWeek::Monday},
      {2024, 2, 29, DayOfWeek::Thursday}, {9999, 12, 31, DayOfWeek::Friday},
      {1900, 3, 1, DayOfWeek::Thursday},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DateTime(c.y, c.m, c.d).DayOfWeek(), c.day) << c.y << "-" << c.m << "-" << c.d;

  EXPECT_TRUE(DateTime::IsLeapYear(2000));
  EXPECT_TRUE(DateTime::IsLeapYear(2024));
  EXPECT_FALSE(DateTime::IsLeapYear(1900));
  EXPECT_FALSE(DateTime::IsLeapYear(2100));
  EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DateTime::DaysInMonth(2025, 2), 28);
  EXPECT_EQ(DateTime::DaysInMonth(2025, 4), 30);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
  EXPECT_EQ(DateTime(2025, 4, 7).Ticks(), 638795808000000000LL);

  EXPECT_THROW(DateTime(2025, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2025, 13, 1), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2025, 1, 1, 24, 0, 0), std::out_of_range);
  EXPECT_THROW(DateTime(-1), std::out_of_range);
}

TEST(DateTimeTest, FieldsRoundTripAcrossTheWholeRange) {
  for (std::int64_t day = 0; day < 3'652'059; day += 997) {
    const DateTime dt(day * TimeSpan::TicksPerDay + 123'456'789LL);
    const DateTime rebuilt(dt.Year(), dt.Month(), dt.Day(), dt.Hour(), dt.Minute(), dt.Second(),
                           dt.Millisecond());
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
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 999).AddTicks(5000).ToUnixTimeMilliseconds(), -1);  // floored
  EXPECT_THROW(DateTime::FromUnixTimeMilliseconds(-62135596800001LL), std::out_of_range);
}

TEST(DateTimeTest, CustomAndStandardFormats) {
  const DateTime dt(2025, 4, 7, 14, 3, 9, 123);
  struct Case {
    const char* pattern;
    const char* expected;
  };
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
  EXPECT_EQ(back.Hours(), -1);
  EXPECT_EQ(back.Minutes(), -30);
  EXPECT_DOUBLE_EQ(back.TotalHours(), -1.5);
  EXPECT_EQ(back.Duration(), TimeSpan::FromMinutes(90));
  EXPECT_EQ(TimeSpan::FromSeconds(0.1).Ticks(), 1'000'000);
  EXPECT_EQ(TimeSpan::FromDays(1.5), TimeSpan(1, 12, 0, 0));
  EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::overflow_error);
  EXPECT_EQ(FormatString("{0}", TimeSpan(0, 1, 5)), "00:01:05");
}

class ClockTest : public AppFixture {};

TEST_F(ClockTest, StartsAtAFixedMomentAndMovesWithRealTimeOnly) {
  EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 1, DateTimeKind::Utc));
  EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
  Clock::SetStartUtc(DateTime(2025, 4, 7, 23, 59, 59, DateTimeKind::Utc));
  Frames(60, 1.0F / 60.0F);
  EXPECT_LT(std::llabs((Clock::UtcNow() - DateTime(2025, 4, 8)).Ticks()), TimeSpan::TicksPerMillisecond);
  EXPECT_EQ(Clock::Today(), DateTime(2025, 4, 8));

  // The game's time scale does not stop the wall clock.
  const DateTime before = Clock::UtcNow();
  Time::SetTimeScale(0.0F);
  Frames(30, 0.1F);
  EXPECT_NEAR((Clock::UtcNow() - before).TotalSeconds(), 3.0, 1e-3);
}

TEST_F(ClockTest, TimeZoneOffsetMakesLocalTime) {
  Clock::SetStartUtc(DateTime(2025, 4, 7, 23, 30, 0, DateTimeKind::Utc));
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 7, 23, 30, 0));
  Clock::SetTimeZoneOffsetMinutes(120);
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 8, 1, 30, 0));
  EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(Clock::Today(), DateTime(2025, 4, 8));
  EXPECT_EQ(Clock::UtcOffset(), TimeSpan(2, 0, 0));
  EXPECT_EQ(Clock::Now().ToUniversalTime(), Clock::UtcNow());
  EXPECT_EQ(Clock::Now().ToUnixTimeMilliseconds(), Clock::UtcNow().ToUnixTimeMilliseconds());
  Clock::SetTimeZoneOffsetMinutes(-330);
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 7, 18, 0, 0));
  EXPECT_THROW(Clock::SetTimeZoneOffsetMinutes(15 * 60), std::out_of_range);
  EXPECT_EQ(Clock::TimeZoneOffsetMinutes(), -330);
}

TEST_F(ClockTest, JumpsKeepMovingFromTheNewMoment) {
  Frames(100, 0.05F);  // 5 s in
  Clock::SetNowUtc(DateTime(2030, 6, 1, 12, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(Clock::UtcNow(), DateTime(2030, 6, 1, 12, 0, 0));
  EXPECT_LT(std::llabs((Clock::StartUtc() - DateTime(2030, 6, 1, 11, 59, 55)).Ticks()),
            TimeSpan::TicksPerMillisecond);
  Frames(20, 0.05F);
  EXPECT_NEAR((Clock::UtcNow() - DateTime(2030, 6, 1, 12, 0, 0)).TotalSeconds(), 1.0, 1e-3);

  Clock::SetTimeZoneOffsetMinutes(60);
  Clock::SetNow(DateTime(2030, 6, 1, 8, 0, 0));  // local
  EXPECT_EQ(Clock::UtcNow(), DateTime(2030, 6, 1, 7, 0, 0));
  EXPECT_EQ(Clock::Now(), DateTime(2030, 6, 1, 8, 0, 0));
}

TEST_F(ClockTest, Iso8601TextAndParsing) {
  Clock::SetTimeZoneOffsetMinutes(120);
  const DateTime utc(2025, 4, 7, 14, 3, 9, DateTimeKind::Utc);
  EXPECT_EQ(utc.ToIso8601(), "2025-04-07T14:03:09.000Z");
  EXPECT_EQ(utc.ToLocalTime().ToIso8601(), "2025-04-07T16:03:09.000+02:00");
  EXPECT_EQ(DateTime(2025, 4, 7, 14, 3, 9, 250).ToIso8601(), "2025-04-07T14:03:09.250");
  EXPECT_EQ(utc.ToLocalTime().Format("zzz|zz|z|K"), "+02:00|+02|+2|+02:00");

  struct Case {
    const char* text;
    std::optional<DateTime> expected;
    DateTimeKind kind;
  };
  const std::vector<Case> cases{
      {"2025-04-07T14:03:09.000Z", utc, DateTimeKind::Utc},
      {"2025-04-07T14:03:09Z", utc, DateTimeKind::Utc},
      {"2025-04-07T16:03:09.000+02:00", DateTime(2025, 4, 7, 16, 3, 9), DateTimeKind::Local},
      {"2025-04-07T14:03:09+00:00", DateTime(2025, 4, 7, 16, 3, 9),
       DateTimeKind::Local},  // into the clock's zone
      {"2025-04-07T09:33:09-0430", DateTime(2025, 4, 7, 16, 3, 9), DateTimeKind::Local},
      {"2025-04-07", DateTime(2025, 4, 7), DateTimeKind::Unspecified},
      {"2025-04-07 14:03", DateTime(2025, 4, 7, 14, 3, 0), DateTimeKind::Unspecified},
      {"2025-04-07T14:03:09.1234567", DateTime(2025, 4, 7, 14, 3, 9).AddTicks(1234567),
       DateTimeKind::Unspecified},
      {"2025-4-07", std::nullopt, {}},
      {"2025-02-30", std::nullopt, {}},
      {"2025-04-07T25:00", std::nullopt, {}},
      {"2025-04-07T14:03:09Zjunk", std::nullopt, {}},
      {"2025-04-07T14:03:09+2", std::nullopt, {}},
      {"", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = DateTime::ParseIso8601(c.text);
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (!parsed) continue;
    EXPECT_EQ(*parsed, *c.expected);
    EXPECT_EQ(parsed->Kind(), c.kind);
  }
  for (const DateTime& dt : {utc, utc.ToLocalTime(), DateTime(2025, 4, 7, 1, 2, 3, 456)}) {
    const auto back = DateTime::ParseIso8601(dt.ToIso8601());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dt);
    EXPECT_EQ(back->Kind(), dt.Kind());
  }
  EXPECT_EQ(DateTime::TryParse("04/07/2025 14:03:09"), DateTime(2025, 4, 7, 14, 3, 9));
  EXPECT_EQ(DateTime::TryParse(DateTime::MinValue().ToString()), DateTime::MinValue());
  EXPECT_EQ(DateTime::TryParse("4/7/2025 2:03:09 PM"), DateTime(2025, 4, 7, 14, 3, 9));
  EXPECT_EQ(DateTime::TryParse("2025-04-07T14:03:09Z"), utc);
  EXPECT_EQ(DateTime::TryParse("yesterday"), std::nullopt);
}

TEST_F(ClockTest, SimulatedClockStateLine) {
  Clock::SetStartUtc(DateTime(2025, 4, 7, 14, 3, 9, DateTimeKind::Utc));
  EXPECT_EQ(FormatString("Simulated: {0:ddd dd.MM.yyyy HH:mm:ss} (offset {1}), timeScale: {2:0.##}",
                         Clock::Now(), "none", Time::timeScale()),
            "Simulated: Mon 07.04.2025 14:03:09 (offset none), timeScale: 1");
}

TEST(ClockIsolationTest, EachApplicationHasItsOwnClock) {
  Application a, b;
  {
    Application::Scope s(a);
    Clock::SetStartUtc(DateTime(2030, 1, 1, DateTimeKind::Utc));
    Clock::SetTimeZoneOffsetMinutes(60);
  }
  Application::Scope s(b);
  EXPECT_EQ(Clock::UtcNow(), Clock::DefaultStartUtc());
  EXPECT_EQ(Clock::TimeZoneOffsetMinutes(), 0);
}

}  // namespace
}  // namespace tarn::engine
