// The number formats of Format.h ("F", "N", "D", "X", "P", custom patterns) and their
// allocation-free forms into a caller's buffer.

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/text/Format.h"
#include "engine/text/internal/Decimal.h"

namespace tarn::engine {

using text_detail::Custom;
using text_detail::Decimal;
using text_detail::ExactDecimal;
using text_detail::FixedText;
using text_detail::FormatIntegral;
using text_detail::IntegerDecimal;
using text_detail::Magnitude;
using text_detail::NonFinite;

std::string FormatF(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  return FixedText(ExactDecimal(value), decimals, false);
}

std::string FormatN(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  return FixedText(ExactDecimal(value), decimals, true);
}

// The sign travels apart from the digits, since Magnitude drops it, and the value never passes
// through a double, which could not hold every long long beyond 2^53.
std::string FormatN0Integer(long long value) { return FormatIntegral(value < 0, Magnitude(value), "N0"); }

std::string FormatD(long long value, int width) {
  // A negative width counts as 0 and one above 999 as 999, so the format string built here is
  // always "D" and one to three digits.
  return FormatIntegral(value < 0, Magnitude(value), "D" + std::to_string(std::clamp(width, 0, 999)));
}

std::string FormatX(unsigned long long value, int width, bool upper) {
  // Sixteen hexadecimal digits are the most a 64-bit value can take, so to_chars cannot run out of
  // room and its error code needs no check.
  std::array<char, 20> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  std::string digits(buffer.data(), r.ptr);
  // to_chars writes lower-case letters. Only 'a' to 'f' are moved by 32, as the characters '0' to
  // '9' sort below 'a'.
  if (upper)
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c >= 'a' ? c - 32 : c; });
  // The signed comparison makes a zero or negative width pad nothing; the cast to std::size_t
  // below is reached only with a positive width. Digits beyond the width are kept: 0x1234 with
  // width 2 stays "1234".
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

std::string FormatP(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  Decimal d = ExactDecimal(value);
  // Moving the point two places turns 0.125 into 12.5 without touching its digits, so rounding
  // still sees the exact value.
  if (!d.zero()) d.pointPos += 2;  // exact, unlike multiplying by 100
  return FixedText(d, decimals, true) + " %";
}

std::string FormatCustom(double value, std::string_view pattern) {
  if (auto named = NonFinite(value)) return *named;
  return Custom(ExactDecimal(value), pattern);
}

std::string FormatCustom(long long value, std::string_view pattern) {
  Decimal d = IntegerDecimal(Magnitude(value));
  d.negative = value < 0;
  return Custom(d, pattern);
}

// ---- numbers into a buffer ----------------------------------------------------

namespace {

std::size_t CopyOut(std::span<char> out, std::string_view text) {
  // Text that does not fit leaves `out` untouched instead of being cut short.
  if (text.size() > out.size()) return 0;
  std::copy(text.begin(), text.end(), out.begin());
  return text.size();
}

// Every decimal digit of a finite, non-negative double ("0.1000000000000000055511..."),
// in `buffer`: the same exact expansion the rounding above works on.
std::string_view ExactFixedText(double magnitude, std::array<char, 1500>& buffer) {
  int fractionDigits = 0;
  if (magnitude != 0.0) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // The fraction lies in [0.5, 1), so scaling by 2^53 gives a whole number that holds every
    // significant bit: magnitude = mantissa * 2^(exponent - 53).
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    // The lowest set bit has the weight 2^(exponent - 53 + trailing zeros), and a lowest bit of
    // 2^-k needs exactly k decimal places. For 0.125 the exponent is -2 and the mantissa 2^52, so
    // -(-2 - 53 + 52) = 3 places. The smallest double needs 1074, which the buffer holds.
    fractionDigits = std::max(0, -(exponent - 53 + std::countr_zero(mantissa)));
  }
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, fractionDigits);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// Writes the exact digits `exact` ("123.456...", no sign) rounded to `decimals`
// fractional digits (an exact half away from zero), with at least `minInteger` integer
// digits, as FixedText and ApplySection do. `signedZero`: a negative value that
// rounds to zero keeps its "-". The characters written (0 when they do not fit in
// `out`), or nothing when the digits are beyond the scratch space.
std::optional<std::size_t> WriteFixed(std::span<char> out, bool negative, std::string_view exact,
                                      int decimals, int minInteger, bool signedZero) {
  // Integer text has no point; find then gives npos, the whole text is the integer part and the
  // fraction is empty.
  const std::size_t point = exact.find('.');
  std::string_view whole = exact.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : exact.substr(point + 1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  const auto kept = static_cast<std::size_t>(std::max(0, decimals));
  // A leading slot takes the carry of rounding up ("999.5" -> "1000").
  std::array<char, 1400> digits;
  // The digits are held without the point, so a carry runs from the fraction straight into the
  // integer part.
  const std::size_t count = 1 + whole.size() + kept;
  if (count > digits.size()) return std::nullopt;
  digits[0] = '0';
  std::copy(whole.begin(), whole.end(), digits.begin() + 1);
  for (std::size_t i = 0; i < kept; ++i)
    digits[1 + whole.size() + i] = i < fraction.size() ? fraction[i] : '0';
  // The first dropped digit decides alone because `exact` is the full expansion: 2.675 begins
  // 2.67499, so two decimals drop a '4' and keep 2.67, while 0.125 drops a '5' and becomes 0.13.
  if (kept < fraction.size() && fraction[kept] >= '5') {
    // The '0' in slot 0 guarantees that this walk over nines stops. With 0.96875 and one decimal,
    // "09" becomes "10", which is 1.0.
    std::size_t i = count;
    while (digits[--i] == '9') digits[i] = '0';
    ++digits[i];
  }
  const std::size_t integerEnd = 1 + whole.size();
  std::size_t first = 0;
  while (first < integerEnd && digits[first] == '0') ++first;
  // Tested after rounding, so -0.004 with two decimals counts as zero: "-0.00" with `signedZero`,
  // "0.00" without.
  const bool zero =
      first == integerEnd &&
      std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(integerEnd),
                  digits.begin() + static_cast<std::ptrdiff_t>(count), [](char c) { return c == '0'; });
  const bool sign = negative && (signedZero || !zero);
  const std::size_t integerDigits = integerEnd - first;
  // An integer part of zero has no digits left here, so its "0" comes from this padding. With
  // `minInteger` 3, 7 gets two zeros: "007".
  const std::size_t padding = integerDigits < static_cast<std::size_t>(std::max(0, minInteger))
                                  ? static_cast<std::size_t>(minInteger) - integerDigits
                                  : 0;
  const std::size_t total = (sign ? 1 : 0) + padding + integerDigits + (kept > 0 ? 1 + kept : 0);
  // Checked before the first write, so `out` is either filled with the full text or left
  // unchanged. This is a real 0, not nullopt, so callers do not format again.
  if (total > out.size()) return std::size_t{0};
  char* at = out.data();
  if (sign) *at++ = '-';
  at = std::fill_n(at, padding, '0');
  at = std::copy(digits.begin() + static_cast<std::ptrdiff_t>(first),
                 digits.begin() + static_cast<std::ptrdiff_t>(integerEnd), at);
  if (kept > 0) {
    *at++ = '.';
    std::copy(digits.begin() + static_cast<std::ptrdiff_t>(integerEnd),
              digits.begin() + static_cast<std::ptrdiff_t>(count), at);
  }
  return total;
}

