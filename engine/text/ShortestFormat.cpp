// The shortest text that reads back to the same number (the "R" format).

#include "engine/text/ShortestFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/text/Format.h"
#include "engine/text/internal/Decimal.h"

namespace tarn::engine {

namespace {

// A bounded writer over a caller's buffer; `overflow` once anything did not fit.
struct Out {
  std::span<char> buffer;
  std::size_t size = 0;
  bool overflow = false;
  void Put(char c) {
    if (size < buffer.size()) {
      buffer[size++] = c;
    } else {
      overflow = true;
    }
  }
  void Put(std::string_view text) {
    for (char c : text) Put(c);
  }
  void Repeat(std::size_t n, char c) {
    for (std::size_t i = 0; i < n; ++i) Put(c);
  }
};

// Lays shortest digits out as the runtime's "R": fixed point unless the exponent is
// beyond max(digit count, precision) or below -4, then "d.dddE+XX".
void LayoutShortest(Out& out, std::string_view scientific, int precision) {
  std::string_view text = scientific;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  // A double's shortest form has at most 17 significant digits.
  std::array<char, 32> digitBuffer{};
  std::size_t count = 0;
  for (char c : mantissa)
    if (c != '.' && count < digitBuffer.size()) digitBuffer[count++] = c;
  while (count > 1 && digitBuffer[count - 1] == '0') --count;
  const std::string_view digits(digitBuffer.data(), count);
  const int scale = exponent + 1;  // digits before the point
  if (negative) out.Put('-');
  if (digits == "0") {
    out.Put('0');
    return;
  }
  const int n = static_cast<int>(count);
  if (scale > std::max(n, precision) || scale < -3) {
    out.Put(digits[0]);
    if (n > 1) {
      out.Put('.');
      out.Put(digits.substr(1));
    }
    out.Put('E');
    out.Put(exponent < 0 ? '-' : '+');
    std::array<char, 8> exp{};
    const auto r = std::to_chars(exp.data(), exp.data() + exp.size(), std::abs(exponent));
    if (r.ptr - exp.data() < 2) out.Put('0');
    out.Put(std::string_view(exp.data(), r.ptr));
    return;
  }
  if (scale <= 0) {
    out.Put("0.");
    out.Repeat(static_cast<std::size_t>(-scale), '0');
    out.Put(digits);
  } else if (scale >= n) {
    out.Put(digits);
    out.Repeat(static_cast<std::size_t>(scale - n), '0');
  } else {
    out.Put(digits.substr(0, static_cast<std::size_t>(scale)));
    out.Put('.');
    out.Put(digits.substr(static_cast<std::size_t>(scale)));
  }
}

template <class F>
std::size_t ShortestTo(std::span<char> buffer, F value, int precision) {
  Out out{buffer};
  if (auto named = text_detail::NonFinite(static_cast<double>(value))) {
    out.Put(*named);
  } else {
    std::array<char, 64> scientific{};
    const auto r = std::to_chars(scientific.data(), scientific.data() + scientific.size(), value,
                                 std::chars_format::scientific);
    LayoutShortest(out, std::string_view(scientific.data(), r.ptr), precision);
  }
  return out.overflow ? 0 : out.size;
}

template <class F>
std::string Shortest(F value, int precision) {
  std::array<char, ShortestTextCapacity> buffer{};
  return std::string(buffer.data(), ShortestTo(buffer, value, precision));
}

}  // namespace

std::string ToStringShortest(double value) { return Shortest(value, 15); }
std::string ToStringShortest(float value) { return Shortest(value, 7); }
std::size_t ToStringShortestTo(std::span<char> out, double value) { return ShortestTo(out, value, 15); }
std::size_t ToStringShortestTo(std::span<char> out, float value) { return ShortestTo(out, value, 7); }

}  // namespace tarn::engine
