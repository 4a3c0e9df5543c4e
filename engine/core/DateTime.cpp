/*
 * Calendar arithmetic, Unix-time conversion and text formatting for a value made of a tick count
 * from 0001-01-01 and a kind (UTC, local or neither). Year, month and day are not stored; they are
 * worked out from the ticks through std::chrono on request. The Add methods shown here end in
 * AddTicks, which checks the range, except the month and year ones, which rebuild the date from
 * its calendar parts. Format expands a one-letter pattern into a full one, then walks that letter
 * by letter. The kind decides whether a conversion shifts the ticks and which zone suffix is
 * printed.
 */
#include "engine/core/DateTime.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/internal/DateText.h"
#include "engine/device/internal/ClockState.h"
#include "engine/text/Format.h"

namespace tarn::engine {

using namespace clock_detail;
using namespace date_detail;

namespace {

// Both ends are valid: tick 0 and MaxTicks itself pass.
void CheckTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("DateTime out of range");
}

std::chrono::year_month_day CivilDate(std::int64_t ticks) {
  // sys_days counts from 1970-01-01, so the day count from year 1 is rebased first. Ticks are
  // never negative here, so the division drops the time of day and cannot round a date upwards.
  const auto days = ticks / TimeSpan::TicksPerDay - kDaysBeforeUnixEpoch;
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

// The sign is taken before the split into hours, so -30 minutes keeps it and gives "-00:30". With
// -330, digits 1 gives "-5", 2 gives "-05" and 3 or more "-05:30".
std::string OffsetText(int minutes, int digits) {
  std::string out = minutes < 0 ? "-" : "+";
  const int magnitude = std::abs(minutes);
  out += Padded(magnitude / 60, digits >= 2 ? 2 : 1);
  if (digits >= 3) out += ":" + Padded(magnitude % 60, 2);
  return out;
}

// The r and u patterns print GMT and Z as quoted literals without any shift, so a local value must
// be converted to UTC before it is formatted with them. U shares F's pattern; Format does its
// conversion.
std::string_view StandardPattern(char letter) {
  switch (letter) {
    case 'd':
      return "MM/dd/yyyy";
    case 'D':
      return "dddd, dd MMMM yyyy";
    case 'f':
      return "dddd, dd MMMM yyyy HH:mm";
    case 'F':
    case 'U':
      return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g':
      return "MM/dd/yyyy HH:mm";
    case 'G':
      return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M':
      return "MMMM dd";
    case 'o':
    case 'O':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 'r':
    case 'R':
      return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
    case 's':
      return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't':
      return "HH:mm";
    case 'T':
      return "HH:mm:ss";
    case 'u':
      return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
    case 'y':
    case 'Y':
      return "yyyy MMMM";
    default:
      throw FormatError(std::string("unknown date format \"") + letter + "\"");
  }
}

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) { CheckTicks(ticks); }

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : ticks_(TicksOfDate(year, month, day)), kind_(kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind)
    : DateTime(year, month, day, hour, minute, second, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : ticks_(TicksOfDate(year, month, day) + TicksOfTime(hour, minute, second, millisecond)), kind_(kind) {}

bool DateTime::IsLeapYear(int year) { return std::chrono::year{year}.is_leap(); }

int DateTime::DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) throw std::out_of_range("DateTime: no such month");
  constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t milliseconds) {
  // The limits are divided rather than the input multiplied, so a huge argument is rejected before
  // the multiplication below could overflow.
  if (milliseconds < -kTicksAtUnixEpoch / TimeSpan::TicksPerMillisecond ||
      milliseconds > (MaxTicks - kTicksAtUnixEpoch) / TimeSpan::TicksPerMillisecond)
    throw std::out_of_range("DateTime: Unix time out of range");
  return DateTime(kTicksAtUnixEpoch + milliseconds * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixTimeSeconds(std::int64_t seconds) {
  if (seconds < -kTicksAtUnixEpoch / TimeSpan::TicksPerSecond ||
      seconds > (MaxTicks - kTicksAtUnixEpoch) / TimeSpan::TicksPerSecond)
    throw std::out_of_range("DateTime: Unix time out of range");
  return DateTime(kTicksAtUnixEpoch + seconds * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

int DateTime::Year() const { return static_cast<int>(CivilDate(ticks_).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).day())); }

// Counts from 1: 1 February is 31 whole days after 1 January and gives 32.
int DateTime::DayOfYear() const {
  return static_cast<int>((ticks_ - TicksOfDate(Year(), 1, 1)) / TimeSpan::TicksPerDay) + 1;
}

// Sunday is 0, which is also how Format indexes kDayNames: tick 0 gives 1 (Monday), and six days
// later (6 + 1) % 7 gives 0.
engine::DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Add(TimeSpan span) const { return AddTicks(span.Ticks()); }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
  // Compares against the room left on either side instead of adding first, so the sum cannot
  // overflow.
  if (ticks > MaxTicks - ticks_ || ticks < -ticks_) throw std::out_of_range("DateTime out of range");
  return DateTime(ticks_ + ticks, kind_);
}

DateTime DateTime::AddMilliseconds(double ms) const {
  return AddTicks(ScaledTicks(ms, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double s) const { return AddTicks(ScaledTicks(s, TimeSpan::TicksPerSecond)); }
DateTime DateTime::AddMinutes(double m) const { return AddTicks(ScaledTicks(m, TimeSpan::TicksPerMinute)); }
DateTime DateTime::AddHours(double h) const { return AddTicks(ScaledTicks(h, TimeSpan::TicksPerHour)); }
DateTime DateTime::AddDays(double d) const { return AddTicks(ScaledTicks(d, TimeSpan::TicksPerDay)); }

DateTime DateTime::AddMonths(int months) const {
  const auto date = CivilDate(ticks_);
  // Months are counted from year 0, so a carry over the year's end needs no special case. 31
  // January 2024 plus one month: 2024 * 12 + 0 + 1 = 24289, which splits into year 2024 and month
  // 2.
  const long long total = static_cast<long long>(static_cast<int>(date.year())) * 12 +
                          (static_cast<unsigned>(date.month()) - 1) + months;
  // Rounds down for negative totals too, which keeps the month below within 1 to 12.
  const long long year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12) + 1;
  if (year < 1 || year > 9999) throw std::out_of_range("DateTime out of range");
  // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
  // February. The time of day is added back unchanged.
  const int day = std::min(static_cast<int>(static_cast<unsigned>(date.day())),
                           DaysInMonth(static_cast<int>(year), month));
  return DateTime(TicksOfDate(static_cast<int>(year), month, day) + ticks_ % TimeSpan::TicksPerDay, kind_);
}

// The day is clamped as in AddMonths, so 29 February 2024 plus one year is 28 February 2025.
DateTime DateTime::AddYears(int years) const { return AddMonths(years * 12); }

// A value of neither kind is taken as UTC here but as local time in ToUniversalTime, so calling
// both on it does not round-trip its meaning. Near the ends of the range the shift can throw from
// AddTicks.
DateTime DateTime::ToLocalTime() const {
  if (kind_ == DateTimeKind::Local) return *this;
  return SpecifyKind(AddTicks(OffsetTicks()), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  return SpecifyKind(AddTicks(-OffsetTicks()), DateTimeKind::Utc);
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
  const std::int64_t ticks = ToUniversalTime().Ticks() - kTicksAtUnixEpoch;
  const std::int64_t ms = ticks / TimeSpan::TicksPerMillisecond;
  return ms - (ticks % TimeSpan::TicksPerMillisecond < 0 ? 1 : 0);  // floor, for dates before 1970
}

std::int64_t DateTime::ToUnixTimeSeconds() const {
  const std::int64_t ticks = ToUniversalTime().Ticks() - kTicksAtUnixEpoch;
  // Rounds down like the millisecond version: one tick before 1970 gives -1, not 0.
  return ticks / TimeSpan::TicksPerSecond - (ticks % TimeSpan::TicksPerSecond < 0 ? 1 : 0);
}

std::string DateTime::Format(std::string_view pattern) const {
  if (pattern.empty()) pattern = "G";
  // A single character is always a standard format; to print a lone custom token, prefix it with a
  // percent sign, as in "%d". The expanded patterns are longer than one character, so the
  // recursion stops after one level.
  if (pattern.size() == 1) {
    const std::string_view expanded = StandardPattern(pattern[0]);
    return pattern[0] == 'U' ? ToUniversalTime().Format(expanded) : Format(expanded);
  }
  const auto date = CivilDate(ticks_);
  const int year = static_cast<int>(date.year());
  const int month = static_cast<int>(static_cast<unsigned>(date.month()));
  const int day = static_cast<int>(static_cast<unsigned>(date.day()));
  const int hour = Hour();
  // The callback gets a letter and its run length, and returns how many pattern characters it
  // used; 0 means the letter is not a token here.
  return WalkPattern(pattern, [&](char c, std::size_t run, std::string& out) -> std::size_t {
    const int width = static_cast<int>(run);
    switch (c) {
      case 'd':
        // One or two letters print the number, three the name's first three letters, four or more
        // the full name; months work alike.
        if (run <= 2)
          out += Padded(day, width);
        else
          out += run == 3 ? kDayNames[static_cast<std::size_t>(DayOfWeek())].substr(0, 3)
                          : kDayNames[static_cast<std::size_t>(DayOfWeek())];
        return run;
      case 'M':
        if (run <= 2)
          out += Padded(month, width);
        else
          out += run == 3 ? kMonthNames[static_cast<std::size_t>(month - 1)].substr(0, 3)
                          : kMonthNames[static_cast<std::size_t>(month - 1)];
        return run;
      case 'y':
        out += run <= 2 ? Padded(year % 100, width) : Padded(year, width);
        return run;
      case 'H':
        out += Padded(hour, std::min(width, 2));
        return run;
      case 'h':
        // Midnight and noon both print 12, and 13 prints 1.
        out += Padded(hour % 12 == 0 ? 12 : hour % 12, std::min(width, 2));
        return run;
      case 'm':
        out += Padded(Minute(), std::min(width, 2));
        return run;
      case 's':
        out += Padded(Second(), std::min(width, 2));
        return run;
      case 't':
        out += run == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
        return run;
      case 'g':
        out += "A.D.";
        return run;
      case 'f':
      case 'F': {
        if (run > 7) throw FormatError("too many fraction digits in \"" + std::string(pattern) + "\"");
        std::string digits = FractionDigits(ticks_).substr(0, run);
        // F drops trailing zeros, so .120 under "FFF" prints "12". When no digit is left, the dot
        // already written goes too: "ss.FFF" on a whole second prints only the seconds.
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += digits;
        return run;
      }
      case 'z':
        out += OffsetText(kind_ == DateTimeKind::Utc ? 0 : CurrentOffsetMinutes(), width);
        return run;
      // A value of neither kind prints nothing, so the text does not claim a zone.
      case 'K':
        if (kind_ == DateTimeKind::Utc)
          out += "Z";
        else if (kind_ == DateTimeKind::Local)
          out += OffsetText(CurrentOffsetMinutes(), 3);
        return 1;  // one token per letter
      case '%':
        return 1;  // "%d": one token on its own
      default:
        return 0;
    }
  });
}

// Carries three fraction digits where the "o" format carries seven, so anything finer than a
// millisecond is cut off. The suffix follows the same rule as K.
std::string DateTime::ToIso8601() const {
  std::string out = Format("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fff");
  if (kind_ == DateTimeKind::Utc)
    out += "Z";
  else if (kind_ == DateTimeKind::Local)
    out += OffsetText(CurrentOffsetMinutes(), 3);
  return out;
}

std::string FormatValue(const DateTime& value, std::string_view fmt) { return value.Format(fmt); }

}  // namespace tarn::engine
