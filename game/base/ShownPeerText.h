#pragma once

// Text another player chose (room names, nicknames, chat lines) as a label shows it.
// Labels that carry it have rich text off; here control characters, newlines
// included, become a blank, so a peer's text can neither style nor break a line.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The longest nickname a label shows, in UTF-16 units (the design's string length).
inline constexpr int kShownNickNameUnits = 20;

// Control characters (and bytes that are no UTF-8) shown as a blank.
std::string ShownPeerText(std::string_view text);
// ShownPeerText cut to kShownNickNameUnits UTF-16 units, never inside a character.
std::string ShownNickName(std::string_view text);
// The UTF-16 length of UTF-8 text (a character past U+FFFF counts 2).
int Utf16Units(std::string_view text);

}  // namespace tarn
