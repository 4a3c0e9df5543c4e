/*
 * Turns numbers into text and text back into numbers, and adds Base64, case mapping and small
 * string helpers. Fixed-point, grouped, percent and custom-pattern output first expands the value
 * into exact decimal digits (a Decimal), then rounds those digits and lays them out, so no
 * rounding happens in binary arithmetic. Shortest round-trip output takes its digits from
 * std::to_chars and rearranges them. A composite format string is cut into items, and each item's
 * format goes to the integer or floating-point dispatcher, which picks one of those paths. The
 * functions that write into a caller's buffer repeat the fixed-point path on stack arrays and
 * return 0 when the text does not fit.
 */
#include "engine/text/Format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/text/Utf8.h"

namespace tarn::engine {

namespace {

// ---- exact decimal digits -----------------------------------------------------

// |value| = 0.d1d2d3... x 10^pointPos, with no leading or trailing zero digits
// (zero has no digits). 1234.5 is {"12345", 4}; 0.0012 is {"12", -2}.
//
// The digits live inline: numbers are formatted every frame (a HUD's speed), and the
// exact expansion of a double has at most 767 significant digits.
class DigitString {
 public:
  // Leaves slack above the 767 digits a double can need, so assign() does not cut an exact
  // expansion short.
  static constexpr std::size_t kCapacity = 800;

  DigitString() = default;
  // Copies the used digits alone: the rest of the array is uninitialised, and copying all 800
  // bytes would be wasted work on the by-value Decimal parameters below.
  DigitString(const DigitString& other) : size_(other.size_) {
    std::copy_n(other.data_.data(), size_, data_.data());
  }
  DigitString& operator=(const DigitString& other) {
    size_ = other.size_;
    std::copy_n(other.data_.data(), size_, data_.data());
    return *this;
  }
  ~DigitString() = default;

  // Text longer than the capacity is cut at the end without a signal, so a caller must bring no
  // more than kCapacity digits.
  void assign(std::string_view text) {
    size_ = std::min(text.size(), kCapacity);
    std::copy_n(text.data(), size_, data_.data());
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // Needs at least one digit: on an empty string size_ - 1 wraps round. The same holds for
  // pop_back().
  char back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  void shrink(std::size_t n) { size_ = std::min(size_, n); }
  // Only after a shrink: there is always room for one more.
  void push_front(char c) {
    // The source and target overlap, shifted one place to the right, so the copy has to run from
    // the back; a forward copy would overwrite digits not yet moved.
    std::copy_backward(data_.data(), data_.data() + size_, data_.data() + size_ + 1);
    data_[0] = c;
    ++size_;
  }
  char& operator[](std::size_t i) { return data_[i]; }
  char operator[](std::size_t i) const { return data_[i]; }
  std::string_view view() const { return {data_.data(), size_}; }

 private:
  std::array<char, kCapacity>
      data_;  // NOLINT(cppcoreguidelines-pro-type-member-init): only size_ bytes are read
  std::size_t size_ = 0;
};

// A sign, the digits and the place of the point. Zero is the empty digit string with pointPos 0,
// and code that moves the point has to keep it so. The sign is independent of the digits: a
// negative value rounded to nothing still has `negative` set, and the layout functions decide
// whether to show it.
struct Decimal {
  bool negative = false;
  DigitString digits;
  int pointPos = 0;
  bool zero() const { return digits.empty(); }
};

// Brings the digits back to the form Decimal promises. pointPos counts from the left, so dropping
// zeros at the right leaves it alone: {"1200", 4} becomes {"12", 4}, still 1200. When no digit is
// left the value is zero and pointPos is reset.
void StripTrailingZeros(Decimal& d) {
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  if (d.digits.empty()) d.pointPos = 0;
}

// The exact decimal expansion of a finite double (every double has one: at most
// 1074 fractional digits).
Decimal ExactDecimal(double value) {
  Decimal d;
  // signbit rather than a comparison with zero, so that -0.0 keeps its sign.
  d.negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0.0) return d;
  int exponent = 0;
  const double fraction = std::frexp(magnitude, &exponent);
  // The fraction lies in [0.5, 1) and has at most 53 significant bits, so scaling it by 2^53 gives
  // an exact integer.
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  // The power of two of the lowest set bit. A value whose lowest bit is 2^-n has exactly n decimal
  // fraction digits, so to_chars can be asked for that many and has nothing to round. For 0.75 the
  // exponent is 0 and the mantissa 3 x 2^51, giving 0 - 53 + 51 = -2 and two digits.
  const int lowestBit = exponent - 53 + std::countr_zero(mantissa);
  const int fractionDigits = std::max(0, -lowestBit);
  std::array<char, 1500> buffer;  // not cleared: only what to_chars wrote is read
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, fractionDigits);
  // The digits without the point, in place: "0.00125" becomes "000125".
  char* end = result.ptr;
  // A value without fraction digits is written without a point; find then returns `end`, and the
  // whole text counts as integer digits.
  char* point = std::find(buffer.data(), end, '.');
  const auto wholeSize = static_cast<int>(point - buffer.data());
  if (point != end) end = std::copy(point + 1, end, point);
  const std::string_view all(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  const std::size_t firstNonZero = all.find_first_not_of('0');
  // Leading zeros are dropped and the point moves with them. 0.03125 is "003125" with wholeSize 1
  // and its first non-zero digit at 2, so pointPos is -1 and the digits are "3125". A non-zero
  // digit is sure to exist, since zero returned earlier and the expansion is exact.
  d.pointPos = wholeSize - static_cast<int>(firstNonZero);
  d.digits.assign(all.substr(firstNonZero));
  StripTrailingZeros(d);
  return d;
}

Decimal IntegerDecimal(unsigned long long magnitude) {
  Decimal d;
  if (magnitude == 0) return d;
  // Twenty characters hold the largest unsigned 64-bit value, which has twenty digits.
  std::array<char, 20> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
  d.digits.assign(std::string_view(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())));
  // Taken before the trailing zeros go: the count must include them, or 1200 would turn into 12.
  d.pointPos = static_cast<int>(d.digits.size());
  StripTrailingZeros(d);
  return d;
}

// Rounds to `decimals` fractional digits; an exact half goes away from zero.
void RoundTo(Decimal& d, int decimals) {
  if (d.zero()) return;
  // How many of the stored digits survive. 1234.5 is {"12345", 4}, so with no decimals keep is 4
  // and the digit at index 4, a '5', decides. The sum is widened so that a large `decimals` cannot
  // overflow an int.
  const long long keep = static_cast<long long>(d.pointPos) + decimals;
  if (keep >= static_cast<long long>(d.digits.size())) return;
  // The first digit lies at least one place below the one that decides, so the value is less than
  // a tenth of the last kept unit and rounds to zero. The sign is left as it was.
  if (keep < 0) {
    d.digits.clear();
    d.pointPos = 0;
    return;
  }
  const auto k = static_cast<std::size_t>(keep);
  // One digit settles the rounding because the digits are exact: '5' or more here means half or
  // above, whatever follows. When keep is 0 this is the first digit, so 0.006 to two decimals
  // still rounds up to 0.01.
  const bool up = d.digits[k] >= '5';
  d.digits.shrink(k);
  if (up) {
    // Carries through the nines. 999.5 to no decimals keeps "999", which turns to "000"; the carry
    // runs off the front, '1' is put there and pointPos grows from 3 to 4. The zeros are then
    // stripped, leaving {"1", 4}, which is 1000.
    std::size_t i = k;
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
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
  if (d.pointPos <= 0) return {};
  std::string out(d.digits.view().substr(
      0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.pointPos))));
  // Puts back the zeros that the stripped form leaves out: {"12", 4} gives "12" and then "00".
  out.append(static_cast<std::size_t>(d.pointPos) - out.size(), '0');
  return out;
}

