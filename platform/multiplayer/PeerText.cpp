/*
 * Turns peer-chosen text into a single printable log line and rations repeated lines. Quoting
 * walks the text one UTF-8 sequence at a time, copying or escaping each and counting it as one
 * character. The limiter keeps a window per key and relies on the caller's clock alone.
 */
#include "platform/multiplayer/PeerText.h"

#include <algorithm>
#include <cstdio>

namespace tarn::platform::mp {

namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when it is none.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as none, so its bytes are escaped one by
  // one.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

void AppendHex(std::string& out, unsigned char byte) {
  // Room for four characters such as \x0a and the terminator.
  char buffer[5];
  std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
  out += buffer;
}

}  // namespace

std::string QuotePeerText(std::string_view text, std::size_t maxChars) {
  std::string out;
  out.reserve(std::min(text.size(), maxChars * 4) + 3);
  std::size_t chars = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Tested only while text remains, so exactly `maxChars` characters get no "...".
    if (chars == maxChars) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      AppendHex(out, c);
      at += 1;
    } else if (length > 1) {
      out.append(text.substr(at, length));
      at += length;
    } else if (c == '\n') {
      out += "\\n";
      ++at;
    } else if (c == '\r') {
      out += "\\r";
      ++at;
    } else if (c == '\t') {
      out += "\\t";
      ++at;
    } else if (c == '\\') {
      out += "\\\\";
      ++at;
    } else if (c < 0x20 || c == 0x7F) {
      AppendHex(out, c);
      ++at;
    } else {
      out.push_back(static_cast<char>(c));
      ++at;
    }
    ++chars;
  }
  return out;
}

bool PeerLogLimiter::Allow(const std::string& key, double now, std::uint64_t* heldBack) {
  if (heldBack) *heldBack = 0;
  auto [it, fresh] = windows_.try_emplace(key);
  Window& w = it->second;
  if (!fresh && now - w.opened < window_) {
    ++w.held;
    return false;
  }
  // With a 10 second window opened at 0, lines at 3 and 7 are held; one at 12 passes and reports
  // 2. Held lines do not prolong the window.
  if (heldBack) *heldBack = w.held;
  w = Window{now, 0};
  // Keys are kinds of events, a few dozen; old ones go so a long session stays small.
  if (windows_.size() > 4096) {
    std::erase_if(windows_, [&](const auto& entry) { return now - entry.second.opened >= window_; });
  }
  return true;
}

}  // namespace tarn::platform::mp
