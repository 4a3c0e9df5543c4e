/*
 * Pins down the text that number formatting, number parsing, Base64 and the string helpers
 * produce, mostly by running tables of input and expected output through one loop per table.
 * Formatters are checked against literal strings, so a change of rounding, sign, padding or
 * grouping shows up as a differing character. The shortest-text formatter is also fed back through
 * the parsers with pseudo-random bit patterns, so the two sides must agree with each other. The
 * tests are independent, except that the locale test changes process-wide state and has to put it
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <vector>

#include "engine/text/Format.h"
#include "engine/text/ShortestFormat.h"

namespace tarn::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so the tests check it through its text or with std::isnan,
// not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One row for both the fixed-point and the grouped tables. The compiler rounds the decimal literal
// to the nearest double first, so the expected text belongs to that binary value and not to the
// digits typed in the row.
struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

// Ties exist only where the binary value is an exact half. 1.45 is stored slightly below 1.45, so
// one decimal gives 1.4, while 2.5 is exact and goes to 3. A carry may lengthen the integer part:
// 9.9999 at two decimals becomes 10.00.
TEST(FormatNumberTest, FixedPointRoundsTheExactBinaryValueHalfAwayFromZero) {
  const std::vector<FixedCase> cases{
      {2.675, 2, "2.67"},  // 2.67499999999999982236431605997495353221893310546875
      {0.125, 2, "0.13"},  // exact: the half goes away from zero
      {-0.125, 2, "-0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {1.005, 2, "1.00"},
      {1.45, 1, "1.4"},
      {9.9999, 2, "10.00"},
      {999.9996, 3, "1000.000"},
      {123.456, 0, "123"},
      {0.0, 2, "0.00"},
      {-0.001, 2, "-0.00"},  // the sign of a negative survives rounding to zero
      {-0.0, 1, "-0.0"},
      {1e20, 2, "100000000000000000000.00"},
      {0.1, 20, "0.10000000000000000555"},
      {static_cast<double>(0.1F), 3, "0.100"},
      {5e-324, 2, "0.00"},
      // The longest exact expansion (767 significant digits), and the largest value.
      {std::nextafter(std::numeric_limits<double>::min(), 0.0), 2, "0.00"},
      {std::numeric_limits<double>::max(), 0,
       "17976931348623157081452742373170435679807056752584499659891747680315726078002853876058955863276687817"
       "1540"
       "45895351438246423432132688946418276846754670353751698604991057655128207624549009038932894407586850845"
       "5133"
       "942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368"},
      {1.5, 3, "1.500"},
      {kInf, 2, "Infinity"},
      {-kInf, 2, "-Infinity"},
      {kNaN, 2, "NaN"},
  };
  for (const FixedCase& c : cases) EXPECT_EQ(FormatF(c.value, c.decimals), c.expected) << c.value;
}

// Grouping comes after rounding, so a carry can create a new group: 999.999 at two decimals
// becomes 1,000.00.
TEST(FormatNumberTest, GroupedAndPaddedIntegers) {
  const std::vector<FixedCase> grouped{
      {1234567.891, 2, "1,234,567.89"},
      {-1234.5, 0, "-1,235"},
      {999.999, 2, "1,000.00"},
      {100.0, 0, "100"},
      {0.5, 1, "0.5"},
      {123456.0, 1, "123,456.0"},
  };
  for (const FixedCase& c : grouped) EXPECT_EQ(FormatN(c.value, c.decimals), c.expected) << c.value;

  EXPECT_EQ(FormatN0(1234567), "1,234,567");
  EXPECT_EQ(FormatN0(-1234), "-1,234");
  EXPECT_EQ(FormatN0(0), "0");
  EXPECT_EQ(FormatN0(999), "999");
  EXPECT_EQ(FormatN0(1000), "1,000");
  // The magnitude of LLONG_MIN is one more than LLONG_MAX, so negating it as a long long would
  // overflow.
  EXPECT_EQ(FormatN0(LLONG_MIN), "-9,223,372,036,854,775,808");
  // Floating arguments round ties away from zero as well. Rounding half to even would give 1,234
  // here and 2 on the next line.
  EXPECT_EQ(FormatN0(1234.5), "1,235");
  EXPECT_EQ(FormatN0(2.5F), "3");

  // The width is a minimum count of digits and the sign comes on top of it: -5 at width 2 takes
  // three characters, and 123 is not cut.
  EXPECT_EQ(FormatD(5, 2), "05");
  EXPECT_EQ(FormatD(-5, 2), "-05");
  EXPECT_EQ(FormatD(123, 2), "123");
  EXPECT_EQ(FormatD(7, 4), "0007");
  EXPECT_EQ(FormatD(0), "0");
  EXPECT_EQ(FormatX(255, 4), "00FF");
  EXPECT_EQ(FormatX(0xABCULL, 0, false), "abc");
  // The value is scaled by 100 and a space precedes the sign, unlike the custom pattern "0%",
  // which puts the sign straight after the digits.
  EXPECT_EQ(FormatP(0.125, 1), "12.5 %");
}

// A 0 forces a digit and a # shows one only if it is significant, which is why zero under "#"
// gives an empty text. Sections separated by semicolons serve positive, negative and zero values.
// A negative section receives the magnitude, so -3 under "0;(0)" gives (3) without a minus, but
// falling back to the first section keeps the minus.
TEST(FormatNumberTest, CustomPatterns) {
  struct Case {
    double value;
    const char* pattern;
    const char* expected;
  };
  const std::vector<Case> cases{
      {0.5, "0.##", "0.5"},
      {2.0, "0.##", "2"},
      {1.005, "0.##", "1"},
      {0.125, "0.##", "0.13"},
      {2.675, "0.00", "2.67"},
      {0.125, "0.00", "0.13"},
      {3.14159, "0.0", "3.1"},
      {-3.14159, "0.0", "-3.1"},
      {-0.001, "0.00", "0.00"},  // no "-0.00" from a custom pattern
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567.0, "#,##0", "1,234,567"},
      {12.0, "#,##0", "12"},
      {1234567.0, "#,##0,", "1,235"},  // a comma before the point scales by 1000
      {0.5, "#.##", ".5"},
      {0.0, "#", ""},
      {1.5, "#", "2"},
      {5.0, "00", "05"},
      {12345.0, "0", "12345"},
      {0.256, "0%", "26%"},
      {12.5, "0.0 'km'", "12.5 km"},
      {7.0, "\\#0", "#7"},
      {3.0, "0;(0)", "3"},
      {-3.0, "0;(0)", "(3)"},
      {0.0, "0;(0);zero", "zero"},
      {0.001, "0.0;(0.0);zero", "zero"},  // rounds to zero: the zero section
      {-2.0, "0;;zero", "-2"},            // an empty negative section uses the first
      {0.0, "0;(0);zero;four", "zero"},   // a fourth section is ignored
      {-1.0, "0;(0);zero;four", "(1)"},
      {99.96, "0.0", "100.0"},  // a carry through every digit
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatCustom(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
  // This is 2^53 + 1, the first positive integer a double cannot hold; a detour through double
  // would end in 992.
  EXPECT_EQ(FormatCustom(9007199254740993LL, "#,##0"), "9,007,199,254,740,993");  // integers stay exact
}

// The text has the fewest digits that still identify the value within its own type. Large values
// turn to exponent form once the scale exceeds both the digits present and the type's limit: the
// double 1e14 stays fixed and 1e15 does not, while for floats 1e7F already switches but 16777216,
// with eight digits for eight places, stays fixed. On the small side the switch lies between
// 0.0001 and 0.00001.
TEST(FormatNumberTest, ShortestRoundTripText) {
  struct Case {
    double value;
    const char* expected;
  };
  const std::vector<Case> doubles{
      {0.1, "0.1"},
      {1.0, "1"},
      {-0.0, "-0"},
      {1.0 / 3.0, "0.3333333333333333"},
      {1e14, "100000000000000"},
      {1e15, "1E+15"},
      {12345678901234567.0, "12345678901234568"},  // as many digits as the scale: fixed
      {123456789012345680.0, "1.2345678901234568E+17"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {1.5e300, "1.5E+300"},
      {std::numeric_limits<double>::max(), "1.7976931348623157E+308"},
      {5e-324, "5E-324"},
      {-2.5, "-2.5"},
      {kNaN, "NaN"},
      {-kInf, "-Infinity"},
  };
  // The in-place form writes the same text, and nothing into a buffer too small for it.
  const auto inPlace = [](auto value) {
    std::array<char, ShortestTextCapacity> buffer{};
    // The string is built from the returned length, so the text needs no terminator. Both
    // arguments are evaluated before the constructor reads the buffer, so their order does not
    // matter.
    return std::string(buffer.data(), ToStringShortestTo(buffer, value));
  };
  for (const Case& c : doubles) {
    EXPECT_EQ(ToStringShortest(c.value), c.expected) << c.expected;
    EXPECT_EQ(inPlace(c.value), c.expected) << c.expected;
  }
  std::array<char, 4> small{};
  // 0.0001 needs six characters and reports 0. The -2.5 below fills all four, which shows that no
  // room for a terminator is required.
  EXPECT_EQ(ToStringShortestTo(small, 0.0001), 0U);
  EXPECT_EQ(ToStringShortestTo(small, -2.5), 4U);

  struct FloatCase {
    float value;
    const char* expected;
  };
  // Floats need their own overload: 0.1F widened to double would print as 0.10000000149011612.
  const std::vector<FloatCase> floats{
      {0.1F, "0.1"},
      {1.0F / 3.0F, "0.33333334"},
      {1e7F, "1E+07"},
      {1234567.0F, "1234567"},
      {16777216.0F, "16777216"},
      {3.4028235e38F, "3.4028235E+38"},
      {0.02F, "0.02"},
      {-1.5F, "-1.5"},
  };
  for (const FloatCase& c : floats) {
    EXPECT_EQ(ToStringShortest(c.value), c.expected) << c.expected;
    EXPECT_EQ(inPlace(c.value), c.expected) << c.expected;
  }

  // The fixed seed gives the same sequence on each run, so a failure can be repeated. Drawing raw
  // bits instead of values from a range spreads the samples over signs and exponents, very small
  // and very large ones included.
  std::mt19937_64 bits(12345);
  for (int i = 0; i < 20000; ++i) {
    double d;
    const std::uint64_t raw = bits();
    std::memcpy(&d, &raw, sizeof d);
    // Infinities and NaNs are skipped because a NaN's payload bits are not carried by the text
    // "NaN" and could not match bit for bit.
    if (!std::isfinite(d)) continue;
    const auto back = ParseDouble(ToStringShortest(d));
    ASSERT_TRUE(back.has_value()) << ToStringShortest(d);
    // Comparing bits also tells -0.0 from 0.0, which == treats as equal.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*back), raw) << ToStringShortest(d);  // bit for bit
    float f;
    // The float sample reuses the low 32 bits of the same draw.
    const auto raw32 = static_cast<std::uint32_t>(raw);
    std::memcpy(&f, &raw32, sizeof f);
    if (!std::isfinite(f)) continue;
    const auto backF = ParseFloat(ToStringShortest(f));
    ASSERT_TRUE(backF.has_value()) << ToStringShortest(f);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*backF), raw32) << ToStringShortest(f);
  }
}

// Surrounding blanks are accepted, but group commas, hex and trailing characters give nullopt.
// Magnitude out of range is not an error: 1e400 becomes infinity and 1e-400 becomes zero. A zero
// significand stays zero whatever its exponent.
TEST(ParseNumberTest, InvariantFloatingPoint) {
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  const std::vector<Case> cases{
      {"1.5", 1.5},
      {" -2.25 ", -2.25},
      {"+3", 3.0},
      {"1e3", 1000.0},
      {"2.5E-1", 0.25},
      {".5", 0.5},
      {"5.", 5.0},
      {"Infinity", kInf},
      {"-infinity", -kInf},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"0.000e999", 0.0},
      {"1,5", std::nullopt},
      {"1,000.5", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"abc", std::nullopt},
      {"1.5x", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"--1", std::nullopt},
      {"+", std::nullopt},
      {"1 2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseDouble(c.text);
    // This must be an ASSERT: with a value parsed where none was expected, the dereference of
    // c.expected below would be undefined.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(*parsed, *c.expected);
    }
  }
  EXPECT_TRUE(std::isnan(ParseDouble("NaN").value()));
  EXPECT_EQ(ParseFloat("0.1").value(), 0.1F);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so the result is judged by the
  // float range.
  EXPECT_EQ(ParseFloat("1e39").value(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ParseFloat("1e-50").value(), 0.0F);
}

// Unlike the floating-point parsers, an integer out of range is refused: 2147483648 is one above
// INT_MAX and gives nullopt instead of a clamped value.
TEST(ParseNumberTest, Integers) {
  struct Case {
    const char* text;
    std::optional<int> expected;
  };
  const std::vector<Case> cases{
      {"42", 42},
      {"-7", -7},
      {"+7", 7},
      {" 12 ", 12},
      {"-2147483648", INT_MIN},
      {"2147483647", INT_MAX},
      {"2147483648", std::nullopt},
      {"1.0", std::nullopt},
      {"", std::nullopt},
      {"+-1", std::nullopt},
      {"0x1", std::nullopt},
      {"1 000", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInt(c.text), c.expected) << c.text;
  EXPECT_EQ(ParseLong("9223372036854775807"), LLONG_MAX);
  EXPECT_EQ(ParseLong("1743948189000"), 1743948189000LL);
}

// A locale whose decimal point is ',' and digit groups '.', as in German.
struct GermanPunctuation : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3 is a group size, not the digit '3'; the last size repeats, so
  // digits are grouped in threes throughout.
  std::string do_grouping() const override { return "\3"; }
};

TEST(FormatNumberTest, IgnoresTheMachineLocale) {
  // The new locale owns the facet and deletes it with its last reference, so there is no delete
  // here. The call returns the former global locale, kept for the restore at the end.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new GermanPunctuation));
  // A null locale name queries without changing anything. The result is copied because a later
  // setlocale call may overwrite the returned storage.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  // Returns null and leaves the C locale as it was when the system lacks this one; the C++ half of
  // the test still holds.
  const bool germanC = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  // A stream takes the global locale when it is constructed, so the probe has to come after the
  // switch.
  std::ostringstream probe;
  probe << 1.5;
  EXPECT_EQ(probe.str(), "1,5");  // the global locale really is German now

  EXPECT_EQ(FormatF(1234.5, 2), "1234.50");
  EXPECT_EQ(FormatN(1234.5, 2), "1,234.50");
  EXPECT_EQ(FormatCustom(0.75, "0.##"), "0.75");
  EXPECT_EQ(ToStringShortest(0.1), "0.1");
  EXPECT_EQ(ParseDouble("1.5"), 1.5);
  EXPECT_EQ(ParseDouble("1,5"), std::nullopt);
  EXPECT_EQ(FormatString("{0:n0} {1:F1}", 12345, 2.25), "12,345 2.3");

  // The checks above are EXPECTs, which carry on after a failure, so the restore is still reached.
  // An ASSERT there would return early and leave later tests in the same process with German
  // punctuation.
  std::setlocale(LC_ALL, previousC.c_str());
  std::locale::global(previous);
  if (!germanC) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; only the C++ locale was German";
}

TEST(Base64Test, StandardVectorsAndRejectedInput) {
  const std::vector<std::pair<const char*, const char*>> vectors{
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(Base64Encode(std::string_view(plain)), encoded);
    EXPECT_EQ(Base64DecodeToString(encoded), plain);
  }
  // Covers each byte value once. As 256 leaves a remainder of 1 when divided by 3, the encoding
  // also ends in a padded group.
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(Base64Decode(Base64Encode(all)), all);
  // The bits of FB FF split into 62, 63 and 60 (the last filled up with two zero bits), which
  // reaches the two symbols beyond letters and digits: + and /.
  EXPECT_EQ(Base64Encode(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
  // Whitespace within and after the text is skipped. The list below shows what is refused: wrong
  // length, misplaced or excess padding, foreign characters and data after the padding.
  EXPECT_EQ(Base64DecodeToString("Zm9v\nYmFy "), "foobar");
  for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v!A==", "=Zg=", "Zg==Zg==", "Zm9"})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

TEST(StringTest, InvariantCaseMapping) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  };
  const std::vector<Case> cases{
      {"Hello, World 42!", "HELLO, WORLD 42!", "hello, world 42!"},
      {"Straße ärger Çà ÿ", "STRAßE ÄRGER ÇÀ Ÿ", "straße ärger çà ÿ"},
      {"Łódź Ąę Źż", "ŁÓDŹ ĄĘ ŹŻ", "łódź ąę źż"},
      {"Привет Ёж", "ПРИВЕТ ЁЖ", "привет ёж"},
      {"Σίσυφος", "ΣΊΣΥΦΟΣ", "σίσυφος"},
      {"İı", "İI", "iı"},
      {"日本 🚗", "日本 🚗", "日本 🚗"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpperInvariant(c.text), c.upper) << c.text;
    EXPECT_EQ(ToLowerInvariant(c.text), c.lower) << c.text;
  }
}

TEST(StringTest, TrimSplitJoinReplace) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimStart("  a "), "a ");
  EXPECT_EQ(TrimEnd("  a "), "  a");
  EXPECT_EQ(Trim("   "), "");
  using Parts = std::vector<std::string>;
  EXPECT_EQ(Split("a,,b", ','), (Parts{"a", "", "b"}));
  EXPECT_EQ(Split("a,,b,", ',', true), (Parts{"a", "b"}));
  // Empty text still yields one empty part; dropping empty parts, as on the next line, leaves
  // none.
  EXPECT_EQ(Split("", ','), (Parts{""}));
  EXPECT_EQ(Split("", ',', true), Parts{});
  EXPECT_EQ(Split("a--b--", "--"), (Parts{"a", "b", ""}));
  EXPECT_EQ(Split("abc", ""), (Parts{"abc"}));
  const Parts parts{"a", "b", "c"};
  EXPECT_EQ(Join(", ", parts), "a, b, c");
  EXPECT_EQ(Join("-", Parts{}), "");
  EXPECT_EQ(Replace("aaa", "a", "bb"), "bbbbbb");
  EXPECT_EQ(Replace("Player_{id}", "{id}", "7"), "Player_7");
  // An empty search text throws here, whereas Split takes an empty separator to mean no split at
  // all.
  EXPECT_THROW(Replace("abc", "", "x"), std::invalid_argument);
  EXPECT_TRUE(StartsWith("_rovenhale_x", "_rovenhale_"));
  EXPECT_FALSE(EndsWith("a", "ab"));
  EXPECT_TRUE(Contains("abc", "bc"));
}

TEST(FormatStringTest, CompositeItems) {
  EXPECT_EQ(FormatString("Hello {0}, {1}", "World", 5), "Hello World, 5");
  EXPECT_EQ(FormatString("{0:n0} $", 1234567), "1,234,567 $");
  EXPECT_EQ(FormatString("{0:D2}:{1:D2}", 5, 7), "05:07");
  EXPECT_EQ(FormatString("{0:D2}", -1), "-01");
  EXPECT_EQ(FormatString("{0:D4}", 2025), "2025");
  EXPECT_EQ(FormatString(" (since_init={0:F2}s)", 2.675), " (since_init=2.67s)");
  // F without a number means two decimals.
  EXPECT_EQ(FormatString("{0:F0}|{0:F}|{0:N1}", 1234.5), "1235|1234.50|1,234.5");
  EXPECT_EQ(FormatString("{0:0.##}", 1.5F), "1.5");
  EXPECT_EQ(FormatString("{0:0.00}|{0:0}", 0.125), "0.13|0");
  EXPECT_EQ(FormatString("{0}|{1}|{2}", 0.1F, 0.1, 42U), "0.1|0.1|42");
  // The largest unsigned 64-bit value; passing through a signed type would turn it into -1.
  EXPECT_EQ(FormatString("{0:n0}", 18446744073709551615ULL), "18,446,744,073,709,551,615");
  EXPECT_EQ(FormatString("{0:F2}", 3), "3.00");
  EXPECT_EQ(FormatString("{0:x}|{0:X4}", 255), "ff|00FF");
  EXPECT_EQ(FormatString("{0:P0}", 0.256), "26 %");
  // Doubled braces stand for literal ones: the first two print {, then {0} prints 1, then the last
  // two print }.
  EXPECT_EQ(FormatString("{{{0}}}", 1), "{1}");
  // A positive width aligns right and a negative one left, padding with spaces.
  EXPECT_EQ(FormatString("{0,5}|{1,-4}|", 42, "ab"), "   42|ab  |");
  EXPECT_EQ(FormatString("{0} {0} {1}", std::string("x"), 'c'), "x x c");
  EXPECT_EQ(FormatString("{0}/{1}", true, false), "True/False");
  EXPECT_EQ(FormatString("{0:F2}", "text"), "text");  // strings ignore the format
  EXPECT_EQ(FormatString("no items"), "no items");
}

// The cases are an index past the arguments, an unclosed item, a lone closing brace, a non-numeric
// index, a specifier that does not suit the argument type and an unknown specifier.
TEST(FormatStringTest, MalformedFormatsThrow) {
  EXPECT_THROW(FormatString("{1}", 1), FormatError);
  EXPECT_THROW(FormatString("{0", 1), FormatError);
  EXPECT_THROW(FormatString("a } b"), FormatError);
  EXPECT_THROW(FormatString("{x}", 1), FormatError);
  EXPECT_THROW(FormatString("{0:D2}", 1.5), FormatError);  // D is for integers
  EXPECT_THROW(FormatString("{0:Q}", 1), FormatError);
}

}  // namespace
}  // namespace tarn::engine