// `index` 0 is the first digit after the point. Places before or after the stored digits read as
// '0': for 0.0012, which is {"12", -2}, indexes 0 and 1 give '0', index 2 gives '1' and index 4
// gives '0' again.
char FractionDigit(const Decimal& d, int index) {
  const long long at = static_cast<long long>(d.pointPos) + index;
  if (at < 0 || at >= static_cast<long long>(d.digits.size())) return '0';
  return d.digits[static_cast<std::size_t>(at)];
}

// Expects bare digits; a sign would be counted as one, so FixedText adds it afterwards. A comma
// goes in wherever the number of digits still to come is a multiple of three: "1234567" gets one
// before the '2' (six left) and one before the '5' (three left).
std::string Grouped(const std::string& digits) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Lays out F, N and P output. The Decimal is taken by value because rounding changes it. A
// negative value that rounds to zero keeps its sign here (-0.001 to two decimals is "-0.00"),
// while ApplySection drops it; WriteFixed has its signedZero parameter to match both.
std::string FixedText(Decimal d, int decimals, bool group) {
  decimals = std::clamp(decimals, 0, 999);
  RoundTo(d, decimals);
  std::string whole = IntegerDigits(d);
  if (whole.empty()) whole = "0";
  std::string out = d.negative ? "-" : "";
  out += group ? Grouped(whole) : whole;
  if (decimals > 0) {
    out.push_back('.');
    for (int i = 0; i < decimals; ++i) out.push_back(FractionDigit(d, i));
  }
  return out;
}

// Has to be asked before ExactDecimal, which handles finite values alone: an infinity or NaN has
// no digits to expand. Empty for a finite value.
std::optional<std::string> NonFinite(double value) {
  if (std::isnan(value)) return std::string("NaN");
  if (std::isinf(value)) return std::string(value < 0 ? "-Infinity" : "Infinity");
  return std::nullopt;
}

// ---- custom patterns ----------------------------------------------------------

