#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/text/Utf8.h"

namespace tarn::engine {
namespace {

// Well-formed text of every length, then malformed bytes: a stray continuation, an
// invalid lead, sequences cut short in the middle and at the end.
const std::vector<std::string> kTexts{
    "",
    "km/h",
    "Gr\xC3\xBC\xC3\x9F"
    "e",
    "\xE2\x82\xAC"
    "5 \xF0\x9F\x9A\x97",
    "a\x80z",
    "\xFF\xFE",
    "\xE2\x82"
    "x",
    "ok\xF0\x9F\x9A",
    "\xC3",
};

TEST(Utf8Test, StepwiseDecodingMatchesTheWholeDecode) {
  for (const std::string& text : kTexts) {
    std::u32string stepped;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t before = at;
      stepped.push_back(utf8::DecodeNext(text, at));
      ASSERT_GT(at, before) << "no progress in " << text;
      ASSERT_LE(at, text.size());
    }
    EXPECT_EQ(stepped, utf8::Decode(text)) << text;
    EXPECT_EQ(utf8::Count(text), static_cast<int>(stepped.size())) << text;
  }
  EXPECT_EQ(utf8::Decode("a\x80z"), (std::u32string{U'a', U'\uFFFD', U'z'}));
  EXPECT_EQ(utf8::Decode("ok\xF0\x9F\x9A"), (std::u32string{U'o', U'k', U'\uFFFD', U'\uFFFD', U'\uFFFD'}));
  EXPECT_EQ(utf8::Decode("\xE2\x82\xAC"), std::u32string{U'\u20AC'});
}

TEST(Utf8Test, PrefixesKeepWholeTextsAndReencodeCutOnes) {
  for (const std::string& text : kTexts) {
    const std::u32string all = utf8::Decode(text);
    const int count = static_cast<int>(all.size());
    // Asking for every character (or more) gives the text back byte for byte.
    EXPECT_EQ(utf8::Prefix(text, count), text);
    EXPECT_EQ(utf8::Prefix(text, count + 3), text);
    for (int n = -1; n < count; ++n) {
      const std::u32string expected = all.substr(0, static_cast<std::size_t>(n < 0 ? 0 : n));
      EXPECT_EQ(utf8::Prefix(text, n), utf8::Encode(expected)) << text << " " << n;
    }
  }
  EXPECT_EQ(utf8::Prefix("a\x80zq", 3), "a\xEF\xBF\xBDz");  // the stray byte becomes U+FFFD
}

}  // namespace
}  // namespace tarn::engine
