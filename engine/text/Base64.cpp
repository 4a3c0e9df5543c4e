/*
 * Converts bytes to Base64 text and back. Both directions work through a 24-bit block, which is
 * three bytes on one side and four 6-bit digits on the other. The string overloads only adapt
 * types around the byte versions. Decoding skips white space but is otherwise strict, returning
 * nothing for malformed text, while empty text decodes to an empty result.
 */
#include <algorithm>

#include "engine/text/Format.h"
#include "engine/text/internal/Ascii.h"

namespace tarn::engine {

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // Missing bytes stay zero. The single byte 0x4D makes the block 0x4D0000, whose first digits
    // are 19 and 16, so the text is "TQ==".
    std::uint32_t block = static_cast<std::uint32_t>(bytes[i]) << 16U;
    if (n > 1) block |= static_cast<std::uint32_t>(bytes[i + 1]) << 8U;
    if (n > 2) block |= bytes[i + 2];
    out.push_back(kBase64Alphabet[(block >> 18U) & 63U]);
    out.push_back(kBase64Alphabet[(block >> 12U) & 63U]);
    out.push_back(n > 1 ? kBase64Alphabet[(block >> 6U) & 63U] : '=');
    out.push_back(n > 2 ? kBase64Alphabet[block & 63U] : '=');
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  return Base64Encode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (!text_detail::IsSpace(c)) clean.push_back(c);
  // Counted after the white space is gone, so wrapped lines pass, but text without its padding is
  // refused.
  if (clean.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(clean.size() / 4 * 3);
  for (std::size_t i = 0; i < clean.size(); i += 4) {
    const bool last = i + 4 == clean.size();
    int padding = 0;
    std::uint32_t block = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = clean[i + j];
      int v = 0;
      if (c == '=') {
        // Padding only at the very end, in the last one or two places.
        if (!last || j < 2) return std::nullopt;
        ++padding;
      } else {
        // A digit after padding, as in "TQ=A", is malformed.
        if (padding > 0) return std::nullopt;
        v = Base64Value(c);
        if (v < 0) return std::nullopt;
      }
      block = (block << 6U) | static_cast<std::uint32_t>(v);
    }
    // The first byte is always there; each '=' drops one from the end. "TQ==" has the block
    // 0x4D0000 and padding 2, so only 0x4D comes out.
    out.push_back(static_cast<std::uint8_t>(block >> 16U));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(block >> 8U));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(block));
  }
  return out;
}

std::optional<std::string> Base64DecodeToString(std::string_view text) {
  auto bytes = Base64Decode(text);
  if (!bytes) return std::nullopt;
  // Built from a range, so zero bytes inside the data are kept.
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace tarn::engine