// At most three: positive, negative and zero.
struct SectionList {
  // The sections are views into the caller's pattern, which must outlive the list. push_back does
  // not check for room; Sections stops once three are stored.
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
      // Steps over the escaped character, so "\;" does not split. A backslash at the very end
      // moves i past the size and ends the loop.
      ++i;
    } else if (c == ';') {
      out.push_back(pattern.substr(start, i - start));
      start = i + 1;
      // Returning as soon as the list is full also keeps the final push_back below from writing
      // past the array.
      if (out.size == out.at.size()) return out;
    }
  }
  // The rest of the pattern is a section even when it is empty, so the list has at least one entry
  // and "0;" yields two. Custom relies on both.
  out.push_back(pattern.substr(start));
  return out;
}

// What one section asks for, measured before a digit is written: placeholders are filled from the
// right, so their number has to be known first. Each step of `scaleThousands` divides the value by
// 1000 and each of `percent` multiplies it by 100.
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
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = section.find(c, i + 1);
      // An unclosed quote runs to the end of the section instead of being an error.
      const std::size_t stop = end == std::string_view::npos ? section.size() : end;
      literal(section.substr(i + 1, stop - i - 1));
      // Leaves i on the closing quote, and the loop's own increment steps past it.
      i = stop;
    } else if (c == '\\') {
      // The escaped character becomes a literal even if it is a placeholder or a quote; a lone
      // backslash at the end produces nothing.
      if (i + 1 < section.size()) literal(section.substr(++i, 1));
    } else if (c == '0' || c == '#' || c == '.' || c == ',') {
      token(c);
    } else {
      literal(section.substr(i, 1));
    }
  }
}

