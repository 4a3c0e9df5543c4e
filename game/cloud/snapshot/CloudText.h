#pragma once

// Text rules shared by everything that reads or writes the cloud snapshot.
//
// Keys, chunk ids and values are UTF-8 here but were designed as UTF-16 strings, and
// their order is the order of UTF-16 code units. That differs from UTF-8 byte order
// only where a character above U+FFFF meets one in U+E000..U+FFFF, so one comparison
// serves the snapshot, the chunk codec, the merger, the planner and the strategies.
// Numbers are parsed in the invariant culture.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarn::authcloudsave {

// <0, 0 or >0 as `a` sorts before, with or after `b` by UTF-16 code units. Bytes that
// are not valid UTF-8 sort after every character, by byte value, so the order stays
// total whatever the input.
int OrdinalCompare(std::string_view a, std::string_view b);

// Ordinal order for maps and sets keyed by text; heterogeneous lookup allowed.
struct OrdinalLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return OrdinalCompare(a, b) < 0; }
};

// `text` with every ill-formed UTF-8 sequence (each maximal ill-formed part) replaced
// by U+FFFD, as a UTF-8 decoder of outside input reads it.
std::string SanitizeUtf8(std::string_view text);

// A decimal integer with optional surrounding white space and an optional leading
// sign; nothing when the text does not parse or leaves the type's range.
std::optional<std::int32_t> ParseInt32(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace tarn::authcloudsave
