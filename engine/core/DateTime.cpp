#include "engine/core/DateTime.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/device/Clock.h"
#include "engine/device/internal/ClockState.h"
#include "engine/text/Format.h"

namespace tarn::engine {

namespace {

using namespace clock_detail;

constexpr std::int64_t kDaysBeforeUnixEpoch = 719'162;  // 0001-01-01 to 1970-01-01
constexpr std::int64_t kTicksAtUnixEpoch = kDaysBeforeUnixEpoch * TimeSpan::TicksPerDay;

constexpr std::array<std::string_view, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                    "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonthNames{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};

void CheckTicks(std::int64_t ticks) {
  if (ticks < 0 || ticks > DateTime::MaxTicks) throw std::out_of_range("DateTime out of range");
}

std::int64_t TicksOfDate(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DateTime::DaysInMonth(year, month))
    throw std::out_of_range("DateTime: no such date");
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

std::chrono::year_month_day CivilDate(std::int64_t ticks) {
  const auto days = ticks / TimeSpan::TicksPerDay - kDaysBeforeUnixEpoch;
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

std::int64_t ScaledTicks(double value, std::int64_t ticksPerUnit) {
  const double ticks = value * static_cast<double>(ticksPerUnit);
  if (!std::isfinite(ticks) || std::fabs(ticks) >= 9.2e18)
    throw std::overflow_error("time value out of range");
  return std::llround(ticks);
}

std::string Padded(long long value, int width) { return FormatD(value, width); }

// The seven fraction-of-second digits of a tick count.
std::string FractionDigits(std::int64_t ticks) { return Padded(ticks % TimeSpan::TicksPerSecond, 7); }

std::string OffsetText(int minutes, int digits) {
  std::string out = minutes < 0 ? "-" : "+";
  const int magnitude = std::abs(minutes);
  out += Padded(magnitude / 60, digits >= 2 ? 2 : 1);
  if (digits >= 3) out += ":" + Padded(magnitude % 60, 2);
  return out;
}

std::size_t RunLength(std::string_view pattern, std::size_t at) {
  std::size_t n = 1;
  while (at + n < pattern.size() && pattern[at + n] == pattern[at]) ++n;
  return n;
}

// Appends the literal that starts at `at` (a quote or a backslash) and returns the
// index of its last character.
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
  return i;
}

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

// ---- parsing ------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  bool done() const { return at_ >= text_.size(); }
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
      if (n < 7) ticks = ticks * 10 + (text_[at_] - '0');
      ++at_;
      ++n;
    }
    if (n < min) return std::nullopt;
    for (std::size_t i = n; i < 7; ++i) ticks *= 10;
    return ticks;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

struct Fields {
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;
  std::optional<int> dayOfWeek;
  std::optional<bool> pm;
};

std::optional<DateTime> Build(const Fields& f) {
  if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > DateTime::DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59)
    return std::nullopt;
  int hour = f.hour;
  if (f.pm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (*f.pm ? 12 : 0);
  }
  const DateTime value(TicksOfDate(f.year, f.month, f.day) + TicksOfTime(hour, f.minute, f.second, 0) +
                       f.fraction);
  if (f.dayOfWeek && static_cast<int>(value.DayOfWeek()) != *f.dayOfWeek) return std::nullopt;
  return value;
}

}  // namespace

// ---- TimeSpan -----------------------------------------------------------------

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds)
    : ticks_(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond +
             milliseconds * TicksPerMillisecond) {}

TimeSpan TimeSpan::FromDays(double days) { return TimeSpan(ScaledTicks(days, TicksPerDay)); }
TimeSpan TimeSpan::FromHours(double hours) { return TimeSpan(ScaledTicks(hours, TicksPerHour)); }
TimeSpan TimeSpan::FromMinutes(double minutes) { return TimeSpan(ScaledTicks(minutes, TicksPerMinute)); }
TimeSpan TimeSpan::FromSeconds(double seconds) { return TimeSpan(ScaledTicks(seconds, TicksPerSecond)); }
TimeSpan TimeSpan::FromMilliseconds(double ms) { return TimeSpan(ScaledTicks(ms, TicksPerMillisecond)); }

std::string TimeSpan::ToString() const { return ToString("c"); }

