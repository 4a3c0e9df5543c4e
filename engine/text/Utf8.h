#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::engine::utf8 {

// The engine's one reading of UTF-8, strict as the standard is: no overlong forms, no
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF, every continuation byte in its
// place. The JSON writer, the preference store and the network codec all judge text by it.

// Length of the well-formed sequence starting at byte `offset` (inside `text`), or 0 when
// the bytes there are malformed or cut short.
std::size_t SequenceLength(std::string_view text, std::size_t offset);
bool IsValid(std::string_view text);

// Each byte that does not start a well-formed sequence decodes as one U+FFFD.
std::u32string Decode(std::string_view text);
// Values that are not Unicode scalar values (surrogates, above U+10FFFF) encode as
// U+FFFD, so the result is always valid.
std::string Encode(std::u32string_view text);
std::string Encode(char32_t c);
int Count(std::string_view text);
// The first `count` code points.
std::string Prefix(std::string_view text, int count);

// The code point starting at byte `offset` (which must be inside `text`), moving
// `offset` past it: the decoding step of Decode, for loops that keep no copy.
char32_t DecodeNext(std::string_view text, std::size_t& offset);

}  // namespace tarn::engine::utf8
