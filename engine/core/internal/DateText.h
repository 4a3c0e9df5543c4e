#pragma once

// What TimeSpan and DateTime share: the calendar's tick arithmetic, the invariant
// day and month names, and the one walk of a custom date or time pattern.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/TimeSpan.h"

namespace tarn::engine::date_detail {

inline constexpr std::int64_t kDaysBeforeUnixEpoch = 719'162;  // 0001-01-01 to 1970-01-01
inline constexpr std::int64_t kTicksAtUnixEpoch = kDaysBeforeUnixEpoch * TimeSpan::TicksPerDay;

inline constexpr std::array<std::string_view, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};
inline constexpr std::array<std::string_view, 12> kMonthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Throw std::out_of_range for a date or time of day that does not exist.
std::int64_t TicksOfDate(int year, int month, int day);
std::int64_t TicksOfTime(int hour, int minute, int second, int millisecond);
// `value` units of `ticksPerUnit`, rounded to the nearest tick; throws
// std::overflow_error beyond the tick range.
std::int64_t ScaledTicks(double value, std::int64_t ticksPerUnit);

// At least `width` digits ("D<width>").
std::string Padded(long long value, int width);
// The seven fraction-of-second digits of a tick count.
std::string FractionDigits(std::int64_t ticks);
// How often the character at `at` repeats from there.
std::size_t RunLength(std::string_view pattern, std::size_t at);
// Appends the literal that starts at `at` (a quote or a backslash) and returns the
// index of its last character.
std::size_t AppendLiteral(std::string_view pattern, std::size_t at, std::string& out);

// The one walk of a custom pattern, for DateTime::Format and TimeSpan::ToString:
// quoted ('...', "...") and backslash-escaped literals are copied, and so is every
// character `token` leaves. `token(letter, run, out)` appends what the letter stands
// for and returns how many pattern characters it used (the run of that letter, or 1
// for a letter that is a token on its own), or 0 to leave the letter as a literal.
template <class Token>
std::string WalkPattern(std::string_view pattern, Token&& token) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'' || c == '"' || c == '\\') {
      i = AppendLiteral(pattern, i, out) + 1;
      continue;
    }
    const std::size_t used = token(c, RunLength(pattern, i), out);
    if (used == 0) out.push_back(c);
    i += used == 0 ? 1 : used;
  }
  return out;
}

}  // namespace tarn::engine::date_detail
