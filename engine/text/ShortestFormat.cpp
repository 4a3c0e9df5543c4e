// The shortest text that reads back to the same number (the "R" format).

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "engine/text/Format.h"
#include "engine/text/internal/Decimal.h"

namespace tarn::engine {

namespace {

// Lays shortest digits out as the runtime's "R": fixed point unless the exponent is
// beyond max(digit count, precision) or below -4, then "d.dddE+XX".
std::string LayoutShortest(std::string_view scientific, int precision) {
  // Takes the scientific form of to_chars, such as "-1.2345e+03", and depends on the 'e' being
  // there; infinities and NaN must be dealt with before the call.
  std::string_view text = scientific;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  // from_chars reads a '-' but not a '+', so the plus sign is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // For "1.2345e+03" the digits are "12345" and scale is 4, which puts the point after "1234".
  const int scale = exponent + 1;  // digits before the point
  std::string out = negative ? "-" : "";
  // Negative zero keeps its sign and comes out as "-0".
  if (digits == "0") return out + "0";
  const int count = static_cast<int>(digits.size());
  // With precision 15, 1e14 has scale 15 and is written out in full, while 1e15 has scale 16 and
  // becomes "1E+15". At the small end 0.0001 (scale -3) stays fixed and 0.00001 becomes "1E-05".
  if (scale > std::max(count, precision) || scale < -3) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const std::string exp = std::to_string(std::abs(exponent));
    if (exp.size() < 2) out.push_back('0');
    out += exp;
    return out;
  }
  // Example: 0.0012 has digits "12" and scale -2, so two zeros go between "0." and the digits.
  if (scale <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-scale), '0');
    out += digits;
  } else if (scale >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(scale - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(scale));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(scale));
  }
  return out;
}

}  // namespace

std::string ToStringShortest(double value) {
  // Infinity and NaN have no exponent for LayoutShortest to find, so they return early.
  if (auto named = text_detail::NonFinite(value)) return *named;
  std::array<char, 64> buffer{};
  const auto r =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  return LayoutShortest(std::string_view(buffer.data(), r.ptr), 15);
}

// to_chars gets the float itself, since the shortest digits depend on the type: 0.1F gives "0.1",
// but widened to double it would need many more digits.
std::string ToStringShortest(float value) {
  if (auto named = text_detail::NonFinite(static_cast<double>(value))) return *named;
  std::array<char, 64> buffer{};
  const auto r =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  return LayoutShortest(std::string_view(buffer.data(), r.ptr), 7);
}

}  // namespace tarn::engine
