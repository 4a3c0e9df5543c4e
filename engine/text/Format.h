#pragma once

// Invariant-culture text: numbers are written and read with "." as the decimal
// separator and "," for digit groups whatever the machine's locale (nothing here
// touches printf, strtod, streams or the C locale).
//
// Rounding of fixed-point and custom formats works on the exact binary value of a
// double, and an exact half rounds away from zero: 2.675 is 2.67499999... so "F2"
// gives "2.67", while 0.125 is exact and gives "0.13".

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/text/Utf8Case.h"

namespace tarn::engine {

// A format string that cannot be applied to its argument, or a malformed composite
// format ("{0" or an index beyond the arguments).
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- numbers ------------------------------------------------------------------

// "F<decimals>": fixed point, no grouping. A negative value that rounds to zero
// keeps its sign ("-0.00"), as the engine's runtime prints it.
std::string FormatF(double value, int decimals);
// "N<decimals>": fixed point with "," between groups of three digits.
std::string FormatN(double value, int decimals = 2);
std::string FormatN0Integer(long long value);
// "n0": 1234567 -> "1,234,567".
template <class T>
requires std::is_arithmetic_v<T> std::string FormatN0(T value) {
  if constexpr (std::is_integral_v<T>) {
    return FormatN0Integer(static_cast<long long>(value));
  } else {
    return FormatN(static_cast<double>(value), 0);
  }
}
// "D<width>": at least `width` digits, padded with zeros after the sign.
std::string FormatD(long long value, int width = 0);
// "X<width>" / "x<width>": hexadecimal of the value's two's-complement bits.
std::string FormatX(unsigned long long value, int width = 0, bool upper = true);
// "P<decimals>": the value times 100 with " %" ("12.50 %").
std::string FormatP(double value, int decimals = 2);
// Custom patterns of '0' (digit or zero), '#' (digit if any), '.', ',' (grouping
// between placeholders, or a scale by 1000 right before the point), '%', quoted or
// backslash-escaped literals and up to three ';' sections (positive;negative;zero).
std::string FormatCustom(double value, std::string_view pattern);
std::string FormatCustom(long long value, std::string_view pattern);

// The same texts written into a caller's buffer, for labels rewritten every frame:
// the number of characters written, or 0 when the text does not fit or is empty (as
// "#" makes of zero); then the string functions above give it. FormatFTo never
// allocates; FormatCustomTo does not for patterns of zeros with an optional fraction
// of zeros ("0", "000", "0.00") and formats other patterns through FormatCustom.
std::size_t FormatFTo(std::span<char> out, double value, int decimals);
std::size_t FormatCustomTo(std::span<char> out, double value, std::string_view pattern);
std::size_t FormatCustomTo(std::span<char> out, long long value, std::string_view pattern);

// The shortest text that reads back to the same value ("R"); what ToString() of a
// number gives: 0.1f -> "0.1", 1e15 -> "1E+15", NaN -> "NaN", -inf -> "-Infinity".
std::string ToStringShortest(double value);
std::string ToStringShortest(float value);

// Invariant parsing: optional surrounding ASCII white space and sign, digits with an
// optional "." and exponent, or "NaN" / "Infinity"; no group separators. Values
// beyond the type's range read as infinity (or zero when too small), integers out of
// range as nothing.
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<long long> ParseLong(std::string_view text);

// ---- bytes --------------------------------------------------------------------

// Standard alphabet with '=' padding.
std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);
// Nothing for text that is not padded Base64; white space is skipped.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
std::optional<std::string> Base64DecodeToString(std::string_view text);

// ---- strings (UTF-8) ----------------------------------------------------------

// ToLowerInvariant and ToUpperInvariant: engine/text/Utf8Case.h.
// ASCII white space.
std::string Trim(std::string_view text);
std::string TrimStart(std::string_view text);
std::string TrimEnd(std::string_view text);
std::vector<std::string> Split(std::string_view text, char separator, bool removeEmpty = false);
// An empty separator gives the whole text as the only part.
std::vector<std::string> Split(std::string_view text, std::string_view separator, bool removeEmpty = false);
std::string Join(std::string_view separator, std::span<const std::string> parts);
inline bool StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
inline bool EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }
inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}
// Every occurrence; throws std::invalid_argument for an empty `from`.
std::string Replace(std::string_view text, std::string_view from, std::string_view to);

// ---- composite formatting -----------------------------------------------------

// A type takes part in FormatString by declaring, in its own namespace,
//   std::string FormatValue(const T& value, std::string_view itemFormat);
template <class T>
concept CustomFormattable = requires(const T& value, std::string_view fmt) {
  { FormatValue(value, fmt) } -> std::convertible_to<std::string>;
};

// One argument of FormatString: a number, a string, a bool or a custom type.
class FormatArg {
 public:
  template <class T>
  requires std::is_integral_v<T> &&(!std::is_same_v<T, bool>)&&(!std::is_same_v<T, char>)
      FormatArg(T v) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      value_ = static_cast<long long>(v);
    } else {
      value_ = static_cast<unsigned long long>(v);
    }
  }
  FormatArg(bool v) : value_(v) {}                               // NOLINT(google-explicit-constructor)
  FormatArg(char v) : value_(std::string(1, v)) {}               // NOLINT(google-explicit-constructor)
  FormatArg(double v) : value_(v) {}                             // NOLINT(google-explicit-constructor)
  FormatArg(float v) : value_(v) {}                              // NOLINT(google-explicit-constructor)
  FormatArg(const char* v) : value_(std::string(v ? v : "")) {}  // NOLINT(google-explicit-constructor)
  FormatArg(std::string_view v) : value_(std::string(v)) {}      // NOLINT(google-explicit-constructor)
  FormatArg(const std::string& v) : value_(v) {}                 // NOLINT(google-explicit-constructor)
  template <CustomFormattable T>
  requires(!std::is_arithmetic_v<T>) FormatArg(const T& v)  // NOLINT(google-explicit-constructor)
      : value_(Custom([v](std::string_view fmt) { return std::string(FormatValue(v, fmt)); })) {}

  // The argument under a format string ("", "n0", "F2", "D2", "0.##", ...).
  std::string Format(std::string_view fmt) const;

 private:
  using Custom = std::function<std::string(std::string_view)>;
  std::variant<long long, unsigned long long, double, float, bool, std::string, Custom> value_;
};

// The composite formatter: "{index[,alignment][:format]}" items, "{{" and "}}" for
// braces. A positive alignment pads on the left, a negative one on the right.
std::string FormatStringArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string FormatString(std::string_view format, const Args&... args) {
  // On the stack: labels format their numbers every frame.
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatStringArgs(format, list);
}

}  // namespace tarn::engine
