/*
 * Changes the case of text one code point at a time, using arithmetic on code point ranges and a
 * small table for accented Greek. MapCase walks the UTF-8 bytes, decodes one- and two-byte
 * characters, hands them to Lower or Upper and encodes the result. Each mapping turns one code
 * point into one code point, yet the byte length can change. The order of the tests in Lower and
 * Upper matters, because some exceptions lie inside the ranges tested after them.
 */
#include "engine/text/Utf8Case.h"

#include <array>
#include <utility>

#include "engine/text/Utf8.h"

namespace tarn::engine {

namespace {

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

// Returns the code point itself when no rule applies, so digits, punctuation and letters already
// small pass through.
char32_t Lower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0x80) return c;
  // U+00D7 is the multiplication sign, sitting in the middle of the capitals.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  // Must come before the next test, whose range includes U+0130 and would turn it into the dotless
  // U+0131.
  if (c == 0x130) return 'i';
  // In these ranges a capital is even and its small letter is the next odd number, so setting the
  // low bit lowers either one.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1U;
  // Here the pairs are the other way round: capitals are odd, so U+0139 becomes U+013A.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1U) ? c + 1 : c;
  // U+03A2 is unassigned: it is the gap opposite the final sigma.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  for (const auto& [upper, lower] : kGreekTonos)
    if (c == upper) return lower;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Mirrors Lower except where two small letters share one capital, so lowering the result does not
// always give back the input.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0x80) return c;
  // U+00F7 is the division sign; U+00DF lies below the range and stays as it is.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // Tested before the even/odd rule, which would turn U+0131 into the dotted capital U+0130.
  if (c == 0x131) return 'I';
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1U) ? c : c - 1;
  // Must precede the range below, where subtracting 32 would land on the unassigned U+03A2.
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
      // Both maps keep ASCII within ASCII, so the narrowing cast loses nothing.
      out.push_back(static_cast<char>(map(b0)));
      continue;
    }
    if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t c = (char32_t{b0 & 0x1FU} << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3FU);
      // The result may be shorter than the input: U+0130 takes two bytes and lowers to the single
      // byte "i".
      AppendUtf8(out, map(c));
      ++i;
      continue;
    }
    // Bytes of longer sequences arrive here one by one; continuation bytes fail both tests above,
    // so each is copied as it stands.
    out.push_back(static_cast<char>(b0));
  }
  return out;
}

}  // namespace

std::string ToLowerInvariant(std::string_view text) { return MapCase(text, Lower); }
std::string ToUpperInvariant(std::string_view text) { return MapCase(text, Upper); }

}  // namespace tarn::engine
