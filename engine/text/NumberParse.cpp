// Invariant parsing of numbers.

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/text/Format.h"
#include "engine/text/internal/Ascii.h"

namespace tarn::engine {

namespace {

using text_detail::TrimView;

// Folds only ASCII A to Z by adding 32; bytes outside that range, including UTF-8 ones, must match
// exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y)) return false;
  }
  return true;
}

// Whether an unsigned decimal number text (digits, '.', exponent) is at least 1:
// the power of ten of its first non-zero digit plus the exponent.
bool AtLeastOne(std::string_view text) {
  // Expects text that from_chars has already matched in full, so the characters after 'e' are an
  // optional sign and digits. Example: in "0.00125e3" the point is at 1 and the first non-zero
  // digit at 4, giving power -3; the exponent brings it to 0, so the value (1.25) is at least 1.
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  // A mantissa of zeros only is zero whatever its exponent.
  if (first == std::string_view::npos) return false;
  long long power =
      first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
  if (e != std::string_view::npos) {
    long long exponent = 0;
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // The cap keeps a very long run of exponent digits from overflowing the sum.
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000LL);
    power += negative ? -exponent : exponent;
  }
  return power >= 0;
}

// Returns nothing unless the whole trimmed text is a number. The sign is taken off by hand because
// from_chars refuses a leading '+', and is put back on the result.
template <class F>
std::optional<F> ParseFloating(std::string_view text) {
  text = TrimView(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const F sign = negative ? F(-1) : F(1);
  if (EqualsIgnoreCase(text, "infinity") || text == "\u221E")
    return sign * std::numeric_limits<F>::infinity();
  // The sign has been consumed by now and is dropped here, so "-nan" also gives a plain NaN.
  if (EqualsIgnoreCase(text, "nan")) return std::numeric_limits<F>::quiet_NaN();
  const char first = text.front();
  // from_chars would itself take a '-' or spellings such as "inf"; demanding a digit or point
  // first rejects "--5" and "+-5".
  if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
  F value{};
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Checked before the range error, so trailing characters reject even a number that is out of
  // range.
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  // from_chars reports overflow and underflow with the same code and leaves value untouched, so
  // the text has to tell them apart: "1e999" becomes infinity, "-1e-999" becomes -0.
  if (result.ec == std::errc::result_out_of_range)
    return sign * (AtLeastOne(text) ? std::numeric_limits<F>::infinity() : F(0));
  if (result.ec != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

template <class I>
std::optional<I> ParseInteger(std::string_view text) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // With '+' removed, from_chars would accept a following '-', so "+-5" is refused here.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  I value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }
std::optional<int> ParseInt(std::string_view text) { return ParseInteger<int>(text); }
std::optional<long long> ParseLong(std::string_view text) { return ParseInteger<long long>(text); }

}  // namespace tarn::engine
