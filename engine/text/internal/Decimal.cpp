/*
 * Turns numbers into exact decimal digits and lays those digits out as fixed-point or
 * custom-pattern text. ExactDecimal and IntegerDecimal build a Decimal without losing anything,
 * and RoundTo later cuts it to the decimals wanted, so rounding happens on true digits and not on
 * a binary approximation. FixedText writes the result directly. Custom splits the pattern into
 * sections, picks one by sign and zero, and ApplySection walks it twice: first to measure it, then
 * to write it.
 */
#include "engine/text/internal/Decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace tarn::engine::text_detail {

namespace {

// Restores the form the other functions rely on: no trailing zeros, and a zero with no digits and
// pointPos 0.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.pointPos = 0;
}

}  // namespace

// Needs a finite value; the sign of negative zero is kept.
Decimal ExactDecimal(double value) {
  Decimal d;
  d.negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return d;
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  // frexp gives a fraction in [0.5, 1), and a double has 53 significant bits, so the scaled value
  // is a whole number and the cast is exact.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  // The exponent of the lowest set bit. For 0.375 (0.75 x 2^-1) the mantissa ends in 51 zero bits,
  // so this is -1 - 53 + 51 = -3.
  const int lowestBit = exponent - 53 + std::countr_zero(mantissa);
  // A lowest bit of 2^-n needs exactly n decimals, so to_chars prints the full expansion and
  // rounds nothing: three decimals for 0.375.
  const int fractionDigits = std::max(0, -lowestBit);
  std::array<char, 1500> buffer;  // not cleared: only what to_chars wrote is read
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, fractionDigits);
  // The digits without the point, in place: "0.00125" becomes "000125".
  char* end = result.ptr;
  char* point = std::find(buffer.data(), end, '.');
  const auto wholeSize = static_cast<int>(point - buffer.data());
  // Copying forward is valid for this overlap because the destination lies before the source.
  if (point != end) end = std::copy(point + 1, end, point);
  const std::string_view all(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  // A non-zero digit must exist, as zero returned early.
  const std::size_t firstNonZero = all.find_first_not_of('0');
  // For "000125" the whole part has size 1 and the first non-zero digit is at 3, so pointPos is
  // -2: 0.125 x 10^-2.
  d.pointPos = wholeSize - static_cast<int>(firstNonZero);
  d.digits.assign(all.substr(firstNonZero));
  StripTrailingZeros(d);
  return d;
}

Decimal IntegerDecimal(unsigned long long magnitude) {
  Decimal d;
  if (magnitude == 0) return d;
  // The largest 64-bit value has 20 digits.
  std::array<char, 20> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
  d.digits.assign(std::string_view(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())));
  // Set before the zeros are stripped, since they count towards the magnitude: 1200 becomes "12"
  // with pointPos 4.
  d.pointPos = static_cast<int>(d.digits.size());
  StripTrailingZeros(d);
  return d;
}

namespace {

// Rounds the magnitude half away from zero and leaves the sign alone, even when the result is
// zero. Example: 9.996 to two decimals keeps "999", rounds up through the nines to "000", gains a
// '1' in front and a higher pointPos, and is stripped to "1" with pointPos 2, which is 10.
void RoundTo(Decimal& d, int decimals) {
  if (d.zero()) return;
  const long long keep = static_cast<long long>(d.pointPos) + decimals;
  if (keep >= static_cast<long long>(d.digits.size())) return;
  // The first digit lies beyond the place that decides the rounding, so the value is under a tenth
  // of the last unit kept and becomes zero.
  if (keep < 0) {
    d.digits.clear();
    d.pointPos = 0;
    return;
  }
  const auto k = static_cast<std::size_t>(keep);
  // One digit settles it: the digits are exact, so '5' already means a half or more.
  const bool up = d.digits[k] >= '5';
  d.digits.shrink(k);
  if (up) {
    std::size_t i = k;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    // Either all kept digits were nines or none were kept; 0.6 to no decimals takes this path and
    // becomes 1.
    if (i == 0) {
      d.digits.push_front('1');
      ++d.pointPos;
    } else {
      ++d.digits[i - 1];
    }
  }
  StripTrailingZeros(d);
}

// The integer digits without leading zeros ("" for a value below 1).
std::string IntegerDigits(const Decimal& d) {
  // Zeros stripped earlier are put back up to the point: "12" with pointPos 4 gives "1200".
  if (d.pointPos <= 0) return {};
  std::string out(d.digits.view().substr(
      0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.pointPos))));
  out.append(static_cast<std::size_t>(d.pointPos) - out.size(), '0');
  return out;
}

