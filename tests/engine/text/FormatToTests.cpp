#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Format.h"

namespace tarn::engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The buffer functions against the string ones they stand in for: same text, or 0
// when it does not fit.
std::string FixedTo(double value, int decimals, std::size_t room = 64) {
  std::vector<char> buffer(room);
  const std::size_t n = FormatFTo(buffer, value, decimals);
  return n == 0 ? std::string("<none>") : std::string(buffer.data(), n);
}
// An empty text (a pattern of optional digits on zero) also comes back as 0.
std::string Written(const std::string& text) { return text.empty() ? std::string("<none>") : text; }
template <class T>
std::string CustomTo(T value, std::string_view pattern, std::size_t room = 64) {
  std::vector<char> buffer(room);
  const std::size_t n = FormatCustomTo(buffer, value, pattern);
  return n == 0 ? std::string("<none>") : std::string(buffer.data(), n);
}

// Halves, carries, signed zeros, the extremes of a double and floats as the game's
// components hold them.
const std::vector<double> kEdgeValues{0.0,
                                      -0.0,
                                      0.5,
                                      -0.5,
                                      2.5,
                                      -2.5,
                                      0.125,
                                      -0.125,
                                      2.675,
                                      1.005,
                                      0.005,
                                      -0.001,
                                      -0.4,
                                      -0.6,
                                      9.995,
                                      9.9999,
                                      99.5,
                                      999.5,
                                      -999.5,
                                      999.9996,
                                      123.456,
                                      1e20,
                                      -1e20,
                                      1e-300,
                                      5e-324,
                                      4503599627370495.5,
                                      9007199254740993.0,
                                      static_cast<double>(0.1F),
                                      static_cast<double>(57.3F),
                                      static_cast<double>(4249.51F),
                                      static_cast<double>(-12.345F),
                                      kInf,
                                      -kInf,
                                      kNaN};

TEST(FormatToTest, FixedPointWritesWhatFormatFWrites) {
  for (double value : kEdgeValues)
    for (int decimals : {0, 1, 2, 3, 6, 20})
      EXPECT_EQ(FixedTo(value, decimals, 400), FormatF(value, decimals)) << value << " F" << decimals;

  std::mt19937_64 rng(20261227);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 4000; ++i) {
    const double value = unit(rng) * std::pow(10.0, i % 12 - 4);
    const int decimals = i % 5;
    ASSERT_EQ(FixedTo(value, decimals), FormatF(value, decimals)) << value << " F" << decimals;
    // Quarters and eighths are exact: their halves must round away from zero.
    const double eighths = std::round(value * 8.0) / 8.0;
    ASSERT_EQ(FixedTo(eighths, decimals % 3), FormatF(eighths, decimals % 3)) << eighths;
  }
}

TEST(FormatToTest, ZeroPatternsWriteWhatFormatCustomWrites) {
  const std::vector<const char*> patterns{"0", "0.00", "000", "0.0", "00.000"};
  for (double value : kEdgeValues)
    for (const char* pattern : patterns)
      EXPECT_EQ(CustomTo(value, pattern, 400), FormatCustom(value, pattern)) << value << " " << pattern;

  std::mt19937_64 rng(27122026);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 4000; ++i) {
    const double value = unit(rng) * std::pow(10.0, i % 10 - 3);
    const char* pattern = patterns[static_cast<std::size_t>(i) % patterns.size()];
    ASSERT_EQ(CustomTo(value, pattern), FormatCustom(value, pattern)) << value << " " << pattern;
  }

  for (long long value : {0LL, 7LL, -7LL, 1234567LL, LLONG_MIN, LLONG_MAX})
    for (const char* pattern : patterns)
      EXPECT_EQ(CustomTo(value, pattern), FormatCustom(value, pattern)) << value << " " << pattern;
}

TEST(FormatToTest, OtherPatternsGoThroughTheCustomFormatter) {
  // Not a pattern of zeros: grouping, optional digits, sections, literals, percent and
  // a point with nothing after it.
  for (const char* pattern : {"#,##0.00", "0.##", "#", "0;(0);zero", "0.0 'km'", "0%", "0.", ".00", ""})
    for (double value : {0.0, -3.14159, 1234.5, 0.256})
      EXPECT_EQ(CustomTo(value, pattern), Written(FormatCustom(value, pattern)))
          << value << " '" << pattern << "'";
  EXPECT_EQ(CustomTo(-1234LL, "#,##0"), "-1,234");
}

TEST(FormatToTest, TextThatDoesNotFitWritesNothing) {
  EXPECT_EQ(FixedTo(12345.0, 0, 5), "12345");
  EXPECT_EQ(FixedTo(12345.0, 0, 4), "<none>");
  EXPECT_EQ(FixedTo(-0.001, 2, 5), "-0.00");
  EXPECT_EQ(FixedTo(-0.001, 2, 4), "<none>");
  EXPECT_EQ(FixedTo(999.5, 0, 3), "<none>");  // the carry makes it four digits
  EXPECT_EQ(FixedTo(1e300, 0, 32), "<none>");
  EXPECT_EQ(FixedTo(-kInf, 0, 8), "<none>");
  EXPECT_EQ(FixedTo(-kInf, 0, 9), "-Infinity");
  EXPECT_EQ(CustomTo(12.345, "0.00", 5), "12.35");
  EXPECT_EQ(CustomTo(12.345, "0.00", 4), "<none>");
  EXPECT_EQ(CustomTo(1234.5, "#,##0.00", 7), "<none>");
  EXPECT_EQ(CustomTo(5LL, "000", 2), "<none>");
  std::array<char, 1> none{};
  EXPECT_EQ(FormatFTo(std::span<char>(none.data(), 0), 1.0, 0), 0U);
  // Decimals beyond the string function's limit are clamped alike.
  EXPECT_EQ(FixedTo(1.0, 5000, 1100), FormatF(1.0, 5000));
  // A fraction of zeros longer than the scratch digits still gets the exact text.
  const std::string longPattern = "0." + std::string(1500, '0');
  EXPECT_EQ(CustomTo(0.1, longPattern, 1600), FormatCustom(0.1, longPattern));
}

}  // namespace
}  // namespace tarn::engine