// Reads the section once through WalkPattern, the same walk ApplySection writes with, so both see
// the same tokens. "#,##0.0#" gives four integer placeholders, grouping, at least one integer
// digit and one to two fraction digits.
PatternShape Analyse(std::string_view section) {
  PatternShape shape;
  bool afterPoint = false;
  bool seenZero = false;
  // A comma's meaning depends on what follows it: another integer placeholder makes it grouping,
  // the point or the end of the section makes it scaling. Commas therefore wait here until the
  // next token decides.
  int pendingCommas = 0;
  int fractionIndex = 0;
  auto literal = [&](std::string_view text) {
    if (text == "%") ++shape.percent;
  };
  auto token = [&](char c) {
    if (afterPoint) {
      if (c == '0' || c == '#') {
        ++fractionIndex;
        shape.maxFractionDigits = fractionIndex;
        if (c == '0') shape.minFractionDigits = fractionIndex;
      }
      // After the point, commas and further points have no effect.
      return;
    }
    switch (c) {
      case '0':
      case '#':
        if (pendingCommas > 0 && shape.integerPlaceholders > 0) shape.grouping = true;
        pendingCommas = 0;
        ++shape.integerPlaceholders;
        if (c == '0') seenZero = true;
        // From the first '0' on, a '#' counts as a required digit too: "0##" asks for at least
        // three.
        if (seenZero) ++shape.minIntegerDigits;
        break;
      case ',':
        // Commas ahead of the first placeholder are ignored.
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
  // Without a point the section's end decides, so "0,," scales by two thousands and shows 5000000
  // as "5".
  if (!afterPoint) shape.scaleThousands = pendingCommas;
  return shape;
}

// Writes a value by one section in two walks: Analyse measures the section, then the digits are
// dealt out to its placeholders. `writeSign` is false for a section that shows the sign in its own
// way.
std::string ApplySection(Decimal d, std::string_view section, bool writeSign) {
  const PatternShape shape = Analyse(section);
  // Scaling moves the point and leaves the digits exact. With "0.0%", 0.1234 is {"1234", 0};
  // pointPos becomes 2, and the rounded result is "12.3%". It comes before RoundTo, because the
  // decimals apply to the scaled value.
  d.pointPos += 2 * shape.percent - 3 * shape.scaleThousands;
  // Zero has no digits, and a pointPos left at 2 would make IntegerDigits return "00".
  if (d.zero()) d.pointPos = 0;
  RoundTo(d, shape.maxFractionDigits);

  std::string whole = IntegerDigits(d);
  // A value below one has no integer digits at this point, so "0.0" pads to "0.5" while "#.0"
  // gives ".5".
  if (static_cast<int>(whole.size()) < shape.minIntegerDigits)
    whole.insert(0, static_cast<std::size_t>(shape.minIntegerDigits) - whole.size(), '0');
  std::string fraction;
  for (int i = 0; i < shape.maxFractionDigits; ++i) fraction.push_back(FractionDigit(d, i));
  // Fraction digits were produced up to the maximum; zeros at the end go again as far as the last
  // '0' placeholder allows. With "0.0#", 1.5 becomes "50" and then "5".
  while (static_cast<int>(fraction.size()) > shape.minFractionDigits && fraction.back() == '0')
    fraction.pop_back();

  std::string out;
  // Tested after rounding, so -0.001 under "0.00" comes out as "0.00" without a sign.
  if (writeSign && d.negative && !d.zero()) out.push_back('-');
  const int total = static_cast<int>(whole.size());
  int placeholder = 0;  // integer placeholders met so far
  int fractionOut = 0;
  bool afterPoint = false;
  auto emitDigit = [&](int index) {  // index into `whole`
    out.push_back(whole[static_cast<std::size_t>(index)]);
    const int fromRight = total - 1 - index;
    // Counts the digits still to the right within `whole`, so literals between placeholders do not
    // shift the groups.
    if (shape.grouping && fromRight > 0 && fromRight % 3 == 0) out.push_back(',');
  };
  auto literal = [&](std::string_view text) { out.append(text); };
  auto token = [&](char c) {
    if (c == ',') return;
    if (c == '.') {
      afterPoint = true;
      // The point depends on there being fraction digits to follow: "0.##" writes 3 as "3", not
      // "3.".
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
    // With "000-0000" and 12345678 there are eight digits for seven places: the first placeholder
    // writes '1' and then its own '2', which gives "1234-5678".
    if (placeholder == 0)
      for (int i = 0; i < total - shape.integerPlaceholders; ++i) emitDigit(i);
    const int index = total - 1 - fromRight;
    // Negative when the value has fewer digits than there are placeholders; such a '#' writes
    // nothing. Required zeros are already part of `whole`.
    if (index >= 0) emitDigit(index);
    ++placeholder;
  };
  WalkPattern(section, literal, token);
  return out;
}

// Picks the section by the value's sign, then lets ApplySection format the value. Indexing
// sections[1] is sound below because a single section has returned already.
std::string Custom(const Decimal& value, std::string_view pattern) {
  const SectionList list = Sections(pattern);
  const auto& sections = list.at;
  if (list.size == 1) return ApplySection(value, sections[0], true);
  // The negative section carries its own sign; an empty one falls back to the first.
  std::size_t chosen = 0;
  if (value.negative && !value.zero() && !sections[1].empty()) chosen = 1;
  if (value.zero() && list.size == 3 && !sections[2].empty()) chosen = 2;
  Decimal rounded = value;
  // Rounds a copy to see whether the chosen section would show nothing but zero: -0.001 with
  // "0.00;(0.00);none" ends up as "none". The unrounded value goes on to ApplySection, so digits
  // are not rounded twice.
  RoundTo(rounded, Analyse(sections[chosen]).maxFractionDigits);
  if (rounded.zero() && list.size == 3 && !sections[2].empty()) chosen = 2;
  // The sign is written for the first section alone, which also covers a negative value whose own
  // section is empty.
  return ApplySection(value, sections[chosen], chosen == 0);
}

// ---- shortest round trip ------------------------------------------------------

// Lays shortest digits out as the runtime's "R": fixed point unless the exponent is
// beyond max(digit count, precision) or below -4, then "d.dddE+XX".
std::string LayoutShortest(std::string_view scientific, int precision) {
  // Expects the scientific form of std::to_chars, with an 'e' present. 1234.5 arrives as
  // "1.2345e+03", giving digits "12345", exponent 3 and scale 4, and leaves as "1234.5".
  std::string_view text = scientific;
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  // from_chars does not accept a leading '+', so it is stepped over; a '-' is read as part of the
  // number.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int scale = exponent + 1;  // digits before the point
  std::string out = negative ? "-" : "";
  // Zero keeps its sign, so -0.0 reads "-0".
  if (digits == "0") return out + "0";
  const int count = static_cast<int>(digits.size());
  // With precision 15, 1e14 has scale 15 and is written in full, while 1e15 has scale 16 and
  // becomes "1E+15". At the small end 0.0001 has scale -3 and stays fixed; 0.00001 becomes
  // "1E-05".
  if (scale > std::max(count, precision) || scale < -3) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const std::string exp = std::to_string(std::abs(exponent));
    // The exponent has at least two digits.
    if (exp.size() < 2) out.push_back('0');
    out += exp;
    return out;
  }
  if (scale <= 0) {
    out += "0.";
    // Zeros between the point and the first digit: 0.00125 has scale -2, so "0." is followed by
    // "00" and "125".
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

// ---- parsing ------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text, with nothing copied.
std::string_view TrimView(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Folds ASCII letters alone; other bytes have to match exactly.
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
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return false;
  // For "123" the point counts as position 3 and the first digit is at 0, giving 2; for "0.05"
  // they are at 1 and 3, giving -2.
  long long power =
      first < point ? static_cast<long long>(point - first) - 1 : -static_cast<long long>(first - point);
  if (e != std::string_view::npos) {
    long long exponent = 0;
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // The cap keeps a very long exponent from overflowing, and a million is far beyond the range
    // of a double. The loop takes the characters to be digits, which holds because ParseFloating
    // calls this after from_chars has accepted the whole text.
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1000000LL);
    power += negative ? -exponent : exponent;
  }
  return power >= 0;
}

// Trims the text, takes the sign off by hand (from_chars refuses a '+'), tries the named values
// and then reads the number. The whole text must be used up; a leftover character gives an empty
// result.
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
  // A sign before "nan" is accepted and has no effect.
  if (EqualsIgnoreCase(text, "nan")) return std::numeric_limits<F>::quiet_NaN();
  const char first = text.front();
  // from_chars would itself take a '-' or a word such as "inf". Asking for a digit or a point
  // first turns away a second sign ("+-1") and names not listed above.
  if (!((first >= '0' && first <= '9') || first == '.')) return std::nullopt;
  F value{};
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ptr != text.data() + text.size()) return std::nullopt;
  // from_chars reports overflow and underflow with the same error and leaves `value` unset, so the
  // size of the number is judged from its text: "1e999" gives infinity and "1e-999" gives zero,
  // both with the sign applied.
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
    // Without this, "+-5" would read as -5 once the plus is gone.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  I value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// ---- UTF-8 case mapping -------------------------------------------------------

// Greek capitals with tonos and their small letters.
constexpr std::array<std::pair<char32_t, char32_t>, 7> kGreekTonos{{
    {0x386, 0x3AC},
    {0x388, 0x3AD},
    {0x389, 0x3AE},
    {0x38A, 0x3AF},
    {0x38C, 0x3CC},
    {0x38E, 0x3CD},
    {0x38F, 0x3CE},
}};

// Maps ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic capitals by the fixed distances
// between the blocks; other characters come back unchanged. The order matters, since single
// exceptions have to be tested before the range that contains them.
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  // Lies inside the paired range of the next line, which would turn it into 0x131, the dotless i.
  if (c == 0x130) return 'i';
  // Here capitals are even and their small letters follow them, so setting the low bit lowers a
  // capital and leaves a small letter alone: 0x100 becomes 0x101.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1U;
  // In these two ranges the capitals are the odd ones, so an odd value moves up by one: 0x139
  // becomes 0x13A.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1U) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  for (const auto& [upper, lower] : kGreekTonos)
    if (c == upper) return lower;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// The reverse of Lower, with the same blocks and the same need to test exceptions first. It is not
// an exact inverse: both small sigmas give 0x3A3, which Lower turns into 0x3C3.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // The capital of this letter lies outside Latin-1, so the distance of 32 does not apply.
  if (c == 0xFF) return 0x178;
  // Before the paired range, where clearing the low bit would give 0x130 instead of a plain 'I'.
  if (c == 0x131) return 'I';
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1U) ? c : c - 1;
  // Before the range below, where subtracting 32 would give 0x3A2, which is no letter.
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
  for (const auto& [upper, lower] : kGreekTonos)
    if (c == lower) return upper;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) { out += utf8::Encode(c); }

