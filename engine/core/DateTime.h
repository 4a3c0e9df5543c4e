#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/TimeSpan.h"

namespace tarn::engine {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A calendar date and time of day in ticks of 100 ns since 0001-01-01 00:00 in the
// proleptic Gregorian calendar, up to 9999-12-31, with a kind that says whether it
// is UTC, local (the current application's clock zone) or unspecified. Comparison
// and subtraction use the ticks alone, whatever the kinds.
class DateTime {
 public:
  static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

  constexpr DateTime() = default;
  // Throws std::out_of_range outside [0, MaxTicks].
  explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  // Throws std::out_of_range for a date or time that does not exist.
  DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second,
           DateTimeKind kind = DateTimeKind::Unspecified);
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
           DateTimeKind kind = DateTimeKind::Unspecified);

  static DateTime MinValue() { return DateTime(); }
  static DateTime MaxValue() { return DateTime(MaxTicks); }
  static DateTime UnixEpoch() { return DateTime(1970, 1, 1, DateTimeKind::Utc); }
  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);
  static DateTime SpecifyKind(const DateTime& value, DateTimeKind kind) {
    return DateTime(value.ticks_, kind);
  }
  static DateTime FromUnixTimeMilliseconds(std::int64_t milliseconds);
  static DateTime FromUnixTimeSeconds(std::int64_t seconds);

  std::int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
  int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
  int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
  int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
  int DayOfYear() const;
  engine::DayOfWeek DayOfWeek() const;
  // Midnight of the same day, same kind.
  DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

  // Each throws std::out_of_range when the result leaves the calendar's range. The
  // fractional ones round to the nearest tick.
  DateTime Add(TimeSpan span) const;
  DateTime AddTicks(std::int64_t ticks) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddHours(double hours) const;
  DateTime AddDays(double days) const;
  // Keeps the day of month where it exists, else the month's last day (31 Jan + 1 = 28/29 Feb).
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const;

  DateTime operator+(TimeSpan span) const { return Add(span); }
  DateTime operator-(TimeSpan span) const { return Add(-span); }
  TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }
  bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
  std::strong_ordering operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

  // Milliseconds of the instant after ToUniversalTime (so an unspecified value counts
  // as local), floored for moments before 1970.
  std::int64_t ToUnixTimeMilliseconds() const;
  std::int64_t ToUnixTimeSeconds() const;
  // A UTC value moved into the current application's zone (offset 0 without one); a
  // local one as it is; an unspecified one is taken as UTC.
  DateTime ToLocalTime() const;
  // A local value moved to UTC; a UTC one as it is; an unspecified one is taken as local.
  DateTime ToUniversalTime() const;

  // Custom patterns (d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss,
  // f.. F.., t tt, z zz zzz, K, ':' '/', quoted or escaped literals) or one of the
  // standard letters d D f F g G M o r s t T u y, in the invariant culture. Throws
  // FormatError for an unknown standard letter.
  std::string Format(std::string_view pattern) const;
  // The invariant general form "MM/dd/yyyy HH:mm:ss".
  std::string ToString() const { return Format("G"); }
  // "2025-04-07T14:03:09.000Z" for UTC, "...+02:00" for local, no suffix otherwise.
  std::string ToIso8601() const;

  // "yyyy-MM-dd[(T| )HH:mm[:ss[.fffffff]]][Z|±HH:MM|±HHMM|±HH]". A 'Z' gives UTC; an
  // offset gives the same instant as local time in the clock's zone; neither gives
  // an unspecified value.
  static std::optional<DateTime> ParseIso8601(std::string_view text);
  // The whole text against a custom pattern (tokens as Format; d, M, H, h, m, s take
  // one or two digits, doubled tokens exactly two, yyyy four, yy 2000-2049 / 1950-1999).
  static std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);
  // ISO-8601, then the invariant general forms "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
  // "M/d/yyyy h:mm:ss tt" and "M/d/yyyy".
  static std::optional<DateTime> TryParse(std::string_view text);

 private:
  std::int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// Composite-format hook: FormatString("{0:dd.MM.yyyy}", date).
std::string FormatValue(const DateTime& value, std::string_view fmt);

}  // namespace tarn::engine
