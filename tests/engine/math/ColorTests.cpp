/*
 * Pins down colour conversions and arithmetic: HSV to RGB and back, float channels to 8-bit ones,
 * HTML strings and JSON. Most tests are tables of inputs and expected colours compared through
 * ExpectColor, while conversions that have an inverse are also run there and back. Together they
 * fix where values are clamped and where they may leave the 0 to 1 range, which callers using
 * bright colours depend on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/json/JsonUtility.h"
#include "engine/math/Color.h"

namespace tarn::engine {
namespace {

// Alpha is compared too, so an expected colour written with three channels also states its default
// alpha.
void ExpectColor(const Color& actual, const Color& expected, float tolerance = 1e-5F) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST(ColorTest, HsvToRgbCoversEverySectorOfTheWheel) {
  struct Case {
    float h, s, v;
    Color expected;
  };
  // Each sector spans a sixth of the hue range. For hue 0.25, 0.25 * 6 = 1.5 is halfway through
  // the second sector: green holds the value 0.5, red has fallen to half of that, 0.25, and blue
  // is 0.
  const std::vector<Case> cases{
      {0.0F, 1, 1, {1, 0, 0}},
      {1.0F / 6, 1, 1, {1, 1, 0}},
      {1.0F / 3, 1, 1, {0, 1, 0}},
      {0.5F, 1, 1, {0, 1, 1}},
      {2.0F / 3, 1, 1, {0, 0, 1}},
      {5.0F / 6, 1, 1, {1, 0, 1}},
      {1.0F, 1, 1, {1, 0, 0}},
      {0.5F, 0.5F, 1, {0.5F, 1, 1}},
      {0.25F, 1, 0.5F, {0.25F, 0.5F, 0}},
      {0.9F, 0, 0.3F, {0.3F, 0.3F, 0.3F}},
      {0.4F, 1, 0, {0, 0, 0}},
      {-1.0F / 12, 1, 1, {1, 0, 0.5F}},  // a hue just below 0 wraps to magenta-red
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "HSV(" << c.h << "," << c.s << "," << c.v << ")");
    ExpectColor(Color::HSVToRGB(c.h, c.s, c.v), c.expected);
  }
  ExpectColor(Color::HSVToRGB(0.0F, 0.0F, 2.0F, true), {2, 2, 2});
  // Clamping applies to the finished channels, not to the value going in: value 2 at saturation
  // 0.5 gives (2, 1, 1), which clamps to white. Clamping the value first would give (1, 0.5, 0.5).
  ExpectColor(Color::HSVToRGB(0.0F, 0.5F, 2.0F, false), {1, 1, 1});
}

TEST(ColorTest, RgbToHsvInvertsHsvToRgb) {
  const std::vector<Color> colors{{1, 0, 0},          {0.2F, 0.4F, 0.9F}, {0.7F, 0.7F, 0.1F},
                                  {0.3F, 0.9F, 0.6F}, {1, 0, 0.5F},       {0.5F, 0.5F, 0.5F}};
  for (const Color& c : colors) {
    // Starting at -1 exposes an output that is never written.
    float h = -1, s = -1, v = -1;
    Color::RGBToHSV(c, h, s, v);
    EXPECT_GE(h, 0.0F);
    EXPECT_LT(h, 1.0F);
    // HSV carries no alpha, so the way back yields 1.
    ExpectColor(Color::HSVToRGB(h, s, v), {c.r, c.g, c.b, 1.0F});
  }
  float h = -1, s = -1, v = -1;
  Color::RGBToHSV({1, 0, 0.5F}, h, s, v);
  // Red with half blue lies a twelfth below hue 0 and must wrap to 11/12 to stay in [0, 1).
  EXPECT_NEAR(h, 11.0F / 12.0F, 1e-6F);
  // The variables still hold the previous result, so black has to write all three zeros itself.
  Color::RGBToHSV(Color::black(), h, s, v);
  EXPECT_EQ(h, 0.0F);
  EXPECT_EQ(s, 0.0F);
  EXPECT_EQ(v, 0.0F);
}

TEST(ColorTest, EightBitConversionRoundsHalfToEvenAndRoundTrips) {
  EXPECT_EQ(static_cast<Color32>(Color(0.5F, 0.0F, 1.0F, 1.0F)), Color32(128, 0, 255, 255));  // 127.5 -> 128
  EXPECT_EQ(static_cast<Color32>(Color(-1.0F, 2.0F, 0.0F, 0.0F)), Color32(0, 255, 0, 0));     // clamped
  // Every byte value must survive the trip through float unchanged.
  for (int i = 0; i < 256; ++i) {
    const auto b = static_cast<std::uint8_t>(i);
    const Color c = Color32(b, b, b, b);
    EXPECT_EQ(static_cast<Color32>(c), Color32(b, b, b, b)) << i;
  }
}

TEST(ColorTest, ArithmeticLerpAndApproximateEquality) {
  ExpectColor(Color::Lerp(Color::black(), Color::white(), 0.25F), {0.25F, 0.25F, 0.25F, 1});
  ExpectColor(Color::Lerp(Color::black(), Color::white(), 3.0F), Color::white());
  ExpectColor(Color::LerpUnclamped(Color::clear(), Color::white(), 2.0F), {2, 2, 2, 2});
  // Sums are not clamped and alpha takes part: 1 + 1 gives 2.
  ExpectColor(Color::red() + Color::blue(), {1, 0, 1, 2});
  ExpectColor(Color::white() - Color::red(), {0, 1, 1, 0});
  ExpectColor(Color::white() * 0.5F, {0.5F, 0.5F, 0.5F, 0.5F});
  ExpectColor(Color(0.5F, 1, 1, 1) * Color(0.5F, 0.5F, 0, 1), {0.25F, 0.5F, 0, 1});
  // Equality has a tolerance: a difference of 1e-7 still counts as equal, 1e-4 does not.
  EXPECT_TRUE(Color(0.1F, 0.2F, 0.3F, 1) == Color(0.1F + 1e-7F, 0.2F, 0.3F, 1));
  EXPECT_TRUE(Color(0.1F, 0.2F, 0.3F, 1) != Color(0.1F + 1e-4F, 0.2F, 0.3F, 1));
  EXPECT_EQ(Color::yellow(), Color(1.0F, 235.0F / 255.0F, 4.0F / 255.0F, 1.0F));
  EXPECT_FLOAT_EQ(Color(0.2F, 0.9F, 0.4F).maxColorComponent(), 0.9F);
}

TEST(ColorTest, HtmlStrings) {
  EXPECT_EQ(ColorUtility::ToHtmlStringRGB({1, 0.5F, 0, 1}), "FF8000");
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({0, 0, 1, 0.5F}), "0000FF80");
  struct Case {
    const char* text;
    std::optional<Color32> expected;
  };
  // Short forms double each digit, so #F80 reads as FF 88 00, or 255, 136, 0. Four digits include
  // alpha, which makes #FF80 come out as FF FF 88 with alpha 00. Five digits or a missing # give
  // no colour, and names ignore case.
  const std::vector<Case> cases{
      {"#FF8000", Color32(255, 128, 0, 255)},
      {"#ff800080", Color32(255, 128, 0, 128)},
      {"#F80", Color32(255, 136, 0, 255)},
      {"#F808", Color32(255, 136, 0, 136)},
      {"Red", Color32(255, 0, 0, 255)},
      {"#GG0000", std::nullopt},
      {"FF8000", std::nullopt},
      {"#FF80", Color32(255, 255, 136, 0)},
      {"#FF800", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ColorUtility::TryParseHtmlString(c.text);
    // Must stop on a mismatch, because the expected value is dereferenced below whenever parsing
    // succeeded.
    ASSERT_EQ(parsed.has_value(), c.expected.has_value());
    if (parsed) {
      EXPECT_EQ(static_cast<Color32>(*parsed), *c.expected);
    }
  }
}

TEST(ColorTest, SerialisesItsFourChannelsInOrder) {
  // The float nearest 0.1 is written in its short form, not with the digits of its double value.
  EXPECT_EQ(JsonUtility::ToJson(Color(1, 0.5F, 0, 0.1F)), R"({"r":1,"g":0.5,"b":0,"a":0.1})");
  const Color back = JsonUtility::FromJson<Color>(R"({"r":0.25,"g":1,"b":0,"a":1})");
  ExpectColor(back, {0.25F, 1, 0, 1});
}

}  // namespace
}  // namespace tarn::engine