// Maps each two-byte UTF-8 character (the only ones with case here besides ASCII);
// longer and malformed sequences are copied unchanged.
template <class Map>
std::string MapCase(std::string_view text, Map map) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      out.push_back(static_cast<char>(map(b0)));
      continue;
    }
    if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // Five bits from the lead byte and six from the next: 0xC3 0x89 gives 0xC9, which Lower maps
      // to 0xE9. The result is encoded anew, as its length may differ: 0x130 takes two bytes and
      // its small letter 'i' one.
      const char32_t c = (char32_t{b0 & 0x1FU} << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3FU);
      AppendUtf8(out, map(c));
      ++i;
      continue;
    }
    // Copies one byte and moves on by one. The continuation bytes of a longer sequence fail the
    // lead-byte test as well, so the sequence comes through whole.
    out.push_back(static_cast<char>(b0));
  }
  return out;
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for a character outside the alphabet, '=' included; Base64Decode deals with padding
// before it asks.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// ---- composite ----------------------------------------------------------------

struct StandardFormat {
  char letter = 0;
  int precision = -1;  // -1 when not given
};

// A standard format is one letter with up to nine digits; anything else is custom.
std::optional<StandardFormat> ParseStandard(std::string_view fmt) {
  // The length limit keeps the precision to nine digits, which fit an int.
  if (fmt.empty() || fmt.size() > 10) return std::nullopt;
  const char letter = fmt.front();
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  StandardFormat out{letter, -1};
  if (fmt.size() > 1) {
    int precision = 0;
    const auto r = std::from_chars(fmt.data() + 1, fmt.data() + fmt.size(), precision);
    if (r.ec != std::errc() || r.ptr != fmt.data() + fmt.size()) return std::nullopt;
    out.precision = precision;
  }
  return out;
}

// Marked noreturn so that the switches ending here need no return value after the call.
[[noreturn]] void Unsupported(std::string_view fmt, std::string_view kind) {
  throw FormatError("format \"" + std::string(fmt) + "\" does not apply to " + std::string(kind));
}

