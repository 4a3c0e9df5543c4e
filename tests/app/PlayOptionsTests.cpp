/*
 * Sets options as text, runs Check and compares its result: no value when the options are taken,
 * otherwise the exact refusal. Check also writes what it parsed back into the same PlayOptions, so
 * the tests that read seconds, FrameCount, chat or the two endpoint URLs call it first.
 * SplitPressNames is tried apart from it. Where --dev is set, the expected outcome depends on
 * whether the build has the developer tools.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlayOptions.h"
#include "game/devtools/switch/DeveloperSwitch.h"

namespace tarn::app {
namespace {

TEST(PlayOptionsTest, PressNamesSplitAtCommasOutsideQuotesAndEscapes) {
  using Names = std::vector<std::string>;
  const std::vector<std::pair<std::string, std::optional<Names>>> cases = {
      {"Play", Names{"Play"}},
      {"Settings,Graphics", Names{"Settings", "Graphics"}},
      {R"(15\,000)", Names{"15,000"}},
      {R"("15,000")", Names{"15,000"}},
      {R"('15,000',BuyBtn)", Names{"15,000", "BuyBtn"}},
      {R"(say \"hi\")", Names{"say \"hi\""}},
      {R"("it's")", Names{"it's"}},
      {R"(a\\,b)", Names{"a\\", "b"}},
      {"\"open", std::nullopt},
      {"trailing\\", std::nullopt},
  };
  for (const auto& [value, names] : cases) EXPECT_EQ(SplitPressNames(value), names) << value;
}

TEST(PlayOptionsTest, ValuesInRangeAreTakenAndTheRestRefusedByName) {
  struct Case {
    // A pointer to member lets one loop fill whichever text option the row names.
    std::string PlayOptions::*field;
    std::string value;
    std::string refusal;  // empty: taken
  };
  // Reading comes before the range check, and the message tells which one failed: inf reads as a
  // number and is out of range, while -nan and a leading space are not numbers. The frame limit is
  // the seconds limit at 60 frames a second, 31536000 * 60 = 1892160000. A long value is quoted as
  // its first 37 characters and three dots, 40 in all, as the last row shows.
  const std::vector<Case> cases = {
      {&PlayOptions::dtText, "0.001", ""},
      {&PlayOptions::dtText, "0.1", ""},
      {&PlayOptions::dtText, "0.0009", "--dt: '0.0009' is out of range (0.001 to 0.1)"},
      {&PlayOptions::dtText, "inf", "--dt: 'inf' is out of range (0.001 to 0.1)"},
      {&PlayOptions::dtText, " 0.05", "--dt: ' 0.05' is not a number (0.001 to 0.1)"},
      {&PlayOptions::secondsText, "31536000", ""},
      {&PlayOptions::secondsText, "31536001", "--seconds: '31536001' is out of range (0 to 31536000)"},
      {&PlayOptions::secondsText, "-nan", "--seconds: '-nan' is not a number (0 to 31536000)"},
      {&PlayOptions::framesText, "1", ""},
      {&PlayOptions::framesText, "1892160001", "--frames: '1892160001' is out of range (1 to 1892160000)"},
      {&PlayOptions::seedText, "4294967295", ""},
      {&PlayOptions::seedText, "4294967296", "--seed: '4294967296' is out of range (0 to 4294967295)"},
      {&PlayOptions::startTime, "1970-01-01T00:00:00Z", ""},
      {&PlayOptions::startTime, "1969-12-31T23:59:59Z",
       "--start-time: '1969-12-31T23:59:59Z' is out of range (1970-01-01T00:00:00Z to 9997-12-31T23:59:59Z)"},
      {&PlayOptions::probeUrls, "none", ""},
      {&PlayOptions::probeUrls, "http://a/1,https://b/2,http://c:8080/3", ""},
      {&PlayOptions::probeUrls, "http://a/1,https://b/2,ftp://c/3",
       "--probe-urls: 'http://a/1,https://b/2,ftp://c/3' is not none, local or three absolute http:// or "
       "https:// URLs separated by commas"},
      {&PlayOptions::secondsText, std::string(60, '7'),
       "--seconds: '" + std::string(37, '7') + "...' is out of range (0 to 31536000)"},
  };
  for (const Case& c : cases) {
    // A fresh object for each row keeps every other option at its default, so a refusal can only
    // be about the field under test.
    PlayOptions o;
    o.*c.field = c.value;
    EXPECT_EQ(Check(o).value_or(""), c.refusal) << c.value;
  }
}

TEST(PlayOptionsTest, TheCareerPlaysFiveMinutesUnlessTold) {
  PlayOptions career;
  career.mode = "career";
  ASSERT_FALSE(Check(career));
  // With neither seconds nor frames given, Check itself fills in the career's length.
  EXPECT_EQ(career.seconds, PlayOptions::CareerSeconds);
  PlayOptions frames;
  frames.mode = "career";
  frames.framesText = "30";
  ASSERT_FALSE(Check(frames));
  // A frame count given as text is used as it stands and replaces the one worked out from the
  // seconds.
  EXPECT_EQ(frames.FrameCount(), 30);
  PlayOptions free;
  ASSERT_FALSE(Check(free));
  EXPECT_EQ(free.FrameCount(), 7200) << "120 s at 1/60 s";
}

}  // namespace

TEST(PlayOptionsTest, TheOnlineOptionsAreCheckedAndHeldToTheirMode) {
  struct Case {
    const char* mode;
    // A function rather than a single field, because most online rows need a valid server as well:
    // h:1 is enough to get past the server check and reach the option under test.
    std::function<void(PlayOptions&)> set;
    const char* refusal;  // "" when taken
  };
  const Case cases[] = {
      {"online", [](PlayOptions&) {}, "--server: --mode online needs the room server as HOST:PORT"},
      {"online", [](PlayOptions& o) { o.server = "127.0.0.1:5055"; }, ""},
      {"online", [](PlayOptions& o) { o.server = "127.0.0.1"; },
       "--server: '127.0.0.1' is not a server (HOST:PORT)"},
      {"online", [](PlayOptions& o) { o.server = "host:99999"; },
       "--server: 'host:99999' is not a server (HOST:PORT)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         o.nick = "Al";
         o.nickGiven = true;
       },
       "--nick: 'Al' is not a nickname (3 to 20 characters)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         // Twenty-one letters, one past the upper limit.
         o.nick = "ABCDEFGHIJKLMNOPQRSTU";
         o.nickGiven = true;
       },
       "--nick: 'ABCDEFGHIJKLMNOPQRSTU' is not a nickname (3 to 20 characters)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         // Three characters, the lower limit, though UTF-8 stores them in four bytes.
         o.nick = "Åsa";
         o.nickGiven = true;
       },
       ""},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         // The later line comes first and both are taken, so chat lines need not be in order of
         // time.
         o.chatText = {"40:hello", "0.5:a:b"};
       },
       ""},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         o.chatText = {"hello"};
       },
       "--chat: 'hello' is not a line (S:TEXT, S seconds after the road, 1 to 100 characters)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         // The seconds may not be negative, just as the row before lacks the colon that ends them
         // and the next one has no text after it.
         o.chatText = {"-1:x"};
       },
       "--chat: '-1:x' is not a line (S:TEXT, S seconds after the road, 1 to 100 characters)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         o.chatText = {"3:"};
       },
       "--chat: '3:' is not a line (S:TEXT, S seconds after the road, 1 to 100 characters)"},
      {"online",
       [](PlayOptions& o) {
         o.server = "h:1";
         o.playersText = "11";
       },
       "--players: '11' is out of range (1 to 10)"},
      {"free", [](PlayOptions& o) { o.server = "h:1"; }, "--server: 'h:1' is for --mode online only"},
      {"free",
       [](PlayOptions& o) {
         // Unlike the server's refusal, this one leaves out the value, so the password does not
         // show up in the message.
         o.password = "secret";
         o.passwordGiven = true;
       },
       "--password: is for --mode online only"},
      {"career", [](PlayOptions& o) { o.chatText = {"1:x"}; }, "--chat: '1:x' is for --mode online only"},
  };
  for (const Case& c : cases) {
    PlayOptions o;
    o.mode = c.mode;
    c.set(o);
    EXPECT_EQ(Check(o).value_or(""), c.refusal);
  }
  PlayOptions o;
  o.mode = "online";
  o.server = "h:1";
  o.chatText = {"0.5:a:b"};
  ASSERT_FALSE(Check(o));
  // Asserted, not just expected, because the lines below index the first element.
  ASSERT_EQ(o.chat.size(), 1u);
  EXPECT_DOUBLE_EQ(o.chat[0].afterSeconds, 0.5);
  EXPECT_EQ(o.chat[0].text, "a:b") << "the first colon ends the seconds";
}

TEST(PlayOptionsTest, TheRegionEndpointsAreHttpsOrLoopbackWithDevOnlyAndNeverQuoted) {
  struct Case {
    bool dev;
    std::string urls;
    bool taken;
  };
  // The value must be two URLs with a comma between them. Plain http is accepted only for a
  // loopback host, and the whole host is compared: localhost.evil.example begins with localhost
  // but is refused.
  const std::vector<Case> cases = {
      {true, "https://ip.example/json,https://info.example/v1?key=k", true},
      {true, "http://127.0.0.1:8080/ip,http://localhost:9/info", true},
      {true, "http://[::1]:81/ip,https://info.example/", true},
      {true, "http://ip.example/json,https://info.example/", false},  // plain http leaves the machine
      {true, "https://ip.example/json", false},                       // one endpoint
      {true, "https://ip.example/json,ftp://info.example/", false},
      {true, "http://localhost.evil.example/ip,https://info.example/", false},
      {false, "https://ip.example/json,https://info.example/", false},  // without --dev
  };
  // Without the tools --dev is refused by itself, so the rows that should be taken would fail for
  // a reason unrelated to their URLs.
  if (!DeveloperSwitch::BuildHasDevtools) GTEST_SKIP() << "a build without the developer tools refuses --dev";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.urls);
    PlayOptions o;
    o.dev = c.dev;
    o.devIpUrls = c.urls;
    const std::optional<std::string> refusal = Check(o);
    EXPECT_EQ(!refusal.has_value(), c.taken) << refusal.value_or("");
    if (refusal) {
      // Every refused row has "example" in its URLs, so finding that word in the message would
      // mean a URL, and any key in it, had been quoted.
      EXPECT_EQ(refusal->find("example"), std::string::npos) << *refusal;
    } else {
      // Check splits the value into the two fields; joining them again must give back the input,
      // which pins both their order and their text.
      EXPECT_EQ(o.devPublicIpUrl + "," + o.devInfoIpUrl, c.urls);
    }
  }
}

TEST(PlayOptionsTest, DevIsRefusedOnlyInABuildWithoutTheTools) {
  PlayOptions o;
  o.dev = true;
  const std::optional<std::string> refusal = Check(o);
  if (DeveloperSwitch::BuildHasDevtools) {
    EXPECT_FALSE(refusal.has_value());
  } else {
    // An optional without a value never equals a string, so this also fails when Check does not
    // refuse.
    EXPECT_EQ(refusal, "--dev needs a developer build (-DTARN_DEVTOOLS=ON)");
  }
}

}  // namespace tarn::app
