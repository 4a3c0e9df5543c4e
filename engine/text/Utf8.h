#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::engine::utf8 {

// Malformed bytes decode as U+FFFD each.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view text);
std::string Encode(char32_t c);
int Count(std::string_view text);
// The first `count` code points.
std::string Prefix(std::string_view text, int count);

// The code point starting at byte `offset` (which must be inside `text`), moving
// `offset` past it: the decoding step of Decode, for loops that keep no copy.
char32_t DecodeNext(std::string_view text, std::size_t& offset);

}  // namespace tarn::engine::utf8
