// A peer's text as a log line quotes it, and the window that keeps its repeats out.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/multiplayer/PeerText.h"

namespace tarn::platform::mp {
namespace {

TEST(PeerText, ControlCharactersAreEscapedAndTheCutNeverSplitsACharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t most;
    std::string quoted;
  };
  // The expected column is C++ source too: "\\n" there is a backslash and an n, so one newline
  // byte comes out as two visible characters. A real backslash is doubled, which keeps it distinct
  // from an escaped newline.
  const Case cases[] = {
      {"plain", "garage", 64, "garage"},
      {"a forged line", "a\n[RoomServer] b", 64, "a\\n[RoomServer] b"},
      {"a terminal escape and a tab", "\x1b[2J\tx\r", 64, "\\x1b[2J\\tx\\r"},
      {"a backslash stays readable", "a\\nb", 64, "a\\\\nb"},
      {"cut after the limit", std::string(70, 'a'), 64, std::string(64, 'a') + "..."},
      {"a two-byte letter counts as one", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9..."},
      {"bytes that are no UTF-8", "a\xFF\xC3", 64, "a\\xff\\xc3"},
      {"delete", "\x7f", 64, "\\x7f"},
      {"empty", "", 64, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuotePeerText(c.text, c.most), c.quoted);
  }
}

TEST(PeerText, ALimiterLetsOneLinePerKeyThroughPerWindowAndCountsTheRest) {
  PeerLogLimiter limiter(10.0);
  std::uint64_t held = 0;
  EXPECT_TRUE(limiter.Allow("a", 0.0, &held));
  EXPECT_EQ(held, 0u);
  // The refusals at 1.0 to 5.0 pass no counter; the limiter still adds them up for the next line
  // it lets through.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(limiter.Allow("a", 1.0 + i));
  EXPECT_TRUE(limiter.Allow("b", 2.0)) << "another key has its own window";
  // The window runs from the line let through at 0.0 and refusals do not extend it, so a gap of
  // exactly 10.0 is enough.
  EXPECT_TRUE(limiter.Allow("a", 10.0, &held));
  EXPECT_EQ(held, 5u) << "what the window held back is said with the next line";
  // The line at 10.0 opened a window up to 20.0; only Clear lets the same instant pass.
  EXPECT_FALSE(limiter.Allow("a", 19.9));
  limiter.Clear();
  EXPECT_TRUE(limiter.Allow("a", 19.9));
}

}  // namespace
}  // namespace tarn::platform::mp
