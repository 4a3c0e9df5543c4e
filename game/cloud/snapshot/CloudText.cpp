#include "game/cloud/snapshot/CloudText.h"

#include <cstring>
#include <limits>

namespace tarn::authcloudsave {

namespace {

// One well-formed UTF-8 sequence at `i` (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF). On success returns true with the code point and moves `i`
// past it; otherwise leaves `i` past the maximal ill-formed part (at least one byte).
bool DecodeStrict(std::string_view s, std::size_t& i, char32_t& out) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    out = b0;
    ++i;
    return true;
  }
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    return false;
  }
  char32_t c = b0 & (0x7F >> length);
  std::size_t k = 1;
  for (; k < static_cast<std::size_t>(length); ++k) {
    if (i + k >= s.size()) break;
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
    c = (c << 6) | (b & 0x3F);
  }
  if (k < static_cast<std::size_t>(length)) {
    i += k;
    return false;
  }
  i += k;
  out = c;
  return true;
}

// The rank of one character in UTF-16 order: U+E000..U+FFFF come after the
// characters that need two units (whose first unit is a surrogate, below U+E000).
// An ill-formed byte ranks after everything, by its value.
std::uint32_t NextRank(std::string_view s, std::size_t& i) {
  const std::size_t start = i;
  char32_t c = 0;
  if (!DecodeStrict(s, i, c)) {
    i = start + 1;
    return 0x220000u + static_cast<unsigned char>(s[start]);
  }
  if (c >= 0xE000 && c <= 0xFFFF) return 0x110000u + c;
  return c;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  // The white space of the invariant culture's number parsing.
  const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  bool negative = false;
  if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
    negative = text[begin] == '-';
    ++begin;
  }
  if (begin == end) return std::nullopt;
  // Accumulated as a negative number so the minimum of the type fits.
  T value = 0;
  for (std::size_t p = begin; p < end; ++p) {
    const char ch = text[p];
    if (ch < '0' || ch > '9') return std::nullopt;
    const T digit = static_cast<T>(ch - '0');
    if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::nullopt;
    value = static_cast<T>(value * 10 - digit);
  }
  if (!negative) {
    if (value == std::numeric_limits<T>::min()) return std::nullopt;
    value = static_cast<T>(-value);
  }
  return value;
}

}  // namespace

int OrdinalCompare(std::string_view a, std::string_view b) {
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  std::size_t diff = 0;
  while (diff < common && a[diff] == b[diff]) ++diff;
  // Fast path: the first difference (or the end of the shorter text) sits at a
  // character boundary and both sides are ASCII there, so bytes decide.
  const bool boundary = diff == 0 || static_cast<unsigned char>(a[diff - 1]) < 0x80;
  if (boundary) {
    const bool aAscii = diff == a.size() || static_cast<unsigned char>(a[diff]) < 0x80;
    const bool bAscii = diff == b.size() || static_cast<unsigned char>(b[diff]) < 0x80;
    if (aAscii && bAscii) {
      if (diff == a.size()) return diff == b.size() ? 0 : -1;
      if (diff == b.size()) return 1;
      return static_cast<unsigned char>(a[diff]) < static_cast<unsigned char>(b[diff]) ? -1 : 1;
    }
  }
  // Character by character from the start: the texts share a prefix, but a character
  // (or an ill-formed part) may straddle the first differing byte.
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t ra = NextRank(a, i);
    const std::uint32_t rb = NextRank(b, j);
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string SanitizeUtf8(std::string_view text) {
  std::size_t i = 0;
  char32_t c = 0;
  // Most text is well formed: copy it once.
  while (i < text.size()) {
    const std::size_t start = i;
    if (!DecodeStrict(text, i, c)) {
      i = start;
      break;
    }
  }
  if (i == text.size()) return std::string(text);
  std::string out(text.substr(0, i));
  out.reserve(text.size() + 8);
  while (i < text.size()) {
    const std::size_t start = i;
    if (DecodeStrict(text, i, c)) {
      out.append(text.substr(start, i - start));
    } else {
      out.append("\xEF\xBF\xBD");
    }
  }
  return out;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

}  // namespace tarn::authcloudsave
