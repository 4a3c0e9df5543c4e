#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Fields.h"

namespace tarn::engine {

struct Color32;

// A linear RGBA colour with float channels, normally in [0, 1].
struct Color {
  float r = 0.0F;
  float g = 0.0F;
  float b = 0.0F;
  float a = 0.0F;
  TARN_FIELDS(r, g, b, a)

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0F)
      : r(red), g(green), b(blue), a(alpha) {}

  static constexpr Color white() { return {1.0F, 1.0F, 1.0F, 1.0F}; }
  static constexpr Color black() { return {0.0F, 0.0F, 0.0F, 1.0F}; }
  static constexpr Color red() { return {1.0F, 0.0F, 0.0F, 1.0F}; }
  static constexpr Color green() { return {0.0F, 1.0F, 0.0F, 1.0F}; }
  static constexpr Color blue() { return {0.0F, 0.0F, 1.0F, 1.0F}; }
  static constexpr Color yellow() { return {1.0F, 0.92156863F, 0.015686275F, 1.0F}; }
  static constexpr Color cyan() { return {0.0F, 1.0F, 1.0F, 1.0F}; }
  static constexpr Color magenta() { return {1.0F, 0.0F, 1.0F, 1.0F}; }
  static constexpr Color gray() { return {0.5F, 0.5F, 0.5F, 1.0F}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0.0F, 0.0F, 0.0F, 0.0F}; }

  // Hue, saturation and value in [0, 1]; alpha is 1. With hdr false the channels
  // are clamped to [0, 1] (they only leave it for v > 1).
  static Color HSVToRGB(float h, float s, float v, bool hdr = true);
  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);

  static Color Lerp(const Color& a, const Color& b, float t);
  static Color LerpUnclamped(const Color& a, const Color& b, float t);

  float grayscale() const { return 0.299F * r + 0.587F * g + 0.114F * b; }
  float maxColorComponent() const;
  operator Color32() const;  // NOLINT(google-explicit-constructor): the engine converts freely

  // Equal when the RGBA distance is below 1e-5, as the engine compares colours.
  friend bool operator==(const Color& x, const Color& y);
  friend bool operator!=(const Color& x, const Color& y) { return !(x == y); }
};

constexpr Color operator+(const Color& x, const Color& y) {
  return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
  return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
constexpr Color operator*(const Color& x, const Color& y) {
  return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
constexpr Color operator*(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
constexpr Color operator*(float k, const Color& c) { return c * k; }
constexpr Color operator/(const Color& c, float k) { return {c.r / k, c.g / k, c.b / k, c.a / k}; }

// An 8-bit-per-channel colour.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  TARN_FIELDS(r, g, b, a)

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
      : r(red), g(green), b(blue), a(alpha) {}
  operator Color() const;  // NOLINT(google-explicit-constructor)
  bool operator==(const Color32&) const = default;
};

// Hex colour text: "RRGGBB" / "RRGGBBAA" (uppercase, no '#'), and the parser of
// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" and the basic colour names.
namespace ColorUtility {
std::string ToHtmlStringRGB(const Color& c);
std::string ToHtmlStringRGBA(const Color& c);
std::optional<Color> TryParseHtmlString(std::string_view text);
}  // namespace ColorUtility

}  // namespace tarn::engine
