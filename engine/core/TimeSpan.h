#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::engine {

// A signed duration in ticks of 100 ns.
class TimeSpan {
 public:
  static constexpr std::int64_t TicksPerMillisecond = 10'000;
  static constexpr std::int64_t TicksPerSecond = 1000 * TicksPerMillisecond;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  explicit constexpr TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
  TimeSpan(int hours, int minutes, int seconds);
  TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0);

  static constexpr TimeSpan Zero() { return TimeSpan(0); }
  static constexpr TimeSpan FromTicks(std::int64_t ticks) { return TimeSpan(ticks); }
  // Rounded to the nearest tick; throws std::overflow_error beyond the range.
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromMinutes(double minutes);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);

  constexpr std::int64_t Ticks() const { return ticks_; }
  // Components, truncated toward zero (negative for a negative span).
  int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
  int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
  int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }
  int Milliseconds() const { return static_cast<int>((ticks_ / TicksPerMillisecond) % 1000); }
  double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
  TimeSpan Duration() const { return TimeSpan(ticks_ < 0 ? -ticks_ : ticks_); }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
  TimeSpan& operator+=(TimeSpan o) {
    ticks_ += o.ticks_;
    return *this;
  }
  TimeSpan& operator-=(TimeSpan o) {
    ticks_ -= o.ticks_;
    return *this;
  }
  // NOLINTNEXTLINE(modernize-use-nullptr): no pointer here; the check misreads the defaulted comparison
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // "[-][d.]hh:mm:ss[.fffffff]".
  std::string ToString() const;
  // "c", "g", "G", or custom tokens d..dddddddd, h, hh, m, mm, s, ss, f.., F.. with
  // quoted or escaped literals; custom patterns show the magnitude.
  std::string ToString(std::string_view format) const;

 private:
  std::int64_t ticks_ = 0;
};

// Composite-format hook: FormatString("{0:c}", span).
std::string FormatValue(const TimeSpan& value, std::string_view fmt);

}  // namespace tarn::engine