// An integer given as sign and magnitude, so the whole unsigned 64-bit range fits.
std::string FormatIntegral(bool negative, unsigned long long magnitude, std::string_view fmt) {
  // Builds the Decimal on demand, since the D, G, R and X formats work without one.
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
  // For -1 the magnitude is 1 and the bits are all ones, so "X" writes sixteen F's. A negative
  // value is shown at the full 64 bits, whatever the width of the type it came from.
  const unsigned long long bits = negative ? 0ULL - magnitude : magnitude;  // two's complement
  switch (standard->letter) {
    case 'D':
    case 'd': {
      std::string digits = std::to_string(magnitude);
      // The width counts digits and not the sign: -5 under "D3" is "-005".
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
      // Moves the point two places for the percentage. Zero is left out because it must keep
      // pointPos 0, or its integer part would read "00".
      if (!d.zero()) d.pointPos += 2;
      return FixedText(d, p < 0 ? 2 : p, true) + " %";
    }
    default:
      Unsupported(fmt, "an integer");
  }
}

// Negating in unsigned arithmetic keeps the lowest long long defined; -value would overflow for
// it.
unsigned long long Magnitude(long long value) {
  return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}

// NaN and the infinities come out by name whatever the format, even one that would be refused for
// a finite value. F stays float or double up to ToStringShortest, so a float gets the shortest
// digits that identify a float.
template <class F>
std::string FormatFloating(F value, std::string_view fmt) {
  if (auto named = NonFinite(static_cast<double>(value))) return *named;
  if (fmt.empty()) return ToStringShortest(value);
  const auto standard = ParseStandard(fmt);
  if (!standard) return FormatCustom(static_cast<double>(value), fmt);
  const int p = standard->precision;
  switch (standard->letter) {
    case 'G':
    case 'g':
    case 'R':
    case 'r':
      // "R" ignores a precision and "G0" counts as plain "G"; "G" with a positive precision leaves
      // the switch and throws.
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

// A positive alignment puts the spaces in front, a negative one behind. Longer text is returned
// whole, not cut. The width counts bytes, so a character outside ASCII takes up more than one
// place.
std::string Align(std::string text, int alignment) {
  const auto width = static_cast<std::size_t>(std::abs(alignment));
  if (text.size() >= width) return text;
  if (alignment > 0) return std::string(width - text.size(), ' ') + text;
  return text + std::string(width - text.size(), ' ');
}

}  // namespace

// ---- numbers ------------------------------------------------------------------

std::string FormatF(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  return FixedText(ExactDecimal(value), decimals, false);
}

std::string FormatN(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  return FixedText(ExactDecimal(value), decimals, true);
}

std::string FormatN0Integer(long long value) { return FormatIntegral(value < 0, Magnitude(value), "N0"); }

std::string FormatD(long long value, int width) {
  // The clamp keeps the width at three digits or fewer, so the built text parses as a standard
  // format.
  return FormatIntegral(value < 0, Magnitude(value), "D" + std::to_string(std::clamp(width, 0, 999)));
}

std::string FormatX(unsigned long long value, int width, bool upper) {
  std::array<char, 20> buffer{};
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  std::string digits(buffer.data(), r.ptr);
  if (upper)
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c >= 'a' ? c - 32 : c; });
  // `width` is a minimum; a zero or negative one adds nothing.
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

std::string FormatP(double value, int decimals) {
  if (auto named = NonFinite(value)) return *named;
  Decimal d = ExactDecimal(value);
  if (!d.zero()) d.pointPos += 2;  // exact, unlike multiplying by 100
  return FixedText(d, decimals, true) + " %";
}

std::string FormatCustom(double value, std::string_view pattern) {
  if (auto named = NonFinite(value)) return *named;
  return Custom(ExactDecimal(value), pattern);
}

// Has its own path through IntegerDecimal because a double cannot hold each integer above 2^53
// exactly.
std::string FormatCustom(long long value, std::string_view pattern) {
  Decimal d = IntegerDecimal(Magnitude(value));
  d.negative = value < 0;
  return Custom(d, pattern);
}

std::string ToStringShortest(double value) {
  if (auto named = NonFinite(value)) return *named;
  std::array<char, 64> buffer{};
  const auto r =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  // The 15, like the 7 for float, sets where the layout changes to an exponent; it does not limit
  // the digits, and all those needed for the round trip are written.
  return LayoutShortest(std::string_view(buffer.data(), r.ptr), 15);
}

// Converting to double first would print the float 0.1f as "0.10000000149011612"; to_chars on the
// float itself gives "0.1".
std::string ToStringShortest(float value) {
  if (auto named = NonFinite(static_cast<double>(value))) return *named;
  std::array<char, 64> buffer{};
  const auto r =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  return LayoutShortest(std::string_view(buffer.data(), r.ptr), 7);
}

std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }
std::optional<int> ParseInt(std::string_view text) { return ParseInteger<int>(text); }
std::optional<long long> ParseLong(std::string_view text) { return ParseInteger<long long>(text); }

