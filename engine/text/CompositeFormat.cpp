// The composite formatter ("{0,-8:n0}") and the format strings of its arguments.

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <variant>

#include "engine/text/Format.h"
#include "engine/text/internal/Decimal.h"

namespace tarn::engine {

using text_detail::FormatIntegral;
using text_detail::Magnitude;
using text_detail::NonFinite;

namespace {

// A parsed standard format: "n0" is letter 'n' with precision 0, while "n" leaves -1 so that each
// letter can choose its own default.
struct StandardFormat {
  char letter = 0;
  int precision = -1;  // -1 when not given
};

// A standard format is one letter with up to nine digits; anything else is custom.
std::optional<StandardFormat> ParseStandard(std::string_view fmt) {
  // One letter and nine digits at most keep the precision within an int.
  if (fmt.empty() || fmt.size() > 10) return std::nullopt;
  const char letter = fmt.front();
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  StandardFormat out{letter, -1};
  if (fmt.size() > 1) {
    int precision = 0;
    const auto r = std::from_chars(fmt.data() + 1, fmt.data() + fmt.size(), precision);
    // The digits must reach the end: "D5x" stops at the x and is therefore treated as a custom
    // format.
    if (r.ec != std::errc() || r.ptr != fmt.data() + fmt.size()) return std::nullopt;
    out.precision = precision;
  }
  return out;
}

// Marked noreturn so that the formatters may end in this call without returning a string.
[[noreturn]] void Unsupported(std::string_view fmt, std::string_view kind) {
  throw FormatError("format \"" + std::string(fmt) + "\" does not apply to " + std::string(kind));
}

}  // namespace

namespace text_detail {

// Sign and magnitude come apart so that one function serves signed and unsigned values, including
// the lowest long long, whose magnitude 2^63 does not fit its own type. An empty format gives
// plain digits, a standard one goes through the switch, and the rest goes to Custom.
std::string FormatIntegral(bool negative, unsigned long long magnitude, std::string_view fmt) {
  const auto decimal = [&] {
    Decimal d = IntegerDecimal(magnitude);
    d.negative = negative;
    return d;
  };
  std::string plain = (negative ? "-" : "") + std::to_string(magnitude);
  if (fmt.empty()) return plain;
  const auto standard = ParseStandard(fmt);
  if (!standard) return Custom(decimal(), fmt);
  const int p = standard->precision;
  // Hexadecimal shows the stored bits, not a sign: -1 has magnitude 1, and 0 - 1 wraps to all 64
  // bits set.
  const unsigned long long bits = negative ? 0ULL - magnitude : magnitude;  // two's complement
  switch (standard->letter) {
    case 'D':
    case 'd': {
      std::string digits = std::to_string(magnitude);
      // Zeros go in before the sign, which does not count towards the precision: -42 with "D5"
      // gives "-00042". Without a precision p is -1 and nothing is added.
      if (static_cast<int>(digits.size()) < p)
        digits.insert(0, static_cast<std::size_t>(p) - digits.size(), '0');
      return negative ? "-" + digits : digits;
    }
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      return plain;
    case 'N':
    case 'n':
      // Only a missing precision means 2; an explicit 0, as in "n0", is kept.
      return FixedText(decimal(), p < 0 ? 2 : p, true);
    case 'F':
    case 'f':
      return FixedText(decimal(), p < 0 ? 2 : p, false);
    case 'X':
      return FormatX(bits, std::max(p, 0), true);
    case 'x':
      return FormatX(bits, std::max(p, 0), false);
    case 'P':
    case 'p': {
      Decimal d = decimal();
      // Moving the point two places multiplies by 100 without overflowing a large integer, so 5
      // becomes 500. Zero needs no move.
      if (!d.zero()) d.pointPos += 2;
      return FixedText(d, p < 0 ? 2 : p, true) + " %";
    }
    default:
      Unsupported(fmt, "an integer");
  }
}

}  // namespace text_detail

namespace {

template <class F>
std::string FormatFloating(F value, std::string_view fmt) {
  // Comes before the format is looked at, so NaN and the infinities give their name even with a
  // format that would throw for an ordinary number.
  if (auto named = NonFinite(static_cast<double>(value))) return *named;
  // Passed in its own type: a float widened to double would carry extra digits, 0.1F being about
  // 0.100000001490116.
  if (fmt.empty()) return ToStringShortest(value);
  const auto standard = ParseStandard(fmt);
  if (!standard) return FormatCustom(static_cast<double>(value), fmt);
  const int p = standard->precision;
  switch (standard->letter) {
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      // "G", "G0" and "R5" give the shortest text. "G3" falls through to Unsupported, although
      // integers accept it and ignore the precision.
      if (p <= 0 || standard->letter == 'R' || standard->letter == 'r') return ToStringShortest(value);
      break;
    case 'F':
    case 'f':
      return FormatF(static_cast<double>(value), p < 0 ? 2 : p);
    case 'N':
    case 'n':
      return FormatN(static_cast<double>(value), p < 0 ? 2 : p);
    case 'P':
    case 'p':
      return FormatP(static_cast<double>(value), p < 0 ? 2 : p);
    default:
      break;
  }
  Unsupported(fmt, "a floating-point number");
}

// A positive alignment pads on the left, a negative one on the right: "42" becomes "   42" with 5
// and "42   " with -5. Longer text is never cut.
std::string Align(std::string text, int alignment) {
  const auto width = static_cast<std::size_t>(std::abs(alignment));
  if (text.size() >= width) return text;
  if (alignment > 0) return std::string(width - text.size(), ' ') + text;
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

// Picks the formatter by the type held. The last branch calls the value with the format, so a type
// newly added to value_ must either be callable that way or get its own branch.
std::string FormatArg::Format(std::string_view fmt) const {
  return std::visit(
      [fmt](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, long long>) {
          return FormatIntegral(v < 0, Magnitude(v), fmt);
        } else if constexpr (std::is_same_v<V, unsigned long long>) {
          return FormatIntegral(false, v, fmt);
        } else if constexpr (std::is_same_v<V, double> || std::is_same_v<V, float>) {
          return FormatFloating(v, fmt);
        } else if constexpr (std::is_same_v<V, bool>) {
          return v ? "True" : "False";
        } else if constexpr (std::is_same_v<V, std::string>) {
          return v;  // strings ignore the format
        } else {
          return v(fmt);
        }
      },
      value_);
}

// Copies literal text and replaces each item in one pass. "{0,-8:n0}" splits into index 0,
// alignment -8 and format "n0". An argument may be used more than once or not at all; malformed
// items throw FormatError.
std::string FormatStringArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;  // short texts (a HUD's numbers) stay in the string's own buffer
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        ++i;
        continue;
      }
      throw FormatError("unmatched '}' in \"" + std::string(format) + "\"");
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    // Doubled braces stand for one, so "{{0}}" comes out as "{0}" without touching the arguments.
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    // The first '}' ends the item, so a format inside it cannot contain one.
    const std::size_t close = format.find('}', i);
    if (close == std::string_view::npos) throw FormatError("unclosed '{' in \"" + std::string(format) + "\"");
    std::string_view item = format.substr(i + 1, close - i - 1);
    std::string_view fmt;
    // The colon is split off before the comma is sought, because a format may hold commas itself:
    // in "{0:#,##0}" the comma belongs to the format and is no alignment.
    if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
      fmt = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int alignment = 0;
    if (const std::size_t comma = item.find(','); comma != std::string_view::npos) {
      const auto parsed = ParseInt(item.substr(comma + 1));
      if (!parsed) throw FormatError("bad alignment in \"" + std::string(format) + "\"");
      alignment = *parsed;
      item = item.substr(0, comma);
    }
    const auto index = ParseInt(item);
    // The sign is checked before the cast, which would turn a negative index into a huge one.
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= args.size())
      throw FormatError("argument index out of range in \"" + std::string(format) + "\"");
    out += Align(args[static_cast<std::size_t>(*index)].Format(fmt), alignment);
    // The loop's own increment then steps past the '}'.
    i = close;
  }
  return out;
}

}  // namespace tarn::engine