// A custom pattern of zeros with an optional fraction of zeros ("0", "000", "0.00"):
// its integer and fraction digit counts.
bool ZerosPattern(std::string_view pattern, int& integerDigits, int& fractionDigits) {
  const std::size_t point = pattern.find('.');
  const std::string_view whole = pattern.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
  auto zeros = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
  };
  // Rejects "", ".00" and "0."; a second point or a ';' fails the zeros test. The output counts
  // are set only on success.
  if (whole.empty() || !zeros(whole) ||
      (point != std::string_view::npos && (fraction.empty() || !zeros(fraction))))
    return false;
  integerDigits = static_cast<int>(whole.size());
  fractionDigits = static_cast<int>(fraction.size());
  return true;
}

}  // namespace

std::size_t FormatFTo(std::span<char> out, double value, int decimals) {
  if (auto named = NonFinite(value)) return CopyOut(out, *named);
  std::array<char, 1500> buffer;
  // 999 decimals and the 309 integer digits of the largest double fit the scratch.
  return WriteFixed(out, std::signbit(value), ExactFixedText(std::fabs(value), buffer),
                    std::clamp(decimals, 0, 999), 1, true)
      .value_or(0);
}

std::size_t FormatCustomTo(std::span<char> out, double value, std::string_view pattern) {
  int integerDigits = 0, fractionDigits = 0;
  // Non-finite values must leave here, since the digit expansion below works only on finite ones.
  if (!std::isfinite(value) || !ZerosPattern(pattern, integerDigits, fractionDigits))
    return CopyOut(out, FormatCustom(value, pattern));
  std::array<char, 1500> buffer;
  const auto n = WriteFixed(out, std::signbit(value), ExactFixedText(std::fabs(value), buffer),
                            fractionDigits, integerDigits, false);
  // Only a pattern too long for the scratch digits gives nullopt and takes the allocating path; a
  // 0 for a short `out` is returned as it is.
  return n ? *n : CopyOut(out, FormatCustom(value, pattern));
}

std::size_t FormatCustomTo(std::span<char> out, long long value, std::string_view pattern) {
  int integerDigits = 0, fractionDigits = 0;
  if (!ZerosPattern(pattern, integerDigits, fractionDigits))
    return CopyOut(out, FormatCustom(value, pattern));
  std::array<char, 24> buffer;
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), Magnitude(value));
  // The text has no point, so WriteFixed fills the fraction with zeros and never rounds: -7 under
  // "00.00" gives "-07.00".
  const auto n = WriteFixed(out, value < 0,
                            std::string_view(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())),
                            fractionDigits, integerDigits, false);
  return n ? *n : CopyOut(out, FormatCustom(value, pattern));
}

}  // namespace tarn::engine