// Index 0 is the first place after the point. Positions outside the stored digits read as '0',
// which supplies both the zeros after the point in 0.0012 and any padding at the end.
char FractionDigit(const Decimal& d, int index) {
  const long long at = static_cast<long long>(d.pointPos) + index;
  if (at < 0 || at >= static_cast<long long>(d.digits.size())) return '0';
  return d.digits[static_cast<std::size_t>(at)];
}

std::string Grouped(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: "1234567" gives
    // "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace

std::string FixedText(Decimal d, int decimals, bool group) {
  decimals = std::clamp(decimals, 0, 999);
  RoundTo(d, decimals);
  std::string whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  // The sign survives rounding to zero: -0.001 with two decimals gives "-0.00".
  std::string out = d.negative ? "-" : "";
  out += group ? Grouped(whole) : whole;
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < decimals; ++i) out.push_back(FractionDigit(d, i));
  }
  return out;
}

std::optional<std::string> NonFinite(double value) {
  if (std::isnan(value)) return std::string("NaN");
  if (std::isinf(value)) return std::string(value < 0 ? "-Infinity" : "Infinity");
  return std::nullopt;
}

namespace {

// ---- custom patterns ----------------------------------------------------------

// At most three: positive, negative and zero.
struct SectionList {
  std::array<std::string_view, 3> at;
  std::size_t size = 0;
  void push_back(std::string_view section) { at[size++] = section; }
};

// The pattern's sections, split at ';' outside quotes; what follows a third ';' is ignored.
SectionList Sections(std::string_view pattern) {
  SectionList out;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '\\') {
      // Skips the escaped character, so "\;" does not end a section.
      ++i;
    } else if (c == ';') {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
      if (out.size == out.at.size()) return out;
    }
  }
  // The loop returns as soon as three sections are stored, so there is still room for this one.
  out.push_back(pattern.substr(start));
  return out;
}

// What one section asks for, measured before any output because the first placeholder must already
// know how many follow it.
struct PatternShape {
  int integerPlaceholders = 0;
  int minIntegerDigits = 0;  // placeholders from the first '0' to the point
  int maxFractionDigits = 0;
  int minFractionDigits = 0;  // up to the last '0' after the point
  bool grouping = false;
  int scaleThousands = 0;
  int percent = 0;
};

// Calls `literal(text)` for literal runs and `token(c)` for '0', '#', '.', ',' in order.
template <class Literal, class Token>
void WalkPattern(std::string_view section, Literal&& literal, Token&& token) {
  // Shared by Analyse and ApplySection, so both see the same placeholders in the same order.
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = section.find(c, i + 1);
      // An unclosed quote runs to the end of the section.
      const std::size_t stop = end == std::string_view::npos ? section.size() : end;
      literal(section.substr(i + 1, stop - i - 1));
      i = stop;
    } else if (c == '\\') {
      if (i + 1 < section.size()) literal(section.substr(++i, 1));
    } else if (c == '0' || c == '#' || c == '.' || c == ',') {
      token(c);
    } else {
      literal(section.substr(i, 1));
    }
  }
}

// A comma's meaning depends on what follows, so commas are held in pendingCommas: a later digit
// placeholder makes them grouping ("#,##0"), while the point or the end makes each one a division
// by a thousand ("0,,").
PatternShape Analyse(std::string_view section) {
  PatternShape shape;
  bool afterPoint = false;
  bool seenZero = false;
  int pendingCommas = 0;
  int fractionIndex = 0;
  auto literal = [&](std::string_view text) {
    if (text == "%") ++shape.percent;
  };
  auto token = [&](char c) {
    // After the point only digit placeholders count; commas and further points are ignored.
    if (afterPoint) {
      if (c == '0' || c == '#') {
        ++fractionIndex;
        shape.maxFractionDigits = fractionIndex;
        if (c == '0') shape.minFractionDigits = fractionIndex;
      }
      return;
    }
    switch (c) {
      case '0':
      case '#':
        if (pendingCommas > 0 && shape.integerPlaceholders > 0) shape.grouping = true;
        pendingCommas = 0;
        ++shape.integerPlaceholders;
        if (c == '0') seenZero = true;
        // After the first '0', a '#' counts too: "#0##" requires three digits.
        if (seenZero) ++shape.minIntegerDigits;
        break;
      case ',':
        if (shape.integerPlaceholders > 0) ++pendingCommas;
        break;
      case '.':
        afterPoint = true;
        shape.scaleThousands = pendingCommas;
        pendingCommas = 0;
        break;
      default:
        break;
    }
  };
  WalkPattern(section, literal, token);
  if (!afterPoint) shape.scaleThousands = pendingCommas;
  return shape;
}

