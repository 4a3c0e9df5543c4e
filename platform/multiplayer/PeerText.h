#pragma once

// Text a peer chose (key names, nicknames, method names, room names) reaches log
// lines; quoted raw it could forge lines (a newline then "[RoomServer] ...") or
// flood them. Every such text goes through QuotePeerText, and repeated lines go
// through a PeerLogLimiter keyed on what happened, never on the peer's text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tarn::platform::mp {

// How many characters of a peer's text a log line quotes.
inline constexpr std::size_t kQuotedPeerChars = 64;
// A peer's repeated lines of one kind are logged once per window.
inline constexpr double kPeerLogWindowSeconds = 10.0;

// Control characters as \n, \r, \t or \xNN, a backslash as \\, cut after
// `maxChars` characters (never inside one) with "..." marking the cut. Bytes that
// are no UTF-8 are written as \xNN.
std::string QuotePeerText(std::string_view text, std::size_t maxChars = kQuotedPeerChars);

// One line per key per window: the first is let through, the rest are counted and
// said in one line when the key's window has closed.
class PeerLogLimiter {
 public:
  explicit PeerLogLimiter(double windowSeconds = kPeerLogWindowSeconds) : window_(windowSeconds) {}

  // Whether a line for `key` may be written at `now` (seconds on any steady clock).
  // When a window closed with lines held back, `*heldBack` is their count (else 0).
  bool Allow(const std::string& key, double now, std::uint64_t* heldBack = nullptr);
  std::size_t Keys() const { return windows_.size(); }
  // Forgets every window: the next line of each key is let through.
  void Clear() { windows_.clear(); }

 private:
  struct Window {
    double opened = 0.0;
    std::uint64_t held = 0;
  };
  double window_;
  std::map<std::string, Window> windows_;
};

}  // namespace tarn::platform::mp