std::string TimeSpan::ToString(std::string_view format) const {
  const bool negative = ticks_ < 0;
  const auto magnitude =
      negative ? 0ULL - static_cast<std::uint64_t>(ticks_) : static_cast<std::uint64_t>(ticks_);
  const auto days = static_cast<long long>(magnitude / TicksPerDay);
  const auto hours = static_cast<long long>(magnitude / TicksPerHour % 24);
  const auto minutes = static_cast<long long>(magnitude / TicksPerMinute % 60);
  const auto seconds = static_cast<long long>(magnitude / TicksPerSecond % 60);
  const auto fraction = static_cast<std::int64_t>(magnitude % TicksPerSecond);
  const std::string sign = negative ? "-" : "";
  if (format.empty() || format == "c" || format == "t" || format == "T") {
    std::string out = sign;
    if (days) out += std::to_string(days) + ".";
    out += Padded(hours, 2) + ":" + Padded(minutes, 2) + ":" + Padded(seconds, 2);
    if (fraction) out += "." + FractionDigits(fraction);
    return out;
  }
  if (format == "g" || format == "G") {
    const bool longForm = format == "G";
    std::string out = sign;
    if (days || longForm) out += std::to_string(days) + ":";
    out += Padded(hours, longForm ? 2 : 1) + ":" + Padded(minutes, 2) + ":" + Padded(seconds, 2);
    std::string digits = FractionDigits(fraction);
    if (!longForm) {
      while (!digits.empty() && digits.back() == '0') digits.pop_back();
    }
    if (!digits.empty()) out += "." + digits;
    return out;
  }
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    const std::size_t run = RunLength(format, i);
    const int width = static_cast<int>(run);
    switch (c) {
      case 'd':
        out += Padded(days, width);
        break;
      case 'h':
        out += Padded(hours, std::min(width, 2));
        break;
      case 'm':
        out += Padded(minutes, std::min(width, 2));
        break;
      case 's':
        out += Padded(seconds, std::min(width, 2));
        break;
      case 'f':
      case 'F': {
        if (run > 7) throw FormatError("too many fraction digits in \"" + std::string(format) + "\"");
        std::string digits = FractionDigits(fraction).substr(0, run);
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
        }
        out += digits;
        break;
      }
      case '\'':
      case '"':
      case '\\':
        i = AppendLiteral(format, i, out);
        continue;
      default:
        out.push_back(c);
        continue;
    }
    i += run - 1;
  }
  return out;
}

// ---- DateTime -----------------------------------------------------------------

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

int DateTime::DayOfYear() const {
  return static_cast<int>((ticks_ - TicksOfDate(Year(), 1, 1)) / TimeSpan::TicksPerDay) + 1;
}

engine::DayOfWeek DateTime::DayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Add(TimeSpan span) const { return AddTicks(span.Ticks()); }

DateTime DateTime::AddTicks(std::int64_t ticks) const {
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
  const long long total = static_cast<long long>(static_cast<int>(date.year())) * 12 +
                          (static_cast<unsigned>(date.month()) - 1) + months;
  const long long year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12) + 1;
  if (year < 1 || year > 9999) throw std::out_of_range("DateTime out of range");
  const int day = std::min(static_cast<int>(static_cast<unsigned>(date.day())),
                           DaysInMonth(static_cast<int>(year), month));
  return DateTime(TicksOfDate(static_cast<int>(year), month, day) + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const { return AddMonths(years * 12); }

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
  return ticks / TimeSpan::TicksPerSecond - (ticks % TimeSpan::TicksPerSecond < 0 ? 1 : 0);
}