std::string ApplySection(Decimal d, std::string_view section, bool writeSign) {
  const PatternShape shape = Analyse(section);
  // Scaling just moves the point, and it comes before rounding so that the decimals apply to the
  // scaled number: 0.25 with "0%" goes from pointPos 0 to 2 and prints "25%"; 1234567 with "0,,"
  // goes from 7 to 1 and prints "1".
  d.pointPos += 2 * shape.percent - 3 * shape.scaleThousands;
  // A zero must not keep the shift, or IntegerDigits would fill it with zeros.
  if (d.zero()) d.pointPos = 0;
  RoundTo(d, shape.maxFractionDigits);

  std::string whole = IntegerDigits(d);
  // Without a '0' placeholder nothing is padded, so 0.5 under "#.##" has no whole part and prints
  // ".5".
  if (static_cast<int>(whole.size()) < shape.minIntegerDigits)
    whole.insert(0, static_cast<std::size_t>(shape.minIntegerDigits) - whole.size(), '0');
  std::string fraction;
  for (int i = 0; i < shape.maxFractionDigits; ++i) fraction.push_back(FractionDigit(d, i));
  // Only places asked for with '#' lose their trailing zeros.
  while (static_cast<int>(fraction.size()) > shape.minFractionDigits && fraction.back() == '0')
    fraction.pop_back();

  std::string out;
  // Written before any literal, so -5 under "$0" gives "-$5"; a value that rounded to zero gets no
  // sign.
  if (writeSign && d.negative && !d.zero()) out.push_back('-');
  const int total = static_cast<int>(whole.size());
  int placeholder = 0;  // integer placeholders met so far
  int fractionOut = 0;
  bool afterPoint = false;
  auto emitDigit = [&](int index) {  // index into `whole`
    out.push_back(whole[static_cast<std::size_t>(index)]);
    // Commas are placed by distance from the last whole digit, whatever literals stand in between.
    const int fromRight = total - 1 - index;
    if (shape.grouping && fromRight > 0 && fromRight % 3 == 0) out.push_back(',');
  };
  auto literal = [&](std::string_view text) { out.append(text); };
  auto token = [&](char c) {
    if (c == ',') return;
    if (c == '.') {
      afterPoint = true;
      // With no fraction digits left the point is dropped as well: 3 under "0.##" prints "3".
      if (!fraction.empty()) out.push_back('.');
      return;
    }
    if (afterPoint) {
      if (fractionOut < static_cast<int>(fraction.size()))
        out.push_back(fraction[static_cast<std::size_t>(fractionOut)]);
      ++fractionOut;
      return;
    }
    // Placeholder k of n stands for the digit n-1-k places from the right; the first
    // one also takes every digit beyond the placeholders.
    const int fromRight = shape.integerPlaceholders - 1 - placeholder;
    // Example: 12345 under "00-0" has three placeholders, so the first writes "12" and then its
    // own "3"; the others add "4" and "5", giving "1234-5".
    if (placeholder == 0)
      for (int i = 0; i < total - shape.integerPlaceholders; ++i) emitDigit(i);
    const int index = total - 1 - fromRight;
    // The index is negative when the number has fewer digits than placeholders; that placeholder
    // writes nothing.
    if (index >= 0) emitDigit(index);
    ++placeholder;
  };
  WalkPattern(section, literal, token);
  return out;
}

}  // namespace

std::string Custom(const Decimal& value, std::string_view pattern) {
  const SectionList list = Sections(pattern);
  const auto& sections = list.at;
  if (list.size == 1) return ApplySection(value, sections[0], true);
  // The negative section carries its own sign; an empty one falls back to the first.
  std::size_t chosen = 0;
  // From here there are at least two sections.
  if (value.negative && !value.zero() && !sections[1].empty()) chosen = 1;
  if (value.zero() && list.size == 3 && !sections[2].empty()) chosen = 2;
  // A trial rounding on a copy: -0.001 under "0.00;(0.00);none" picks the negative section, rounds
  // to zero there, and so moves to the third.
  Decimal rounded = value;
  RoundTo(rounded, Analyse(sections[chosen]).maxFractionDigits);
  if (rounded.zero() && list.size == 3 && !sections[2].empty()) chosen = 2;
  // Passes the unrounded value, as ApplySection scales and rounds for itself. The minus sign is
  // written only with the first section, which includes a negative value that fell back to it.
  return ApplySection(value, sections[chosen], chosen == 0);
}

}  // namespace tarn::engine::text_detail
