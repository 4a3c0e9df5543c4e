/*
 * Converts dates, times of day and fractional units into tick counts, and supplies the text
 * helpers that WalkPattern and its token callbacks build on. The tick functions throw before
 * computing when their input is out of range. The pattern helpers work by index and keep no state.
 */
#include "engine/core/internal/DateText.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/core/DateTime.h"
#include "engine/text/Format.h"

namespace tarn::engine::date_detail {

std::int64_t TicksOfDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DateTime::DaysInMonth(year, month))
    throw std::out_of_range("DateTime: no such date");
  // The day count is negative before 1970, so the offset makes 0001-01-01 come out as tick 0:
  // -719162 + 719162.
  const std::chrono::sys_days days{std::chrono::year{year} / month / day};
  return (days.time_since_epoch().count() + kDaysBeforeUnixEpoch) * TimeSpan::TicksPerDay;
}

std::int64_t TicksOfTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    throw std::out_of_range("DateTime: no such time of day");
  return hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
         second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

std::int64_t ScaledTicks(double value, std::int64_t ticksPerUnit) {
  const double ticks = value * static_cast<double>(ticksPerUnit);
  // The bound lies just below 2^63, about 9.22e18, so llround cannot overflow; NaN and infinity
  // throw here too.
  if (!std::isfinite(ticks) || std::fabs(ticks) >= 9.2e18)
    throw std::overflow_error("time value out of range");
  return std::llround(ticks);
}

std::string Padded(long long value, int width) { return FormatD(value, width); }

std::string FractionDigits(std::int64_t ticks) { return Padded(ticks % TimeSpan::TicksPerSecond, 7); }

std::size_t RunLength(std::string_view pattern, std::size_t at) {
  std::size_t n = 1;
  while (at + n < pattern.size() && pattern[at + n] == pattern[at]) ++n;
  return n;
}

std::size_t AppendLiteral(std::string_view pattern, std::size_t at, std::string& out) {
  const char c = pattern[at];
  if (c == '\\') {
    if (at + 1 < pattern.size()) out.push_back(pattern[at + 1]);
    return at + 1;
  }
  std::size_t i = at + 1;
  for (; i < pattern.size() && pattern[i] != c; ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    out.push_back(pattern[i]);
  }
  // Without a closing quote this is pattern.size(); the caller's + 1 then still ends its loop.
  return i;
}

}  // namespace tarn::engine::date_detail
