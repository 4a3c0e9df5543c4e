/*
 * Cleans UTF-8 text for a label in one pass, copying printable characters and putting a blank in
 * place of the rest. The nickname form also stops at a length counted in UTF-16 units.
 */
#include "game/base/ShownPeerText.h"

#include "engine/text/Utf8.h"

namespace tarn {

namespace {

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

int UnitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// Walks `text`, a blank for each control character or undecodable byte, stopping
// before the character that would pass `maxUnits` UTF-16 units (no limit below 0).
std::string Shown(std::string_view text, int maxUnits) {
  std::string shown;
  shown.reserve(text.size());
  int units = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t length = engine::utf8::SequenceLength(text, offset);
    // A byte that starts no sequence is taken alone, so the loop still moves forward.
    const std::string_view piece = text.substr(offset, length == 0 ? 1 : length);
    char32_t c = U' ';
    if (length != 0 && engine::utf8::IsValid(piece)) {
      std::size_t at = 0;
      c = engine::utf8::DecodeNext(piece, at);
    }
    // Tested before anything is appended: after 19 units, a two-unit character would make 21, so
    // the text ends at 19.
    if (maxUnits >= 0 && units + UnitsOf(c) > maxUnits) break;
    units += UnitsOf(c);
    if (IsControl(c) || length == 0 || !engine::utf8::IsValid(piece)) {
      shown += ' ';
    } else {
      shown.append(piece);
    }
    offset += piece.size();
  }
  return shown;
}

}  // namespace

std::string ShownPeerText(std::string_view text) { return Shown(text, -1); }

std::string ShownNickName(std::string_view text) { return Shown(text, kShownNickNameUnits); }

int Utf16Units(std::string_view text) {
  int units = 0;
  for (const char32_t c : engine::utf8::Decode(text)) units += UnitsOf(c);
  return units;
}

}  // namespace tarn
