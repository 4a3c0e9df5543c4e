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
    "Gr\xC3\xBC\xC3\x9F"  // NOLINT(bugprone-suspicious-missing-comma): split so that e is no hex digit
    "e",
    "\xE2\x82\xAC"
    "5 \xF0\x9F\x9A\x97",
    "a\x80z",
    "\xFF\xFE",
    "\xE2\x82"
    "x",
    "ok\xF0\x9F\x9A",
    "\xC3",
    "<\xC0\xAF>",         // an overlong '/'
    "\xED\xA0\x80x",      // a surrogate
    "\xF4\x90\x80\x80!",  // above U+10FFFF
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

// The forms a lenient decoder lets through, and the edges of every sequence length:
// validity and decoding agree, and each byte of a malformed form is one U+FFFD.
TEST(Utf8Test, OnlyWellFormedSequencesAreValidAndDecode) {
  constexpr char32_t X = U'\uFFFD';
  struct Case {
    const char* name;
    std::string text;
    std::u32string decoded;
  };
  const Case cases[] = {
      {"last of one byte", "\x7F", {U'\x7F'}},
      {"first of two bytes", "\xC2\x80", {U'\x80'}},
      {"last of two bytes", "\xDF\xBF", {U'\u07FF'}},
      {"first of three bytes", "\xE0\xA0\x80", {U'\u0800'}},
      {"below the surrogates", "\xED\x9F\xBF", {U'\uD7FF'}},
      {"above the surrogates", "\xEE\x80\x80", {U'\uE000'}},
      {"last of three bytes", "\xEF\xBF\xBF", {U'\uFFFF'}},
      {"first of four bytes", "\xF0\x90\x80\x80", {U'\U00010000'}},
      {"last code point", "\xF4\x8F\xBF\xBF", {U'\U0010FFFF'}},
      {"overlong NUL", "\xC0\x80", {X, X}},
      {"overlong two bytes", "\xC1\xBF", {X, X}},
      {"overlong three bytes", "\xE0\x9F\xBF", {X, X, X}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {X, X, X, X}},
      {"first surrogate", "\xED\xA0\x80", {X, X, X}},
      {"last surrogate", "\xED\xBF\xBF", {X, X, X}},
      {"above U+10FFFF", "\xF4\x90\x80\x80", {X, X, X, X}},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", {X, X, X, X, X}},
      {"cut short", "\xF0\x9F\x9A", {X, X, X}},
  };
  for (const Case& c : cases) {
    const bool valid = c.decoded.find(X) == std::u32string::npos;
    EXPECT_EQ(utf8::IsValid(c.text), valid) << c.name;
    EXPECT_EQ(utf8::Decode(c.text), c.decoded) << c.name;
    EXPECT_EQ(utf8::SequenceLength(c.text, 0), valid ? c.text.size() : 0u) << c.name;
    // What decodes is valid again once encoded, replacements included.
    EXPECT_TRUE(utf8::IsValid(utf8::Encode(utf8::Decode(c.text)))) << c.name;
    if (valid) {
      EXPECT_EQ(utf8::Encode(c.decoded), c.text) << c.name;
    }
  }
  // Values that are no Unicode scalar values encode as the replacement.
  EXPECT_EQ(utf8::Encode(char32_t{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8::Encode(char32_t{0x110000}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tarn::engine
