/*
 * Converts colours between float RGBA, 8-bit RGBA, HSV and HTML-style text. Text and bytes share
 * one route: the formatters go through Color32, and the parser builds a Color32 and widens it to
 * Color. Narrowing clamps and rounds in ToByte, so values outside [0, 1] do not survive it.
 * RGBToHSV picks the dominant channel and leaves the arithmetic to HueFromSector, while HSVToRGB
 * works back from the hue sector.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "engine/math/Math.h"

namespace tarn::engine {

namespace {

// Clamping first keeps the cast within a byte. Round takes halves to the even neighbour: 0.5 gives
// 127.5 and so 128.
std::uint8_t ToByte(float channel) { return static_cast<std::uint8_t>(Round(Clamp01(channel) * 255.0F)); }

// One hue sector: `dominant` is the largest channel, the sector starts at `offset`
// sixths of the wheel and the other two channels follow in wheel order.
void HueFromSector(float offset, float dominant, float next, float previous, float& h, float& s, float& v) {
  v = dominant;
  // Black has no hue or saturation, and dividing by v would fail.
  if (v == 0.0F) {
    h = 0.0F;
    s = 0.0F;
    return;
  }
  const float smallest = std::min(next, previous);
  const float range = v - smallest;
  if (range != 0.0F) {
    s = range / v;
    h = offset + (next - previous) / range;
  } else {
    // No spread means a grey: the saturation is 0 and the difference adds nothing to the hue.
    s = 0.0F;
    h = offset + (next - previous);
  }
  h /= 6.0F;
  // Reds leaning to blue come out negative and wrap round. For (1, 0, 0.5) the hue is -0.5 / 6,
  // about -0.083, which becomes 0.917.
  if (h < 0.0F) h += 1.0F;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void AppendHexByte(std::string& out, std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out.push_back(kDigits[byte >> 4]);
  out.push_back(kDigits[byte & 0xF]);
}

struct NamedColor {
  std::string_view name;
  Color32 value;
};
// Names have to be lower case, because the parser lowers its input before comparing. Some differ
// from the Color constants of the same name: "green" is (0, 128, 0) here, and "lime" is the full
// green.
constexpr std::array<NamedColor, 21> kNamedColors{{
    {"red", {255, 0, 0, 255}},       {"cyan", {0, 255, 255, 255}},        {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},  {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},  {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},       {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},      {"teal", {0, 128, 128, 255}},        {"magenta", {255, 0, 255, 255}},
}};

}  // namespace

Color Color::HSVToRGB(float h, float s, float v, bool hdr) {
  if (s == 0.0F) return {v, v, v, 1.0F};
  if (v == 0.0F) return black();
  const float scaled = h * 6.0F;
  // Floor rather than truncation, so that a slightly negative hue lands in sector -1 instead of 0.
  const int sector = static_cast<int>(std::floor(scaled));
  const float t = scaled - static_cast<float>(sector);
  const float low = v * (1.0F - s);
  // Within a sector one channel stays at v, one at `low`, and the third falls or rises with t. For
  // h 0.25, s 1, v 1: scaled is 1.5, sector 1, t 0.5, giving (0.5, 1, 0).
  const float falling = v * (1.0F - s * t);
  const float rising = v * (1.0F - s * (1.0F - t));
  Color c{0.0F, 0.0F, 0.0F, 1.0F};
  switch (sector) {
    case -1:
      c = {v, low, falling};
      break;  // h slightly below 0 wraps to the last sector
    case 0:
      c = {v, rising, low};
      break;
    case 1:
      c = {falling, v, low};
      break;
    case 2:
      c = {low, v, rising};
      break;
    case 3:
      c = {low, falling, v};
      break;
    case 4:
      c = {rising, low, v};
      break;
    case 5:
      c = {v, low, falling};
      break;
    case 6:
      c = {v, rising, low};
      break;  // h == 1 is red again
    // Hues beyond the sectors handled above keep the opaque black set before the switch.
    default:
      break;
  }
  if (!hdr) {
    c.r = Clamp01(c.r);
    c.g = Clamp01(c.g);
    c.b = Clamp01(c.b);
  }
  return c;
}

void Color::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  // Ties are settled by the strict comparisons: equal green and blue above red use the green
  // sector and give hue 0.5, and a tie with red uses the red sector.
  if (rgb.b > rgb.g && rgb.b > rgb.r)
    HueFromSector(4.0F, rgb.b, rgb.r, rgb.g, h, s, v);
  else if (rgb.g > rgb.r)
    HueFromSector(2.0F, rgb.g, rgb.b, rgb.r, h, s, v);
  else
    HueFromSector(0.0F, rgb.r, rgb.g, rgb.b, h, s, v);
}

Color Color::Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float Color::maxColorComponent() const { return std::max({r, g, b}); }

Color::operator Color32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

bool operator==(const Color& x, const Color& y) {
  const Color d = x - y;
  // Compares squared distances, so the limit is 1e-5 squared and no root is needed.
  return d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10F;
}

Color32::operator Color() const {
  return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F,
          static_cast<float>(a) / 255.0F};
}

namespace ColorUtility {

std::string ToHtmlStringRGB(const Color& c) {
  const Color32 c32 = c;
  std::string out;
  AppendHexByte(out, c32.r);
  AppendHexByte(out, c32.g);
  AppendHexByte(out, c32.b);
  return out;
}

std::string ToHtmlStringRGBA(const Color& c) {
  std::string out = ToHtmlStringRGB(c);
  AppendHexByte(out, static_cast<Color32>(c).a);
  return out;
}

std::optional<Color> TryParseHtmlString(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.front() != '#') {
    std::string lower(text);
    // Goes through unsigned char because tolower is undefined for negative char values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const NamedColor& named : kNamedColors)
      if (named.name == lower) return static_cast<Color>(named.value);
    return std::nullopt;
  }
  const std::string_view hex = text.substr(1);
  std::array<int, 8> digits{};
  // The length is checked before the loop, which keeps the index inside the eight digits.
  if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    digits[i] = HexDigit(hex[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  // Alpha stays opaque when the text gives three channels.
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
  const bool shortForm = hex.size() <= 4;
  const std::size_t channels = shortForm ? hex.size() : hex.size() / 2;
  for (std::size_t i = 0; i < channels; ++i) {
    // Multiplying by 17 repeats a single digit, so F becomes FF. "#F80" therefore reads as 255,
    // 136, 0 with alpha 255.
    const int value = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
    bytes[i] = static_cast<std::uint8_t>(value);
  }
  return static_cast<Color>(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
}

}  // namespace ColorUtility

}  // namespace tarn::engine
