/*
 * Validates, decodes and encodes UTF-8. SequenceLength holds the rules for well-formed input:
 * IsValid asks it directly, while decoding, counting and cutting go through DecodeNext, which
 * turns each rejected byte into U+FFFD and still moves on. In the other direction, Encode replaces
 * values that are not scalar values, so its output is well formed. Nothing here keeps state; a
 * caller's byte offset carries the position from one step to the next.
 */
#include "engine/text/Utf8.h"

namespace tarn::engine::utf8 {

namespace {
constexpr char32_t kReplacement = U'\uFFFD';

// Surrogates (U+D800 to U+DFFF) are code points but not characters, and have no UTF-8 form.
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
}  // namespace

// Reads s[i] without a check, so i must be less than s.size().
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t len = 0;
  // The second byte's range rules out overlong forms, surrogates and values above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  // Lead bytes C0 and C1 could only begin overlong forms of ASCII, so the two-byte range starts at
  // C2.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    // Below A0 the value would fit in two bytes; for lead ED, a second byte above 9F would give a
    // surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    // Below 90 the value would fit in three bytes; for lead F4, a second byte above 8F would pass
    // U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Compared by subtraction so that nothing can wrap; it also makes the reads of the following
  // bytes valid.
  if (len > s.size() - i) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < len; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return len;
}

bool IsValid(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t len = SequenceLength(text, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

char32_t DecodeNext(std::string_view s, std::size_t& i) {
  const std::size_t len = SequenceLength(s, i);
  if (len == 0) {
    // Advancing by exactly one byte guarantees progress and gives one replacement per bad byte: a
    // lone E2 82 at the end yields two U+FFFD.
    ++i;
    return kReplacement;
  }
  const auto b0 = static_cast<unsigned char>(s[i]);
  // Keeps the payload bits of the lead byte; each continuation byte then adds six. For E2 82 AC
  // that is 2, then 0x82, then 0x20AC.
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  // Each step consumes at least one byte, so there are never more code points than bytes.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(DecodeNext(s, i));
  return out;
}

std::string Encode(char32_t c) {
  if (!IsScalarValue(c)) c = kReplacement;
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  // Only a lower bound: a code point takes one to four bytes.
  out.reserve(text.size());
  for (char32_t c : text) out += Encode(c);
  return out;
}

// Counts code points, not bytes or visible characters; a malformed byte counts as one, in step
// with Decode.
int Count(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) DecodeNext(text, i);
  return count;
}

std::string Prefix(std::string_view text, int count) {
  // The whole text comes back as it is, malformed bytes included; a cut one is
  // re-encoded, so its malformed bytes become U+FFFD.
  std::size_t end = 0;
  int taken = 0;
  // A negative count is treated as zero.
  const int wanted = count < 0 ? 0 : count;
  while (end < text.size() && taken < wanted) {
    DecodeNext(text, end);
    ++taken;
  }
  if (end >= text.size()) return std::string(text);
  std::string out;
  out.reserve(end);
  // The first loop stopped between sequences, so this pass decodes the same code points and ends
  // exactly at end.
  for (std::size_t i = 0; i < end;) out += Encode(DecodeNext(text, i));
  return out;
}

}  // namespace tarn::engine::utf8
