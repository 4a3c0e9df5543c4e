// A colour as stored text, and the strict reading of it.
#include <charconv>
#include <cmath>
#include <string>

#include "engine/text/Format.h"
#include "game/tuning/CarTuningsHelper.h"

namespace tarn {

namespace {

// sign, digits, '.', digits, exponent: at least one digit before the exponent, and
// nothing else (no white space, no group separators, no names of non-finite values).
bool IsStrictFloatText(std::string_view text) {
  std::size_t i = 0;
  // Moves i past a run of digits and returns the run's length, so one call both skips and counts.
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Digits on both sides of the point go into one sum, so "5." and ".5" pass, while "." and "-"
  // leave it at 0 and are refused.
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

// Writes value only on success, so a failed read leaves the caller's number as it was.
bool ParseStrictFloat(std::string_view text, float& value) {
  if (!IsStrictFloatText(text)) return false;
  // std::from_chars takes no leading '+', though the check above admits one. That check also
  // demands a digit, so text has a front character here.
  if (text.front() == '+') text.remove_prefix(1);
  float parsed = 0.0F;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // Text of the right shape can still be out of range: "1e999" passes the check above and fails
  // here.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ParseColorPiece(std::string_view piece, float& value) {
  if (ParseStrictFloat(piece, value)) return true;
  // A comma is retried as the decimal point, so "0,5" reads as 0.5. A piece with both signs, such
  // as "1,234.5", is refused, and "1,2,3" becomes "1.2.3", which the strict check refuses.
  if (piece.find(',') == std::string_view::npos || piece.find('.') != std::string_view::npos) return false;
  std::string legacy(piece);
  for (char& c : legacy)
    if (c == ',') c = '.';
  return ParseStrictFloat(legacy, value);
}

}  // namespace

// ---- colour text ----

std::string CarTuningsHelper::ColorToText(const engine::Color& color) {
  // Only r, g and b are stored; ColorFromText starts from white, so anything else in the colour
  // comes back as white has it.
  std::string text = engine::ToStringShortest(color.r);
  text.append("|")
      .append(engine::ToStringShortest(color.g))
      .append("|")
      .append(engine::ToStringShortest(color.b));
  return text;
}

engine::Color CarTuningsHelper::ColorFromText(std::string_view text) {
  const std::size_t first = text.find('|');
  if (first == std::string_view::npos) return engine::Color::white();
  const std::size_t second = text.find('|', first + 1);
  if (second == std::string_view::npos) return engine::Color::white();
  engine::Color color = engine::Color::white();
  // For "1|0,5|0" the bars are at 1 and 5, so the middle piece is the 3 characters from 2, "0,5".
  // The last piece runs to the end of the text, so a third bar lands in it and makes it
  // unreadable. One bad piece gives plain white, not a half-read colour.
  if (!ParseColorPiece(text.substr(0, first), color.r) ||
      !ParseColorPiece(text.substr(first + 1, second - first - 1), color.g) ||
      !ParseColorPiece(text.substr(second + 1), color.b))
    return engine::Color::white();
  return color;
}

}  // namespace tarn