// ---- bytes --------------------------------------------------------------------

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Groups rounded up, four characters for each.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Three bytes fill 24 bits from the top, and missing ones stay zero. The single byte 0x4D
    // gives block 0x4D0000, whose first two six-bit values are 19 and 16: "TQ", followed by "==".
    std::uint32_t block = static_cast<std::uint32_t>(bytes[i]) << 16U;
    if (n > 1) block |= static_cast<std::uint32_t>(bytes[i + 1]) << 8U;
    if (n > 2) block |= bytes[i + 2];
    out.push_back(kBase64Alphabet[(block >> 18U) & 63U]);
    out.push_back(kBase64Alphabet[(block >> 12U) & 63U]);
    out.push_back(n > 1 ? kBase64Alphabet[(block >> 6U) & 63U] : '=');
    out.push_back(n > 2 ? kBase64Alphabet[block & 63U] : '=');
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Gives an empty result for malformed text and an empty vector for empty text. White space may
// stand anywhere and is taken out first, because the check on the length and the position of the
// last group depend on the cleaned text.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!IsSpace(c)) clean.push_back(c);
  if (clean.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int padding = 0;
    std::uint32_t block = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = clean[i + j];
      int v = 0;
      if (c == '=') {
        // Padding only at the very end, in the last one or two places.
        if (!last || j < 2) return std::nullopt;
        ++padding;
      } else {
        // Once padding has begun, nothing but padding may follow in the group, so "TQ=A" is
        // refused.
        if (padding > 0) return std::nullopt;
        v = Base64Value(c);
        if (v < 0) return std::nullopt;
      }
      // Padding shifts in six zero bits, which keeps the block aligned to 24 bits; "TQ==" gives
      // 0x4D0000, and the two lower bytes are then left out.
      block = (block << 6U) | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<std::uint8_t>(block >> 16U));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(block >> 8U));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(block));
  }
  return out;
}

std::optional<std::string> Base64DecodeToString(std::string_view text) {
  auto bytes = Base64Decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// ---- strings ------------------------------------------------------------------

std::string ToLowerInvariant(std::string_view text) { return MapCase(text, Lower); }
std::string ToUpperInvariant(std::string_view text) { return MapCase(text, Upper); }

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string TrimStart(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return std::string(text);
}

std::string TrimEnd(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string> Split(std::string_view text, char separator, bool removeEmpty) {
  return Split(text, std::string_view(&separator, 1), removeEmpty);
}

// Empty parts are kept unless removeEmpty is set: "a,,b" gives three parts, a separator at the end
// adds an empty one, and empty text gives a single empty part.
std::vector<std::string> Split(std::string_view text, std::string_view separator, bool removeEmpty) {
  std::vector<std::string> parts;
  // An empty separator is found at `start` itself and would not move it forward, so the loop below
  // would not end.
  if (separator.empty()) {
    if (!(removeEmpty && text.empty())) parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    const std::string_view part =
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (!(removeEmpty && part.empty())) parts.emplace_back(part);
    if (at == std::string_view::npos) break;
    start = at + separator.size();
  }
  return parts;
}

std::string Join(std::string_view separator, std::span<const std::string> parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(parts[i]);
  }
  return out;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) throw std::invalid_argument("Replace: the text to replace is empty");
  std::string out;
  std::size_t start = 0;
  // The search goes on behind the match in the source, so inserted text is not searched again:
  // replacing "aa" by "b" in "aaa" gives "ba".
  for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

// ---- composite ----------------------------------------------------------------

std::string FormatArg::Format(std::string_view fmt) const {
  // The branch is chosen at compile time for the type held. The last one takes whatever is left to
  // be callable with the format; bool and string values disregard it.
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

// Items have the form {index,alignment:format}, with the last two optional, and doubled braces
// stand for single ones. "{0,6:F1}" with 2.25 takes argument 0, formats it as "2.3" and puts three
// spaces in front. Malformed items and indexes without an argument throw FormatError.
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
    // The colon is looked for before the comma, so that the comma of a format such as "#,##0" is
    // not taken for an alignment.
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
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= args.size())
      throw FormatError("argument index out of range in \"" + std::string(format) + "\"");
    out += Align(args[static_cast<std::size_t>(*index)].Format(fmt), alignment);
    // Continues from the closing brace, which the loop's increment then passes.
    i = close;
  }
  return out;
}

// ---- numbers into a buffer ----------------------------------------------------

