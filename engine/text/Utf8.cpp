#include "engine/text/Utf8.h"

namespace tarn::engine::utf8 {

char32_t DecodeNext(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = 0;
  char32_t c = 0;
  if (b < 0x80) {
    c = b;
  } else if ((b & 0xE0) == 0xC0) {
    c = b & 0x1F;
    extra = 1;
  } else if ((b & 0xF0) == 0xE0) {
    c = b & 0x0F;
    extra = 2;
  } else if ((b & 0xF8) == 0xF0) {
    c = b & 0x07;
    extra = 3;
  } else {
    ++i;
    return U'\uFFFD';
  }
  if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut short
    ++i;
    return U'\uFFFD';
  }
  for (int k = 1; k <= extra; ++k) {
    const auto cb = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((cb & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

std::u32string Decode(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out.push_back(DecodeNext(s, i));
  return out;
}

std::string Encode(char32_t c) {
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
  out.reserve(text.size());
  for (char32_t c : text) out += Encode(c);
  return out;
}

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
  const int wanted = count < 0 ? 0 : count;
  while (end < text.size() && taken < wanted) {
    DecodeNext(text, end);
    ++taken;
  }
  if (end >= text.size()) return std::string(text);
  std::string out;
  out.reserve(end);
  for (std::size_t i = 0; i < end;) out += Encode(DecodeNext(text, i));
  return out;
}

}  // namespace tarn::engine::utf8
