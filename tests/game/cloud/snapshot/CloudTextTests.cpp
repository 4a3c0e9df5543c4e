/*
 * Pins down how text is ordered, repaired and parsed in the cloud save code. The order is that of
 * UTF-16 code units although the strings hold UTF-8, so comparing raw bytes would fail some of
 * these cases. The repair cases fix how many replacement characters stand in for ill-formed input,
 * and the parsing cases fix which texts count as integers at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/cloud/snapshot/CloudText.h"

namespace tarn::authcloudsave {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CloudText, OrdinalOrderIsUtf16CodeUnitOrder) {
  const std::string bmpLow = "\xED\x9F\xBF";             // U+D7FF
  const std::string privateUse = "\xEE\x80\x80";         // U+E000
  const std::string fullwidth = "\xEF\xBD\x9E";          // U+FF5E
  const std::string supplementary = "\xF0\x90\x80\x80";  // U+10000, units D800 DC00
  const std::string car = "\xF0\x9F\x9A\x97";            // U+1F697
  struct Case {
    std::string a, b;
    int order;
  };
  // car is the units D83D DE97 in UTF-16, so it sorts before U+FF5E, while its first byte F0 is
  // above EF and a byte comparison would give the opposite.
  const Case cases[] = {
      {"a", "b", -1},
      {"", "a", -1},
      {"ab", "a", 1},
      {"Money", "Money", 0},
      {"B", "a", -1},  // by code unit, not by letter
      {car, fullwidth, -1},
      {supplementary, privateUse, -1},
      {bmpLow, supplementary, -1},
      {supplementary, car, -1},
      {"x" + car, "x" + fullwidth, -1},
      {"\xC3\xA9", "z", 1},
      {"a\xFF", "a" + car, 1},  // ill-formed bytes after every character
      {"a\xC3", "a\xC3\xA9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " | " + c.b);
    EXPECT_EQ(Sign(OrdinalCompare(c.a, c.b)), c.order);
    EXPECT_EQ(Sign(OrdinalCompare(c.b, c.a)), -c.order);
  }

  // A total order over all of them: sorting and comparing neighbours agree.
  std::vector<std::string> all;
  for (const Case& c : cases) {
    all.push_back(c.a);
    all.push_back(c.b);
  }
  std::sort(all.begin(), all.end(), OrdinalLess{});
  // Each element is held against all later ones, which also catches an order that is not
  // transitive.
  for (std::size_t i = 0; i + 1 < all.size(); ++i)
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_LE(OrdinalCompare(all[i], all[j]), 0) << i << " " << j;
}

TEST(CloudText, IllFormedUtf8BecomesReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  };
  // ED may be followed only by 80 to 9F and F4 only by 80 to 8F, so in those cases every byte is
  // replaced by itself; E2 82 is a valid beginning and counts as one.
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xFF", r},
      {"\xC0\x80", r + r},                  // overlong
      {"\xED\xA0\x80", r + r + r},          // a surrogate
      {"a\xE2\x82", "a" + r},               // cut short: one for the whole part
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
      {"\xE2\x82\xAC\x80", "\xE2\x82\xAC" + r},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out);
}

TEST(CloudText, IntegersParseInTheInvariantCulture) {
  EXPECT_EQ(ParseInt32(" +12 "), 12);
  EXPECT_EQ(ParseInt32("\t-7\n"), -7);
  EXPECT_EQ(ParseInt32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ParseInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // 2147483648 is one past the largest int32; the last entry is a digit outside ASCII.
  for (const char* bad : {"", " ", "+", "-", "1.5", "1,000", "2147483648", "0x10", "+-1", "1 2", "١"})
    EXPECT_FALSE(ParseInt32(bad).has_value()) << bad;
  EXPECT_FALSE(ParseInt64("9223372036854775808").has_value());
}

}  // namespace
}  // namespace tarn::authcloudsave