namespace {

// Writes the whole text or nothing. 0 means it did not fit, though empty text also returns 0.
std::size_t CopyOut(std::span<char> out, std::string_view text) {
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
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    // The same count as in ExactDecimal: one decimal digit for each binary place below the point.
    fractionDigits = std::max(0, -(exponent - 53 + std::countr_zero(mantissa)));
  }
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                    std::chars_format::fixed, fractionDigits);
  // The view points into the caller's buffer and lasts as long as it does.
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// Writes the exact digits `exact` ("123.456...", no sign) rounded to `decimals`
// fractional digits (an exact half away from zero), with at least `minInteger` integer
// digits, as FixedText and ApplySection do. `signedZero`: a negative value that
// rounds to zero keeps its "-". The characters written (0 when they do not fit in
// `out`), or nothing when the digits are beyond the scratch space.
std::optional<std::size_t> WriteFixed(std::span<char> out, bool negative, std::string_view exact,
                                      int decimals, int minInteger, bool signedZero) {
  const std::size_t point = exact.find('.');
  std::string_view whole = exact.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : exact.substr(point + 1);
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  const auto kept = static_cast<std::size_t>(std::max(0, decimals));
  // A leading slot takes the carry of rounding up ("999.5" -> "1000").
  std::array<char, 1400> digits;
  // The carry slot, the integer digits without leading zeros, and the kept fraction digits; the
  // point itself is not stored.
  const std::size_t count = 1 + whole.size() + kept;
  if (count > digits.size()) return std::nullopt;
  digits[0] = '0';
  std::copy(whole.begin(), whole.end(), digits.begin() + 1);
  for (std::size_t i = 0; i < kept; ++i)
    digits[1 + whole.size() + i] = i < fraction.size() ? fraction[i] : '0';
  if (kept < fraction.size() && fraction[kept] >= '5') {
    std::size_t i = count;
    while (digits[--i] == '9') digits[i] = '0';
    ++digits[i];
  }
  const std::size_t integerEnd = 1 + whole.size();
  // Skips the carry slot if it was not used. A value below one ends up with no integer digits, and
  // the padding then supplies the "0" of "0.50".
  std::size_t first = 0;
  while (first < integerEnd && digits[first] == '0') ++first;
  // Looks at the digits after rounding, so a value that rounds away counts as zero for the sign.
  const bool zero =
      first == integerEnd &&
      std::all_of(digits.begin() + static_cast<std::ptrdiff_t>(integerEnd),
                  digits.begin() + static_cast<std::ptrdiff_t>(count), [](char c) { return c == '0'; });
  const bool sign = negative && (signedZero || !zero);
  const std::size_t integerDigits = integerEnd - first;
  const std::size_t padding = integerDigits < static_cast<std::size_t>(std::max(0, minInteger))
                                  ? static_cast<std::size_t>(minInteger) - integerDigits
                                  : 0;
  const std::size_t total = (sign ? 1 : 0) + padding + integerDigits + (kept > 0 ? 1 + kept : 0);
  // The size is worked out in full before a character is written, so `out` is untouched when the
  // text does not fit. This 0 differs from the empty result above, which tells the caller to take
  // the allocating route.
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
  // Accepts the patterns for which WriteFixed gives the same text as ApplySection. "0." and ".00"
  // are turned down, as is anything with '#', commas, literals or sections. The two counts are set
  // on success alone.
  const std::size_t point = pattern.find('.');
  const std::string_view whole = pattern.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
  auto zeros = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == '0'; });
  };
  if (whole.empty() || !zeros(whole) ||
      (point != std::string_view::npos && (fraction.empty() || !zeros(fraction))))
    return false;
  integerDigits = static_cast<int>(whole.size());
  fractionDigits = static_cast<int>(fraction.size());
  return true;
}

}  // namespace

// FormatF without a heap-allocated result: one integer digit at least, and the sign kept on a
// value that rounds to zero, as in FixedText.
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
  // Non-finite values go this way too, since FormatCustom writes them by name.
  if (!std::isfinite(value) || !ZerosPattern(pattern, integerDigits, fractionDigits))
    return CopyOut(out, FormatCustom(value, pattern));
  std::array<char, 1500> buffer;
  // signedZero is false here to match ApplySection, so -0.001 under "0.00" has no sign.
  const auto n = WriteFixed(out, std::signbit(value), ExactFixedText(std::fabs(value), buffer),
                            fractionDigits, integerDigits, false);
  // An empty result means the pattern asks for more digits than the scratch array holds; the
  // allocating version then does the work.
  return n ? *n : CopyOut(out, FormatCustom(value, pattern));
}

std::size_t FormatCustomTo(std::span<char> out, long long value, std::string_view pattern) {
  int integerDigits = 0, fractionDigits = 0;
  if (!ZerosPattern(pattern, integerDigits, fractionDigits))
    return CopyOut(out, FormatCustom(value, pattern));
  std::array<char, 24> buffer;
  // The text has no point, so WriteFixed takes all of it as integer digits and fills the fraction
  // with zeros: 7 under "000" gives "007" and under "0.00" gives "7.00".
  const auto r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), Magnitude(value));
  const auto n = WriteFixed(out, value < 0,
                            std::string_view(buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())),
                            fractionDigits, integerDigits, false);
  return n ? *n : CopyOut(out, FormatCustom(value, pattern));
}

}  // namespace tarn::engine
