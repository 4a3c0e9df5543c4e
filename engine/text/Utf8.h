#pragma once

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

}  // namespace tarn::engine::utf8
