/*
 * Builds durations from calendar-like parts or fractional units and turns them into text.
 * Everything is reduced to one signed count of 100 ns ticks, so the constructors and factories
 * differ only in the factor they apply. Formatting splits that count back into days, hours,
 * minutes, seconds and a fraction, then follows a standard layout or walks a custom pattern.
 */
#include "engine/core/TimeSpan.h"

#include <algorithm>

#include "engine/core/internal/DateText.h"
#include "engine/text/Format.h"

namespace tarn::engine {

using namespace date_detail;

TimeSpan::TimeSpan(int hours, int minutes, int seconds) : TimeSpan(0, hours, minutes, seconds, 0) {}

// The parts are summed in 64 bits and need not lie in their usual ranges: 0 days, 0 hours and 90
// minutes give 54,000,000,000 ticks, the same as 1 hour 30 minutes.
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
  // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no positive
  // signed counterpart. For -36 hours the magnitude gives days 1 and hours 36 % 24 = 12, printed
  // as "-1.12:00:00".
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
    // For 1 h 2 min 3.5 s, "g" gives "1:02:03.5", while "G" always shows the days and keeps the
    // zeros: "0:01:02:03.5000000".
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
  // The callback returns how many characters it used, or 0 for one that is no token here. The sign
  // is not written, so -90 minutes under "hh" reads "01".
  return WalkPattern(format, [&](char c, std::size_t run, std::string& out) -> std::size_t {
    const int width = static_cast<int>(run);
    switch (c) {
      case 'd':
        out += Padded(days, width);
        return run;
      case 'h':
        // A longer run is still used up whole but pads to two digits at most; only days follow the
        // full width.
        out += Padded(hours, std::min(width, 2));
        return run;
      case 'm':
        out += Padded(minutes, std::min(width, 2));
        return run;
      case 's':
        out += Padded(seconds, std::min(width, 2));
        return run;
      case 'f':
      case 'F': {
        if (run > 7) throw FormatError("too many fraction digits in \"" + std::string(format) + "\"");
        // Digits are cut, not rounded: a fraction of 1999999 ticks under "ff" gives "19". With 'F'
        // trailing zeros go too, which can leave nothing.
        std::string digits = FractionDigits(fraction).substr(0, run);
        if (c == 'F') {
          while (!digits.empty() && digits.back() == '0') digits.pop_back();
        }
        out += digits;
        return run;
      }
      default:
        return 0;
    }
  });
}

std::string FormatValue(const TimeSpan& value, std::string_view fmt) { return value.ToString(fmt); }

}  // namespace tarn::engine