std::string DateTime::Format(std::string_view pattern) const {
  if (pattern.empty()) pattern = "G";
  if (pattern.size() == 1) {
    const std::string_view expanded = StandardPattern(pattern[0]);
    return pattern[0] == 'U' ? ToUniversalTime().Format(expanded) : Format(expanded);
  }
  const auto date = CivilDate(ticks_);
  const int year = static_cast<int>(date.year());
  const int month = static_cast<int>(static_cast<unsigned>(date.month()));
  const int day = static_cast<int>(static_cast<unsigned>(date.day()));
  const int hour = Hour();
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const std::size_t run = RunLength(pattern, i);
    const int width = static_cast<int>(run);
    switch (c) {
      case 'd':
        if (run <= 2)
          out += Padded(day, width);
        else
          out += run == 3 ? kDayNames[static_cast<std::size_t>(DayOfWeek())].substr(0, 3)
                          : kDayNames[static_cast<std::size_t>(DayOfWeek())];
        break;
      case 'M':
        if (run <= 2)
          out += Padded(month, width);
        else
          out += run == 3 ? kMonthNames[static_cast<std::size_t>(month - 1)].substr(0, 3)
                          : kMonthNames[static_cast<std::size_t>(month - 1)];
        break;
      case 'y':
        out += run <= 2 ? Padded(year % 100, width) : Padded(year, width);
        break;
      case 'H':
        out += Padded(hour, std::min(width, 2));
        break;
      case 'h':
        out += Padded(hour % 12 == 0 ? 12 : hour % 12, std::min(width, 2));
        break;
      case 'm':
        out += Padded(Minute(), std::min(width, 2));
        break;
      case 's':
        out += Padded(Second(), std::min(width, 2));
        break;
      case 't':
        out += run == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
        break;
      case 'g':
        out += "A.D.";
        break;
      case 'f':
      case 'F': {
        if (run > 7) throw FormatError("too many fraction digits in \"" + std::string(pattern) + "\"");
        std::string digits = FractionDigits(ticks_).substr(0, run);
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
          if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += digits;
        break;
      }
      case 'z':
        out += OffsetText(kind_ == DateTimeKind::Utc ? 0 : CurrentOffsetMinutes(), width);
        break;
      case 'K':
        if (kind_ == DateTimeKind::Utc)
          out += "Z";
        else if (kind_ == DateTimeKind::Local)
          out += OffsetText(CurrentOffsetMinutes(), 3);
        continue;  // one token per letter
      case '%':
        continue;  // "%d": one token on its own
      case '\'':
      case '"':
      case '\\':
        i = AppendLiteral(pattern, i, out);
        continue;
      default:
        out.push_back(c);
        continue;
    }
    i += run - 1;
  }
  return out;
}

std::string DateTime::ToIso8601() const {
  std::string out = Format("yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fff");
  if (kind_ == DateTimeKind::Utc)
    out += "Z";
  else if (kind_ == DateTimeKind::Local)
    out += OffsetText(CurrentOffsetMinutes(), 3);
  return out;
}

std::optional<DateTime> DateTime::ParseIso8601(std::string_view text) {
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
  const int offsetMinutes = in.done() ? 0 : in.Digits(2, 2).value_or(-1);
  if (offsetMinutes < 0 || offsetMinutes > 59 || !in.done()) return std::nullopt;
  const int offset = (sign == '-' ? -1 : 1) * (*offsetHours * 60 + offsetMinutes);
  if (std::abs(offset) > kMaxOffsetMinutes) return std::nullopt;
  const std::int64_t utc = value->Ticks() - offset * TimeSpan::TicksPerMinute;
  if (utc < 0 || utc > MaxTicks) return std::nullopt;
  return DateTime(utc, DateTimeKind::Utc).ToLocalTime();
}

std::optional<DateTime> DateTime::ParseExact(std::string_view text, std::string_view pattern) {
  Reader in(text);
  Fields f;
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
          f.month = *number + 1;
        }
        break;
      case 'y':
        if (run <= 2) {
          if (!(number = in.Digits(2, 2))) return std::nullopt;
          f.year = *number + (*number < 50 ? 2000 : 1900);
        } else {
          if (!(number = in.Digits(run, run))) return std::nullopt;
          f.year = *number;
        }
        break;
      case 'H':
      case 'h':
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
  if (!in.done()) return std::nullopt;
  return Build(f);
}

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
  if (auto iso = ParseIso8601(text)) return iso;
  const std::string trimmed = Trim(text);
  for (std::string_view pattern : {"M/d/yyyy H:mm:ss", "M/d/yyyy H:mm", "M/d/yyyy h:mm:ss tt", "M/d/yyyy"})
    if (auto value = ParseExact(trimmed, pattern)) return value;
  return std::nullopt;
}

std::string FormatValue(const DateTime& value, std::string_view fmt) { return value.Format(fmt); }

std::string FormatValue(const TimeSpan& value, std::string_view fmt) { return value.ToString(fmt); }

}  // namespace tarn::engine
