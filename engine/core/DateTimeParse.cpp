// Reading dates: ISO-8601, custom patterns and the invariant general forms.

#include <array>
#include <cstdlib>
#include <optional>

#include "engine/core/DateTime.h"
#include "engine/core/internal/DateText.h"
#include "engine/device/internal/ClockState.h"
#include "engine/text/Format.h"

namespace tarn::engine {

using namespace clock_detail;
using namespace date_detail;

namespace {

// A forward-only cursor over the text. A failed Literal or Name leaves the position alone, so a
// caller can try an alternative, while Digits and Fraction keep what they consumed even when they
// come up short. It only views the text, which must outlive it.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
  // Gives '\0' at the end instead of reading past it, so the sign and AM/PM tests simply fail
  // there.
  char peek() const { return done() ? '\0' : text_[at_]; }
  bool Literal(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  // Between min and max decimal digits.
  std::optional<int> Digits(std::size_t min, std::size_t max) {
    int value = 0;
    std::size_t n = 0;
    // Greedy up to max, with no retry at a shorter length: Digits(1, 2) on "123" gives 12 and
    // leaves "3".
    while (n < max && !done() && text_[at_] >= '0' && text_[at_] <= '9') {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++n;
    }
    if (n < min) return std::nullopt;
    return value;
  }
  // The index of the name that the text continues with, case-insensitively.
  template <std::size_t N>
  std::optional<int> Name(const std::array<std::string_view, N>& names, std::size_t length) {
    for (std::size_t i = 0; i < N; ++i) {
      // A length of 0 compares the whole name, any other length just its first letters.
      const std::string_view name = length ? names[i].substr(0, length) : names[i];
      if (text_.size() - at_ >= name.size() &&
          ToLowerInvariant(text_.substr(at_, name.size())) == ToLowerInvariant(name)) {
        at_ += name.size();
        return static_cast<int>(i);
      }
    }
    return std::nullopt;
  }
  // Up to seven fraction digits as ticks.
  std::optional<std::int64_t> Fraction(std::size_t min, std::size_t max) {
    std::int64_t ticks = 0;
    std::size_t n = 0;
    while (n < max && !done() && text_[at_] >= '0' && text_[at_] <= '9') {
      // Digits past the seventh are consumed but not stored, because a tick is 100 ns.
      if (n < 7) ticks = ticks * 10 + (text_[at_] - '0');
      ++at_;
      ++n;
    }
    if (n < min) return std::nullopt;
    // Pads to seven digits so that the value is in ticks: "25" becomes 2,500,000, a quarter of a
    // second.
    for (std::size_t i = n; i < 7; ++i) ticks *= 10;
    return ticks;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Parts that the text does not give keep these defaults, so a pattern with only a time yields
// 0001-01-01 at that time. Ranges are left to Build.
struct Fields {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  std::optional<int> dayOfWeek;
  std::optional<bool> pm;
};

std::optional<DateTime> Build(const Fields& f) {
  // Turns bad fields into nullopt before any ticks are computed. Year and month are tested before
  // they reach DaysInMonth.
  if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DateTime::DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59)
    return std::nullopt;
  int hour = f.hour;
  if (f.pm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 is the first hour of each half: 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    hour = hour % 12 + (*f.pm ? 12 : 0);
  }
  const DateTime value(TicksOfDate(f.year, f.month, f.day) + TicksOfTime(hour, f.minute, f.second, 0) +
                       f.fraction);
  // The weekday is a cross-check and never chooses the date. Its number is an index into
  // kDayNames, so that array must follow DayOfWeek and begin with Sunday.
  if (f.dayOfWeek && static_cast<int>(value.DayOfWeek()) != *f.dayOfWeek) return std::nullopt;
  return value;
}

}  // namespace

std::optional<DateTime> DateTime::ParseIso8601(std::string_view text) {
  // Needs a named local, because the Reader only views it.
  const std::string trimmed = Trim(text);
  Reader in(trimmed);
  Fields f;
  auto year = in.Digits(4, 4);
  if (!year || !in.Literal('-')) return std::nullopt;
  auto month = in.Digits(2, 2);
  if (!month || !in.Literal('-')) return std::nullopt;
  auto day = in.Digits(2, 2);
  if (!day) return std::nullopt;
  f.year = *year;
  f.month = *month;
  f.day = *day;
  // The time is optional, but once a separator is read both hour and minute are required.
  if (in.Literal('T') || in.Literal(' ')) {
    auto hour = in.Digits(2, 2);
    if (!hour || !in.Literal(':')) return std::nullopt;
    auto minute = in.Digits(2, 2);
    if (!minute) return std::nullopt;
    f.hour = *hour;
    f.minute = *minute;
    if (in.Literal(':')) {
      auto second = in.Digits(2, 2);
      if (!second) return std::nullopt;
      f.second = *second;
      if (in.Literal('.')) {
        auto fraction = in.Fraction(1, 9);  // digits past the tick are dropped
        if (!fraction) return std::nullopt;
        f.fraction = *fraction;
      }
    }
  }
  std::optional<DateTime> value = Build(f);
  if (!value) return std::nullopt;
  if (in.done()) return value;
  if (in.Literal('Z') && in.done()) return SpecifyKind(*value, DateTimeKind::Utc);
  const char sign = in.peek();
  if (sign != '+' && sign != '-') return std::nullopt;
  in.Literal(sign);
  auto offsetHours = in.Digits(2, 2);
  if (!offsetHours) return std::nullopt;
  in.Literal(':');
  // Missing minutes count as 0, so "+02" means two hours. The -1 marks digits that did not parse
  // and is rejected by the next test.
  const int offsetMinutes = in.done() ? 0 : in.Digits(2, 2).value_or(-1);
  if (offsetMinutes < 0 || offsetMinutes > 59 || !in.done()) return std::nullopt;
  const int offset = (sign == '-' ? -1 : 1) * (*offsetHours * 60 + offsetMinutes);
  if (std::abs(offset) > kMaxOffsetMinutes) return std::nullopt;
  // Local time is UTC plus the offset, so the offset is subtracted: 14:00+02:00 is 12:00 UTC.
  const std::int64_t utc = value->Ticks() - offset * TimeSpan::TicksPerMinute;
  // An offset can push a valid date off either end, such as 0001-01-01T00:00+01:00, and the
  // constructor would throw there.
  if (utc < 0 || utc > MaxTicks) return std::nullopt;
  return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern) {
  Reader in(text);
  Fields f;
  // Pattern and text advance together in one pass without backtracking. Field tokens end in break,
  // which skips the rest of their run; the literal cases use continue, because they take one
  // character or have moved i themselves.
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const std::size_t run = RunLength(pattern, i);
    std::optional<int> number;
    auto twoDigits = [&] { return run == 1 ? in.Digits(1, 2) : in.Digits(2, 2); };
    switch (c) {
      case 'd':
        if (run <= 2) {
          if (!(number = twoDigits())) return std::nullopt;
          f.day = *number;
        } else {
          if (!(number = in.Name(kDayNames, run == 3 ? 3 : 0))) return std::nullopt;
          f.dayOfWeek = *number;
        }
        break;
      case 'M':
        if (run <= 2) {
          if (!(number = twoDigits())) return std::nullopt;
          f.month = *number;
        } else {
          if (!(number = in.Name(kMonthNames, run == 3 ? 3 : 0))) return std::nullopt;
          // Name gives a zero-based index, while months count from 1.
          f.month = *number + 1;
        }
        break;
      case 'y':
        if (run <= 2) {
          if (!(number = in.Digits(2, 2))) return std::nullopt;
          // A single y also takes exactly two digits. 49 becomes 2049 and 50 becomes 1950.
          f.year = *number + (*number < 50 ? 2000 : 1900);
        } else {
          if (!(number = in.Digits(run, run))) return std::nullopt;
          f.year = *number;
        }
        break;
      case 'H':
      case 'h':
        // H and h fill the same field; only a t marker makes Build hold it to 1-12.
        if (!(number = twoDigits())) return std::nullopt;
        f.hour = *number;
        break;
      case 'm':
        if (!(number = twoDigits())) return std::nullopt;
        f.minute = *number;
        break;
      case 's':
        if (!(number = twoDigits())) return std::nullopt;
        f.second = *number;
        break;
      case 'f':
      case 'F': {
        // f demands exactly as many digits as its run, while F takes up to that many and accepts
        // none, which gives 0 ticks.
        auto fraction = in.Fraction(c == 'f' ? run : 0, run);
        if (!fraction || run > 7) return std::nullopt;
        f.fraction = *fraction;
        break;
      }
      case 't': {
        const char marker = in.peek();
        if (marker != 'A' && marker != 'P' && marker != 'a' && marker != 'p') return std::nullopt;
        in.Literal(marker);
        if (run >= 2 && !in.Literal('M') && !in.Literal('m')) return std::nullopt;
        f.pm = marker == 'P' || marker == 'p';
        break;
      }
      case '%':
        continue;
      case '\'':
      case '"':
      case '\\': {
        std::string literal;
        i = AppendLiteral(pattern, i, literal);
        for (char l : literal)
          if (!in.Literal(l)) return std::nullopt;
        continue;
      }
      default:
        if (!in.Literal(c)) return std::nullopt;
        continue;
    }
    i += run - 1;
  }
  // Leftover text fails the match, which is what lets TryParse tell its patterns apart.
  if (!in.done()) return std::nullopt;
  return Build(f);
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
  if (auto iso = ParseIso8601(text)) return iso;
  const std::string trimmed = Trim(text);
  // "4/7/2025 2:03:09 PM" fails the first pattern on the leftover " PM" and the second on ":09
  // PM", then matches the third as 14:03:09.
  for (std::string_view pattern : {"M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy h:mm:ss tt", "M/d/yyyy"})
    if (auto value = ParseExact(trimmed, pattern)) return value;
  return std::nullopt;
}

}  // namespace tarn::engine
