/*
 * Tests the simulated wall clock and the date type it hands out. The clock's time is a start
 * moment plus the real time of the frames run so far, and a zone offset turns it into local time,
 * so tests set a start or offset, run frames and compare. The offset also affects parsing and
 * conversion of dates, which is why the text tests set it first. Clock settings belong to the
 * current application.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/text/Format.h"
#include "tarn_test/AppFixture.h"

namespace tarn::engine {

namespace {

using test::AppFixture;

class ClockTest : public AppFixture {};

TEST_F(ClockTest, StartsAtAFixedMomentAndMovesWithRealTimeOnly) {
  EXPECT_EQ(Clock::UtcNow(), DateTime(2025, 1, 1, DateTimeKind::Utc));
  EXPECT_EQ(Clock::UtcNow().Kind(), DateTimeKind::Utc);
  Clock::SetStartUtc(DateTime(2025, 4, 7, 23, 59, 59, DateTimeKind::Utc));
  Frames(60, 1.0F / 60.0F);
  // Sixty frames of 1/60 s make one second and carry 23:59:59 over midnight. 1/60 has no exact
  // float value, so the sum is held only to within a millisecond.
  EXPECT_LT(std::llabs((Clock::UtcNow() - DateTime(2025, 4, 8)).Ticks()), TimeSpan::TicksPerMillisecond);
  EXPECT_EQ(Clock::Today(), DateTime(2025, 4, 8));

  // The game's time scale does not stop the wall clock.
  const DateTime before = Clock::UtcNow();
  Time::SetTimeScale(0.0F);
  // Thirty frames of 0.1 s still add 3 s although scaled game time stands still.
  Frames(30, 0.1F);
  EXPECT_NEAR((Clock::UtcNow() - before).TotalSeconds(), 3.0, 1e-3);
}

TEST_F(ClockTest, TimeZoneOffsetMakesLocalTime) {
  Clock::SetStartUtc(DateTime(2025, 4, 7, 23, 30, 0, DateTimeKind::Utc));
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 7, 23, 30, 0));
  // 23:30 plus 120 minutes is 01:30 on the next day, so Today must follow the local date and not
  // the UTC one.
  Clock::SetTimeZoneOffsetMinutes(120);
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 8, 1, 30, 0));
  EXPECT_EQ(Clock::Now().Kind(), DateTimeKind::Local);
  EXPECT_EQ(Clock::Today(), DateTime(2025, 4, 8));
  EXPECT_EQ(Clock::UtcOffset(), TimeSpan(2, 0, 0));
  EXPECT_EQ(Clock::Now().ToUniversalTime(), Clock::UtcNow());
  EXPECT_EQ(Clock::Now().ToUnixTimeMilliseconds(), Clock::UtcNow().ToUnixTimeMilliseconds());
  // Minus 330 minutes is five and a half hours back, from 23:30 to 18:00 on the same day.
  Clock::SetTimeZoneOffsetMinutes(-330);
  EXPECT_EQ(Clock::Now(), DateTime(2025, 4, 7, 18, 0, 0));
  // An offset of 900 minutes is refused by throwing, and the offset set before stays in force.
  EXPECT_THROW(Clock::SetTimeZoneOffsetMinutes(15 * 60), std::out_of_range);
  EXPECT_EQ(Clock::TimeZoneOffsetMinutes(), -330);
}

TEST_F(ClockTest, JumpsKeepMovingFromTheNewMoment) {
  Frames(100, 0.05F);  // 5 s in
  // Jumping keeps the elapsed time and moves the start instead: with 5 s already run, a now of
  // 12:00:00 puts the start at 11:59:55. Later frames then go on from the new moment.
  Clock::SetNowUtc(DateTime(2030, 6, 1, 12, 0, 0, DateTimeKind::Utc));
  EXPECT_EQ(Clock::UtcNow(), DateTime(2030, 6, 1, 12, 0, 0));
  EXPECT_LT(std::llabs((Clock::StartUtc() - DateTime(2030, 6, 1, 11, 59, 55)).Ticks()),
            TimeSpan::TicksPerMillisecond);
  Frames(20, 0.05F);
  EXPECT_NEAR((Clock::UtcNow() - DateTime(2030, 6, 1, 12, 0, 0)).TotalSeconds(), 1.0, 1e-3);

  Clock::SetTimeZoneOffsetMinutes(60);
  // Takes local time, so the offset of 60 minutes is subtracted and 08:00 is stored as 07:00 UTC.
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

  // An empty expected value means the text must be refused; kind is then not looked at.
  struct Case {
    const char* text;
    std::optional<DateTime> expected;
    DateTimeKind kind;
  };
  // A text with an offset is converted to the clock's zone, two hours ahead: 09:33:09-0430 is
  // 14:03:09 UTC and so 16:03:09 local. Seven fraction digits are whole ticks, so .1234567 adds
  // 1234567 of them. Refused are a one-digit month, a day or hour that does not exist, trailing
  // text, a cut-off offset and empty text.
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
    // Checked apart because equality of two dates ignores their kind.
    EXPECT_EQ(parsed->Kind(), c.kind);
  }
  // One date of each kind goes to text and back. The local one returns unchanged because the
  // offset is the same for writing and reading, and the 456 ms fit the three digits written.
  for (const DateTime& dt : {utc, utc.ToLocalTime(), DateTime(2025, 4, 7, 1, 2, 3, 456)}) {
    const auto back = DateTime::ParseIso8601(dt.ToIso8601());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, dt);
    EXPECT_EQ(back->Kind(), dt.Kind());
  }
  // Slashed dates are read month first, so 04/07 is 7 April.
  EXPECT_EQ(DateTime::TryParse("04/07/2025 14:03:09"), DateTime(2025, 4, 7, 14, 3, 9));
  EXPECT_EQ(DateTime::TryParse(DateTime::MinValue().ToString()), DateTime::MinValue());
  EXPECT_EQ(DateTime::TryParse("4/7/2025 2:03:09 PM"), DateTime(2025, 4, 7, 14, 3, 9));
  EXPECT_EQ(DateTime::TryParse("2025-04-07T14:03:09Z"), utc);
  EXPECT_EQ(DateTime::TryParse("yesterday"), std::nullopt);
}

TEST_F(ClockTest, SimulatedClockStateLine) {
  Clock::SetStartUtc(DateTime(2025, 4, 7, 14, 3, 9, DateTimeKind::Utc));
  // The 0.## pattern drops unused decimals, so a scale of 1 prints without a point.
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
  // The scope on a ended with its block, so b is current here and must still have the default
  // start and offset.
  Application::Scope s(b);
  EXPECT_EQ(Clock::UtcNow(), Clock::DefaultStartUtc());
  EXPECT_EQ(Clock::TimeZoneOffsetMinutes(), 0);
}

}  // namespace
}  // namespace tarn::engine
